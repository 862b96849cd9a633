/*
 * Supplies the rows, the final check and the binding request for a step-by-step sign-up that ends
 * in a bound account. The base class is given the settings and creates further steps through
 * makeStep(). finalAction() checks the password and hands everything collected to YQSnsBinder.
 */
#include "account/YQThirdAddAccountViewController.h"

#include "account/YQSnsBinder.h"
#include "foundation/YQTool.h"

// clang-format off
const YQAccountStepViewController::Settings& YQThirdAddAccountViewController::addAccountSettings() {
  // Built on the first call and shared by the steps, so it outlives every controller constructed
  // from it.
  static const Settings settings{
      kPageName, 3,
      {{Row::Mobile, "完善帐号信息", "请输入你的手机号", "获取验证码", false},
       {Row::Captcha, "输入验证码", "短信验证码已发送，请填写验证码", "设置密码", false},
       {Row::Password, "设置密码", "请填写新密码", "完成", false}},
      true, true, ButtonRule::Unchanged, 100, false, kPasswordMessage, ""};
  return settings;
}
// clang-format on

YQThirdAddAccountViewController::YQThirdAddAccountViewController()
    : YQAccountStepViewController(addAccountSettings()) {}

YQThirdAddAccountViewController::~YQThirdAddAccountViewController() = default;

std::shared_ptr<YQAccountStepViewController> YQThirdAddAccountViewController::makeStep() const {
  auto step = std::make_shared<YQThirdAddAccountViewController>();
  // Without this copy the last step would have no account to bind, and the binder would refuse it
  // with its message.
  step->snsAccount = snsAccount;
  return step;
}

void YQThirdAddAccountViewController::finalAction() {
  if (!YQTool::validPassword(password.get().value_or(""))) {
    YQTool::showMessage(kPasswordMessage);
    return;
  }
  bindNoLiRanaAccount();
}

void YQThirdAddAccountViewController::bindNoLiRanaAccount() {
  // Kept as a member, so a second try after a failure uses the same binder.
  if (!binder_) binder_ = std::make_unique<YQSnsBinder>();
  YQSnsBinder::Request request;
  request.bindType = "create_and_bind";
  request.accountType = "mobile_phone";
  request.account = mobile.get();
  request.password = password.get();
  if (snsAccount) request.userName = snsAccount->userName;
  request.failureText = "绑定失败";
  request.newAccount = true;
  binder_->bind(snsAccount, request);
}
