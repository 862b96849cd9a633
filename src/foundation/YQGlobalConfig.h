#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class YQUserModel;
class YQBabyModel;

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

  // Posted once a user has signed in and the identity above is saved.
  static constexpr const char* kSignInNotification = "com.syw.userLoginSuccessNotification";

  static std::optional<std::string> userId();
  // Nothing is written for a missing id.
  static void saveUserId(const std::optional<std::string>& userId);

  // The screens' number for a service content type.
  static int contentType(const std::optional<std::string>& type);

  // The signed-in user's profile and the children, kept as archives. Writers ignore nil and
  // synchronise the store; readers unarchive a fresh copy each time (nil when nothing usable
  // is stored).
  static void saveUser(const std::shared_ptr<YQUserModel>& user);
  static std::shared_ptr<YQUserModel> user();
  static void removeUser();
  static void setBabies(const std::optional<std::vector<std::shared_ptr<YQBabyModel>>>& babies);
  static std::optional<std::vector<std::shared_ptr<YQBabyModel>>> getbabies();
  // The first stored child whose `is_selected` is "1".
  static std::shared_ptr<YQBabyModel> getCurrentBaby();
  static void removeAllBaby();
};
