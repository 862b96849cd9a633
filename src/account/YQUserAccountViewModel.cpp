/*
 * Checks the input of a password reset, sends it, and turns the service's error code into a
 * message for the user.
 */
#include "account/YQUserAccountViewModel.h"

#include <map>
#include <nlohmann/json.hpp>

#include "foundation/YQTool.h"
#include "service/YQApiReplies.h"
#include "service/YQUserApi.h"

using nlohmann::json;

namespace {
constexpr const char* kPasswordMessage = "密码为6-30位的数字、字母或下划线";

std::string failureMessage(const json& answer) {
  static const std::map<std::string, std::string> kMessages = {
      {"AccountNotExist", "帐号不存在"},
      {"MobileNotbind", "手机号未绑定"},
      {"InvalidSMSCode", "验证码错误"},
      {"VerifyTimesExceeded", "错误次数过多，请明天再试"},
  };
  const auto code = YQApiReplies::code(answer);
  // An answer without a code takes the same path as an unknown code and ends in the general text,
  // while "InvalidSMSCode" gives "验证码错误".
  auto found = code ? kMessages.find(*code) : kMessages.end();
  return found != kMessages.end() ? found->second : "重置密码失败";
}
}  // namespace

YQUserAccountViewModel::YQUserAccountViewModel() : api_(std::make_unique<YQUserApi>()) {}

YQUserAccountViewModel::~YQUserAccountViewModel() = default;

// The checks run in order and stop at the first failure, so one message appears at a time. A
// missing mobile number or callback ends the call silently.
void YQUserAccountViewModel::resetPasswrod(const Text& password, const Text& mobile,
                                           const Text& areaCode, const Text& captcha,
                                           std::function<void(bool)> done) {
  if (!password || !YQTool::validPassword(*password)) {
    YQTool::showMessage(kPasswordMessage);
    return;
  }
  if (YQTool::isEmptyString(captcha)) {
    YQTool::showMessage("请输入验证码");
    return;
  }
  if (!mobile || !done) return;
  api_->resetPassword(
      password, mobile, areaCode, captcha,
      [alive = std::weak_ptr<int>(alive_), done = std::move(done)](bool success,
                                                                   const json& answer) {
        // The callback holds a weak reference to alive_, which dies with this view model; a late
        // answer then shows no message and does not call done.
        if (alive.expired()) return;  // cancelled with its screen
        YQTool::showMessage(success ? "重置成功，请重新登录" : failureMessage(answer));
        done(success);
      });
}
