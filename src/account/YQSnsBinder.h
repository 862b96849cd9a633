#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/services/SocialShareClient.h"

class YQUserApi;

// Binds an outside account on the service and signs the user in with the answer, under the
// "绑定中..." overlay on the key window, which hides 1.5 s after the answer whatever it was
// (after a success it lies over the new main tab screen for that time).
class YQSnsBinder {
 public:
  struct Request {
    std::string bindType;     // "bindonly" or "create_and_bind"
    std::string accountType;  // "user_name" or "mobile_phone"
    std::optional<std::string> account;
    std::optional<std::string> password;
    std::optional<std::string> userName;  // the new account's name, only when not empty
    // Shown when a 200 answer holds no sign-in.
    std::string failureText;
    bool newAccount = false;
  };

  YQSnsBinder();
  ~YQSnsBinder();

  // A record of no known platform, or without its identifier, shows "绑定失败" and sends
  // nothing.
  void bind(const std::optional<platform::SnsAccount>& account, const Request& request);

 private:
  std::unique_ptr<YQUserApi> api_;
};
