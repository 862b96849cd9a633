#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// What the application does once the service has accepted a sign-in, by whichever path. The
// paths differ only in which steps they take, in what order, under which statistics provider
// and with what user info on the notification: one row of data each.
class YQSignInSuccess {
 public:
  static constexpr const char* kLocalUserNameKey = "com.syw.localUserName";

  enum class Step {
    SaveToken,         // the reply's "token" into the token store
    SaveUserId,        // the reply's "user_id" into the settings
    StatisticsSignIn,  // the statistics profile, under the row's provider
    PostNotification,  // YQGlobalConfig::kSignInNotification
    RememberUserName,  // the typed user name (never the password) for the next sign-in
    RootSwap,          // a new main tab screen, swapped in on a later turn
  };

  struct Variant {
    std::string path;
    std::vector<Step> steps;
    // "%@" is filled with the outside account's type.
    std::optional<std::string> statisticsProvider;
    bool replyAsUserInfo = false;
  };

  // What a path adds to its row.
  struct Context {
    std::optional<std::string> userName;
    std::optional<std::string> outsideType;
    // Replaces the root swap (a path that requests it itself).
    std::function<void()> rootSwap;
  };

  static const Variant& passwordSignIn();
  static const Variant& activation();
  static const Variant& registration();
  // An outside account the service already knows.
  static const Variant& outsideBound();
  // An outside account bound to an existing account, and a new account made for one.
  static const Variant& outsideBindExisting();
  static const Variant& outsideNewAccount();

  // A reply counts only with a non-empty "user_id" and a non-empty "token": a user id never
  // goes out with an earlier user's token.
  static bool isAccepted(const nlohmann::json& reply);
  // The reply's "user_id" as text (the service may send a number).
  static std::optional<std::string> userId(const nlohmann::json& reply);

  // Runs the row's steps in order. The reply must be accepted.
  static void run(const Variant& variant, const nlohmann::json& reply, const Context& context = {});

  static std::optional<std::string> localUserName();
  static void saveUserName(const std::optional<std::string>& userName);
};
