/*
 * Sends log lines to a sink or to standard error, and prepares text about requests with secret
 * values hidden. write() drops unwanted debug lines, then puts out the line under gLogMutex, so
 * that lines from different threads do not mix. It masks nothing itself: masked() and maskedURL()
 * do that beforehand, both judging keys by isSecretKey().
 */
#include "platform/base/Log.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <set>

#include "platform/base/JsonText.h"
#include "platform/base/Text.h"

namespace platform {

namespace {
std::mutex gLogMutex;
Log::Sink gSink;
// Atomic, so that a suppressed debug line costs no lock.
std::atomic<bool> gDebug{false};

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}
}  // namespace

void Log::write(LogLevel level, const std::string& line) {
  if (level == LogLevel::Debug && !gDebug) return;
  std::lock_guard lock(gLogMutex);
  if (gSink) {
    // Runs with gLogMutex held, so a sink must neither log nor replace the sink, or it deadlocks.
    gSink(level, line);
  } else {
    std::cerr << lineFor(level, line) << '\n';
  }
}

std::string Log::lineFor(LogLevel level, const std::string& line) {
  return std::string("[syw ") + levelName(level) + "] " + line;
}

void Log::setDebugEnabled(bool enabled) { gDebug = enabled; }
bool Log::debugEnabled() { return gDebug; }

// Waits for a line being written; once this returns, the old sink gets no more lines.
void Log::setSink(Sink sink) {
  std::lock_guard lock(gLogMutex);
  gSink = std::move(sink);
}

bool Log::isSecretKey(const std::string& key) {
  // Read by every thread that logs, also while the program ends: never destroyed.
  static const auto* kSecrets = new std::set<std::string>{
      "password",        "new_password",  "old_password",  "passwd",
      "smscode",         "code",          "token",         "access_token",
      "AccessKeySecret", "SecurityToken", "Authorization", "passwd_answer",
      "answer",          "sign",          "Cookie",        "x-oss-security-token"};
  // The whole key must match: "code" is secret, "zipcode" is not.
  return kSecrets->count(key) > 0;
}

nlohmann::json Log::masked(const nlohmann::json& value) {
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
      // A secret key's value is replaced whole, even when it is an object or a list; other values
      // are walked further, so {"user":{"token":"x"}} keeps its shape and hides only "x".
      out[it.key()] = isSecretKey(it.key()) ? nlohmann::json(kMaskedValue) : masked(it.value());
    }
    return out;
  }
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : value) out.push_back(masked(item));
    return out;
  }
  return value;
}

std::string Log::maskedURL(const std::string& url) {
  const auto query = url.find('?');
  if (query == std::string::npos) return url;
  std::string out = url.substr(0, query + 1);
  bool first = true;
  for (const auto& part : Text::split(url.substr(query + 1), '&')) {
    if (!first) out += '&';
    first = false;
    const auto equals = part.find('=');
    // "/a?token=x&page=2" becomes "/a?token=******&page=2"; a part without "=" is copied as it is.
    if (equals != std::string::npos && isSecretKey(part.substr(0, equals))) {
      out += part.substr(0, equals + 1) + kMaskedValue;
    } else {
      out += part;
    }
  }
  return out;
}

std::string Log::describeRequest(const std::string& method, const std::string& url,
                                 const std::map<std::string, std::string>& headers,
                                 const std::string& body) {
  nlohmann::json headerJson = nlohmann::json::object();
  for (const auto& [key, value] : headers) headerJson[key] = value;
  // A header from outside may hold bytes that are not UTF-8: they are logged as U+FFFD.
  constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
  // An indent of -1 keeps the JSON on one line. Without kReplace, dump() throws on bytes that are
  // not UTF-8.
  std::string line =
      method + " " + url + " headers: " + masked(headerJson).dump(-1, ' ', false, kReplace);
  if (!body.empty()) {
    // Parsing may itself log a warning, so this must not run under gLogMutex. A body that is not
    // JSON cannot be masked by key, so only its size is shown: "hello" reads "<5 bytes>".
    auto parsed = JsonText::parse(body);
    line += " body: ";
    line += parsed.is_discarded() ? "<" + std::to_string(body.size()) + " bytes>"
                                  : masked(parsed).dump(-1, ' ', false, kReplace);
  }
  return line;
}

}  // namespace platform
