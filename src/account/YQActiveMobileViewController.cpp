/*
 * Supplies the activation flow's settings, steps and last action on top of the shared step
 * controller. offerActivation pushes the first screen with the number filled in, and makeStep
 * provides further screens of the same class. On the last step finalAction sets the password, and
 * only its success leads to signIn, which logs in with that same password. The reply then either
 * runs the activation form of the sign-in success or shows a message.
 */
#include "account/YQActiveMobileViewController.h"

#include "account/YQLoginViewModel.h"
#include "account/YQSignInSuccess.h"
#include "account/YQUserAccountViewModel.h"
#include "foundation/YQTool.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"

using nlohmann::json;

// clang-format off
const YQAccountStepViewController::Settings& YQActiveMobileViewController::activeSettings() {
  // Built once, on the first call, and kept for the life of the process, so the reference handed
  // to the base constructor stays valid. The code row comes before the password row.
  static const Settings settings{
      kPageName, 2,
      {{Row::Captcha, "激活帐号", "短信验证码已发送，请填写验证码", "设置密码", true},
       {Row::Password, "激活帐号", "验证成功，请填写密码", "确认提交并登录", false}},
      true, true, ButtonRule::ForOneSecond, 150, true,
      "密码为6-30位的数字、字母或下划线", "设置密码"};
  return settings;
}
// clang-format on

YQActiveMobileViewController::YQActiveMobileViewController()
    : YQAccountStepViewController(activeSettings()) {}

// Defined here because the unique_ptr member needs the full view model type to delete it, and the
// header only declares that type.
YQActiveMobileViewController::~YQActiveMobileViewController() = default;

void YQActiveMobileViewController::offerActivation(platform::ViewController& from,
                                                   const std::optional<std::string>& mobile) {
  // One alert at a time: a second answer does not stack another over it.
  if (from.presentedViewController()) return;
  auto alert = platform::AlertController::make("提示", "激活帐号，获取学习资源");
  // The alert's action holds the screen weakly and the number by value, since it runs after this
  // function has returned. If the screen has gone or has no navigation controller by then, the tap
  // does nothing.
  std::weak_ptr<platform::ViewController> weak = from.weak_from_this();
  alert->addAction(platform::AlertAction::make(
      "激活", platform::AlertActionStyle::Default, [weak, mobile](platform::AlertAction&) {
        auto screen = weak.lock();
        if (!screen) return;
        auto nav = screen->navigationController();
        if (!nav) return;
        auto activation = std::make_shared<YQActiveMobileViewController>();
        activation->mobile = mobile;
        activation->progress = 0;
        nav->pushViewController(activation, true);
      }));
  from.present(alert, true);
}

YQUserAccountViewModel& YQActiveMobileViewController::viewModel() {
  if (!viewModel_) viewModel_ = std::make_unique<YQUserAccountViewModel>();
  return *viewModel_;
}

std::shared_ptr<YQAccountStepViewController> YQActiveMobileViewController::makeStep() const {
  return std::make_shared<YQActiveMobileViewController>();
}

void YQActiveMobileViewController::finalAction() {
  // The answer may arrive after the user has left; the weak reference then drops it, and no
  // sign-in follows.
  auto weak = weakAs<YQActiveMobileViewController>();
  viewModel().resetPasswrod(password.get(), mobile.get(), areaCode, inputCaptcha.get(),
                            [weak](bool success) {
                              auto screen = weak.lock();
                              if (screen && success) screen->signIn();
                            });
}

void YQActiveMobileViewController::signIn() {
  // The handler captures nothing of the screen, so the reply is handled even if the screen has
  // closed meanwhile.
  loginViewModel().loginWithUserName(mobile.get(), password.get(), [](const json& reply) {
    if (!YQSignInSuccess::isAccepted(reply)) {
      // The password is set but the sign-in failed: say so, and stay on this step with the new
      // password typed (nothing is stored).
      YQTool::showMessage("登录失败");
      return;
    }
    YQSignInSuccess::run(YQSignInSuccess::activation(), reply);
  });
}
