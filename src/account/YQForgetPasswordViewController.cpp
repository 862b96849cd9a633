/*
 * Supplies the password-reset variant of the step-by-step account screen: the settings for its
 * three rows, the request that ends it and a help line in the footer. The values gathered in the
 * mobile, password, captcha and area code fields go to the view model in finalAction, and success
 * opens a login screen with the number filled in. The view model is created when first needed and
 * kept.
 */
#include "account/YQForgetPasswordViewController.h"

#include "account/YQLoginViewController.h"
#include "account/YQUserAccountViewModel.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/Config.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NavigationController.h"

// clang-format off
const YQAccountStepViewController::Settings& YQForgetPasswordViewController::forgetSettings() {
  // Built on the first call and shared by every instance of this screen, which is why the method
  // can return a reference. The rows stand in the order number, code, new password.
  static const Settings settings{
      kPageName, 2,
      {{Row::Mobile, "找回密码", "请输入你的手机号", "获取验证码", false},
       {Row::Captcha, "输入验证码", "短信验证码已发送，请填写验证码", "设置密码", false},
       {Row::Password, "设置密码", "请填写新密码", "完成", false}},
      false, true, ButtonRule::ForOneSecond, 100, false,
      "密码为6-30位的数字、字母或下划线", ""};
  return settings;
}
// clang-format on

YQForgetPasswordViewController::YQForgetPasswordViewController()
    : YQAccountStepViewController(forgetSettings()) {}

YQForgetPasswordViewController::~YQForgetPasswordViewController() = default;

YQUserAccountViewModel& YQForgetPasswordViewController::viewModel() {
  if (!viewModel_) viewModel_ = std::make_unique<YQUserAccountViewModel>();
  return *viewModel_;
}

// Makes another screen of this same class, so a further step keeps these settings and overrides.
std::shared_ptr<YQAccountStepViewController> YQForgetPasswordViewController::makeStep() const {
  return std::make_shared<YQForgetPasswordViewController>();
}

void YQForgetPasswordViewController::mobileDidChange() {
  // An emptied field starts no account check.
  if (!YQTool::isEmptyString(mobile.get())) validThirdAccount();
}

void YQForgetPasswordViewController::finalAction() {
  // The reply may come after the screen has closed, so the callback holds it weakly.
  auto weak = weakAs<YQForgetPasswordViewController>();
  viewModel().resetPasswrod(password.get(), mobile.get(), areaCode, inputCaptcha.get(),
                            [weak](bool success) {
                              auto screen = weak.lock();
                              // On failure the screen stays as it is, with nothing done in this
                              // callback.
                              if (!screen || !success) return;
                              auto nav = screen->navigationController();
                              if (!nav) return;
                              auto login = std::make_shared<YQLoginViewController>();
                              // Set before the push, so the login screen has the number when it is
                              // shown.
                              login->userName = screen->mobile.get();
                              nav->pushViewController(login, true);
                            });
}

// Uses no screen state, so the label's callback can call it without capturing the screen.
void YQForgetPasswordViewController::openSystemLink(const std::string& url) {
  platform::Application::shared().openURL(url);
}

void YQForgetPasswordViewController::decorateFooter(const std::shared_ptr<platform::View>& footer) {
  // The help line belongs only to the screen whose progress is 0; on others the footer is left as
  // it was given.
  if (progress != 0) return;
  auto& config = platform::Config::shared();
  const auto site = config.string("account.webSite");
  const auto phone = config.string("account.servicePhone");

  platform::TextAttributes plain;
  plain.font = platform::Font::system(13);
  plain.foregroundColor = platform::Color::rgb(0x33, 0x33, 0x33);
  // Each style starts as a copy of the one before: the site link takes the plain font and changes
  // colour and target, and the phone link takes both and changes only the target.
  platform::TextAttributes siteLink = plain;
  siteLink.foregroundColor = yq_themeColor();
  siteLink.link = site;
  platform::TextAttributes phoneLink = siteLink;
  phoneLink.link = "tel:" + phone;
  platform::AttributedString text("还可以登录", plain);
  text.append("星果官网", siteLink);
  text.append("或致电", plain);
  // The number from the configuration is both the visible text and, after "tel:", the link, so the
  // two cannot differ.
  text.append(phone, phoneLink);

  auto icon =
      std::make_shared<platform::ImageView>(platform::Image::named("login-password-reminder"));
  reminderLinkLabel_ = std::make_shared<platform::LinkLabel>();
  reminderLinkLabel_->setNumberOfLines(1);
  reminderLinkLabel_->setLinkedText(text);
  reminderLinkLabel_->setDidSelectLink(
      [](platform::LinkLabel&, const std::string& url) { openSystemLink(url); });
  footer->addSubview(icon);
  footer->addSubview(reminderLinkLabel_);
  // The help line hangs from the button's bottom edge, so it follows the button if that moves.
  auto main = button();
  auto label = reminderLinkLabel_;
  icon->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(main->bottomAnchor()).offset(18);
    make.left().equalTo(footer->leftAnchor()).offset(10);
  });
  label->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(icon->rightAnchor()).offset(3);
    make.centerY().equalTo(icon->centerYAnchor());
  });
  // The help line lies below the button; the footer grows to hold it, or its links would take
  // no taps (a view answers touches only inside its superview's bounds).
  auto frame = footer->frame();
  // Adds up the space above the button, its height, the gap of 18 set in the constraint above, the
  // icon and a margin below. With an icon 20 high that is 30 + 50 + 18 + 20 + 12 = 130. A change
  // to that gap must be made here too.
  const double helpLineBottom = 30 + 50 + 18 + icon->intrinsicContentSize().height + 12;
  // Only ever grows the footer; one that is already tall enough keeps its frame.
  if (frame.height() < helpLineBottom) {
    frame.size.height = helpLineBottom;
    footer->setFrame(frame);
  }
}
