#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The small class-level tools every subsystem uses: account-form checks, text helpers, query
// parsing, digests, image scaling and compression, disk space and cache folders, and the
// messages, alert and root switch.
class YQTool {
 public:
  YQTool() = delete;

  static bool validEmail(const std::string& text);
  static bool validMobile(const std::string& text);
  static bool validPassword(const std::string& text);

  // True for nil, the JSON null and text that is empty once white space and line breaks are
  // trimmed from both ends.
  static bool isEmptyString(const nlohmann::json& object);
  static bool isEmptyString(const std::optional<std::string>& text);
  static bool isEmptyString(const std::string& text);
  static bool isEmptyString(const char* text);
  static std::optional<std::string> trimString(const std::optional<std::string>& text);
  // "139****5678" for a valid mobile number; other text unchanged.
  static std::string hideMobile(const std::string& text);

  static std::optional<std::map<std::string, std::string>> paramDictFromQueryString(
      const std::optional<std::string>& query);
  static std::optional<std::string> md5(const std::optional<std::string>& text);

  struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
  };
  // The "w" and "h" of an image address's query, or the zero size.
  static Size imageSizeFromURL(const std::string& address);

  // Free space of the file system that holds "/var", in MiB; 0 when it cannot be queried.
  static long long deviceFreeSpace();
  static bool isDeviceHasEnoughSpace();
  // Total size in MiB of the files below `folder` (paths containing ".DS" are skipped).
  static double getCacheSizeWithFilePath(const std::filesystem::path& folder);
  // Removes every item directly inside `folder`; false at the first that cannot be removed.
  static bool clearCacheWithFilePath(const std::filesystem::path& folder);
};
