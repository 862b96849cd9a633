#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

enum class LogLevel { Debug, Info, Warning, Error };

// The application's one log. Lines go to standard error unless a sink is set (tests capture
// them). Debug lines appear only while the debug flag is on.
class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  static void write(LogLevel level, const std::string& line);
  static void debug(const std::string& line) { write(LogLevel::Debug, line); }
  static void info(const std::string& line) { write(LogLevel::Info, line); }
  static void warning(const std::string& line) { write(LogLevel::Warning, line); }
  static void error(const std::string& line) { write(LogLevel::Error, line); }

  static void setDebugEnabled(bool enabled);
  static bool debugEnabled();
  // Replaces the output; an empty sink restores standard error.
  static void setSink(Sink sink);
  // The line as standard error shows it: "[syw warning] …".
  static std::string lineFor(LogLevel level, const std::string& line);

  // A copy of `value` in which the values of secret keys (passwords, SMS codes, tokens,
  // storage credentials), at any depth, read "******".
  static nlohmann::json masked(const nlohmann::json& value);
  // `url` with the values of secret query keys masked.
  static std::string maskedURL(const std::string& url);
  // What a masked value reads.
  static constexpr const char* kMaskedValue = "******";
  static bool isSecretKey(const std::string& key);
  // One line describing a request for the log, with secrets masked in the headers and body.
  static std::string describeRequest(const std::string& method, const std::string& url,
                                     const std::map<std::string, std::string>& headers,
                                     const std::string& body);
};

}  // namespace platform
