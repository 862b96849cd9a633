/*
 * Stands between the registration screen and the user service: checks the input, sends the request
 * and turns the reply into a message and a callback. An accepted registration goes through the
 * shared sign-in steps, whose root-swap step calls the caller's callback, so the token and user id
 * are already saved by then.
 */
#include "account/YQRegisterViewModel.h"

#include <map>
#include <nlohmann/json.hpp>

#include "account/YQSignInSuccess.h"
#include "foundation/YQTool.h"
#include "service/YQApiReplies.h"
#include "service/YQUserApi.h"

using nlohmann::json;

namespace {
// A reply with no code, or with one not listed, gets the general failure text; InvalidSMSCode, for
// example, gives "验证码错误".
std::string refusalMessage(const json& answer) {
  static const std::map<std::string, std::string> kMessages = {
      {"AccountHasExist", "帐号已存在"},
      {"ExpiredSMSCode", "验证码已过期"},
      {"InvalidSMSCode", "验证码错误"},
      {"VerifyTimesExceeded", "错误次数过多，请明天再试"},
  };
  const auto code = YQApiReplies::code(answer);
  auto found = code ? kMessages.find(*code) : kMessages.end();
  return found != kMessages.end() ? found->second : "注册失败！";
}
}  // namespace

YQRegisterViewModel::YQRegisterViewModel() : api_(std::make_unique<YQUserApi>()) {}

YQRegisterViewModel::~YQRegisterViewModel() = default;

void YQRegisterViewModel::validExistAccount(const Text& mobile, const Text& areaCode,
                                            std::function<void(bool)> done) {
  if (!done) return;
  // Without a number the answer is an immediate false, with no request, so the caller's flow still
  // continues.
  if (!mobile) {
    done(false);
    return;
  }
  api_->validAccount(mobile, areaCode, std::move(done));
}

void YQRegisterViewModel::registerMobile(const Text& mobile, const Text& areaCode,
                                         const Text& password, const Text& captcha,
                                         std::function<void(Text)> done) {
  if (YQTool::isEmptyString(mobile)) {
    YQTool::showMessage("手机号不能为空");
    return;
  }
  // Must come before the format check, which dereferences password.
  if (YQTool::isEmptyString(password)) {
    YQTool::showMessage("请输入密码");
    return;
  }
  if (!YQTool::validPassword(*password)) {
    YQTool::showMessage("密码为6-20位的数字或字符串");
    return;
  }
  // The callback uses a raw this. The weak pointer to alive_ expires with the model, so it has to
  // be tested before userId_ is touched.
  api_->registerWithAccount(
      mobile, areaCode, password, std::string("mobile"), captcha, mobile,
      [this, alive = std::weak_ptr<int>(alive_), done = std::move(done)](const json& answer) {
        if (alive.expired()) return;  // cancelled with its screen
        if (!YQSignInSuccess::isAccepted(answer)) {
          YQTool::showMessage(refusalMessage(answer));
          if (done) done(std::nullopt);
          return;
        }
        YQTool::showMessage("注册成功");
        userId_ = YQSignInSuccess::userId(answer);
        const Text id = userId_;
        YQSignInSuccess::Context context;
        // Taking done by reference holds because run calls rootSwap before it returns. Setting
        // rootSwap also replaces the default swap in run, which leaves the change of root to the
        // caller.
        context.rootSwap = [&done, id] {
          if (done) done(id);
        };
        YQSignInSuccess::run(YQSignInSuccess::registration(), answer, context);
      });
}
