#pragma once

#include <optional>
#include <string>

// The application's process-wide flags and the signed-in user's identity, read from and written
// to the settings store at each call (nothing is cached, so every subsystem sees a write at
// once).
class YQGlobalConfig {
 public:
  YQGlobalConfig() = delete;

  // The running build's short version ("bundle.shortVersion" of the configuration).
  static std::string currentVersion();
  // True on the first launch of a build newer than the last one that ran; records it.
  static bool isNewBuildVersion();

  static void setProductionMode(bool productionMode);
  static bool isProductionMode();
  static void setEnableDebug(bool enableDebug);
  static bool isEnableDebug();

  static std::optional<std::string> userId();
  // Nothing is written for a missing id.
  static void saveUserId(const std::optional<std::string>& userId);

  // The screens' number for a service content type.
  static int contentType(const std::optional<std::string>& type);
};
