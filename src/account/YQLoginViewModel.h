#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/services/SocialShareClient.h"

class YQUserApi;

// The password sign-in call, the check whether a mobile number belongs to an account that was
// made through an outside account, and sign-in with a WeChat, QQ or Weibo account. Each screen
// that uses it has its own.
class YQLoginViewModel {
 public:
  using Text = std::optional<std::string>;

  YQLoginViewModel();
  ~YQLoginViewModel();

  // Empty fields are refused with a message and complete with nothing (null); otherwise the
  // service's reply whatever its status, or null when none arrived.
  void loginWithUserName(const Text& userName, const Text& password,
                         std::function<void(nlohmann::json)> done);
  // True exactly when the reply's "is_sns" is the integer 1.
  void validMobileSource(const Text& mobile, std::function<void(bool)> done);

  // Outside login over `presenter`: the account the client keeps after a success; nothing when
  // the user cancelled. A failure, or an account without its identifier, shows "登录失败" and
  // calls nothing back.
  using SnsDone = std::function<void(std::optional<platform::SnsAccount>)>;
  void loginWechatWithPresentingController(const void* presenter, SnsDone done);
  void loginQQWithPresentingController(const void* presenter, SnsDone done);
  void loginWeiboWithPresentingController(const void* presenter, SnsDone done);
  // Whether the service knows the outside account: a known one is signed in (the completion,
  // given true and the user id, requests the root swap); an unknown one, or no answer, gives
  // false. Without an account, or with one of no known platform, nothing happens.
  void validBindSnsAccount(const std::optional<platform::SnsAccount>& account,
                           std::function<void(bool, Text userId)> done);

 private:
  void loginSns(const std::string& platformName, const void* presenter, SnsDone done);

  std::unique_ptr<YQUserApi> api_;
};
