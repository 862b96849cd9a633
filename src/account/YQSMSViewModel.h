#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Observable.h"

class YQUserApi;

// The SMS side of the account step screens: checks a mobile number with the service, has a
// code sent, verifies a typed code, shows the outcome as a message and publishes it in two
// flags that are written on every answer (a repeated YES reaches the observers again).
class YQSMSViewModel : public std::enable_shared_from_this<YQSMSViewModel> {
 public:
  using Text = std::optional<std::string>;

  static std::shared_ptr<YQSMSViewModel> make();
  YQSMSViewModel();
  ~YQSMSViewModel();

  platform::Observable<bool> isCaptchaSended;
  platform::Observable<bool> isValidedCaptcha;

  // One code request at a time: a call while one is out does nothing.
  void getCaptchaWithMobile(const Text& mobile, const Text& areaCode, int type);
  // From a code request until its last answer.
  bool isSendingCaptcha() const { return sendingCaptcha_; }
  void validCaptcha(const Text& captcha, const Text& areaCode, const Text& mobile, int type);
  void validMobile(const Text& mobile, const Text& areaCode, std::function<void(bool)> done);
  // 0 "login", 1 "register", 2 "find_password", 3 "bind_mobile", 4 "activate_account".
  static Text stringType(int type);

 private:
  // The model stays alive until every request it sent has answered, so that its message is
  // shown even when its screen has gone meanwhile (whose observations have then ended).
  void holdUntilAnswered();
  void answered();

  std::unique_ptr<YQUserApi> api_;
  std::shared_ptr<YQSMSViewModel> pending_;
  int pendingCount_ = 0;
  bool sendingCaptcha_ = false;
};
