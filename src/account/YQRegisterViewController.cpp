/*
 * Supplies what registration adds to the shared account-step screen: its settings, a factory for
 * further screens of its own class, and the actions of the mobile and final steps. The mobile step
 * asks whether the account exists and requests an SMS code only on a no; the final step sends
 * number, area code, password and typed code together. Both replies reach the screen through a
 * weak pointer, so a pending request does not keep a closed screen alive.
 */
#include "account/YQRegisterViewController.h"

#include "account/YQRegisterViewModel.h"
#include "account/YQSMSViewModel.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTool.h"
#include "platform/ui/Button.h"

// clang-format off
const YQAccountStepViewController::Settings& YQRegisterViewController::registerSettings() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  // Being static, the function can be called while the base class is still being constructed.
  static const Settings settings{
      kPageName, 1,
      {{Row::Mobile, "注册", "请输入你的手机号", "获取验证码", true},
       {Row::Captcha, "输入验证码", "短信验证码已发送，请填写验证码", "设置密码", false},
       {Row::Password, "完善帐号信息", "验证成功，请填写密码", "完成", false}},
      true, true, ButtonRule::UntilAnswer, 150, false,
      "密码为6-30位的数字、字母或下划线", "获取验证码"};
  return settings;
}
// clang-format on

YQRegisterViewController::YQRegisterViewController()
    : YQAccountStepViewController(registerSettings()) {}

YQRegisterViewController::~YQRegisterViewController() = default;

YQRegisterViewModel& YQRegisterViewController::viewModel() {
  if (!viewModel_) viewModel_ = std::make_unique<YQRegisterViewModel>();
  return *viewModel_;
}

// The new screen starts bare: nothing collected so far is copied here.
std::shared_ptr<YQAccountStepViewController> YQRegisterViewController::makeStep() const {
  return std::make_shared<YQRegisterViewController>();
}

void YQRegisterViewController::mobileDidChange() {
  const auto number = mobile.get();
  // A missing or malformed number stops here, so validThirdAccount is not run for a half-typed
  // one.
  if (number && YQTool::validMobile(*number)) validThirdAccount();
}

void YQRegisterViewController::mobileStepAction() {
  auto weak = weakAs<YQRegisterViewController>();
  viewModel().validExistAccount(mobile.get(), areaCode, [weak](bool exists) {
    auto screen = weak.lock();
    if (!screen) return;
    // False also covers a missing number, which the view model answers without a request; the SMS
    // model then shows the message asking for a valid one.
    if (exists) {
      YQTool::showMessage("帐号已存在");
      return;
    }
    screen->smsViewModel()->getCaptchaWithMobile(screen->mobile.get(), screen->areaCode,
                                                 screen->settings().purpose);
  });
}

void YQRegisterViewController::finalAction() {
  auto weak = weakAs<YQRegisterViewController>();
  viewModel().registerMobile(mobile.get(), areaCode, password.get(), inputCaptcha.get(),
                             [weak](const std::optional<std::string>& userId) {
                               // Locked before the root change, so the screen survives until its
                               // button has been enabled even if the change drops its other
                               // owners.
                               auto screen = weak.lock();
                               if (userId) {
                                 if (auto main = YQScreenMakers::makeMainScreen()) {
                                   YQTool::changeRootViewController(main);
                                 }
                               }
                               if (screen) screen->button()->setEnabled(true);
                             });
}
