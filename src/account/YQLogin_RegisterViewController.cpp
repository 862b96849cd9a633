/*
 * Runs the entry screen, with a sign-in button, a register button and one button for each
 * installed outside app. The first two just push their screens. An outside button starts a login
 * in the view model, whose account returns through toValidSnsAccount to validSnsAccount. That asks
 * whether the account is bound: a bound one leads to the main screen, an unbound one to the
 * binding screen. The navigation bar is hidden while this screen shows and comes back when it
 * leaves.
 */
#include "account/YQLogin_RegisterViewController.h"

#include "account/YQLoginViewController.h"
#include "account/YQLoginViewModel.h"
#include "account/YQRegisterViewController.h"
#include "account/YQThirdLoginBindViewController.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTool.h"
#include "platform/services/SocialShareClient.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"

using platform::Button;
using platform::Color;
using App = platform::SocialShareClient::App;

YQLogin_RegisterViewController::YQLogin_RegisterViewController() = default;
YQLogin_RegisterViewController::~YQLogin_RegisterViewController() = default;

// ---- Parts, made on first use

const std::shared_ptr<platform::ImageView>& YQLogin_RegisterViewController::backgroundView() {
  // Made once and then returned by reference, as are the other parts, so repeated calls give the
  // same view.
  if (!backgroundView_) {
    backgroundView_ =
        std::make_shared<platform::ImageView>(platform::Image::named("login-background"));
  }
  return backgroundView_;
}

const std::shared_ptr<platform::ImageView>& YQLogin_RegisterViewController::logoView() {
  if (!logoView_) {
    logoView_ = std::make_shared<platform::ImageView>(platform::Image::named("login-logo"));
  }
  return logoView_;
}

const std::shared_ptr<Button>& YQLogin_RegisterViewController::loginButton() {
  if (!loginButton_) {
    loginButton_ = Button::make(platform::ButtonType::System);
    loginButton_->setBackgroundColor(Color::rgb(233, 77, 77));
    loginButton_->layer().setCornerRadius(7.5);
    loginButton_->setClipsToBounds(true);
    loginButton_->setTitle("登录");
    loginButton_->setTitleColor(Color::white());
    loginButton_->titleLabel()->setFont(platform::Font::system(19));
    // shared_from_this needs an owning shared_ptr, so the buttons cannot be made in the
    // constructor.
    auto self = std::static_pointer_cast<YQLogin_RegisterViewController>(shared_from_this());
    loginButton_->addTarget(self, &YQLogin_RegisterViewController::loginAction,
                            platform::ControlEventTouchUpInside);
  }
  return loginButton_;
}

const std::shared_ptr<Button>& YQLogin_RegisterViewController::registerButton() {
  if (!registerButton_) {
    registerButton_ = Button::make(platform::ButtonType::System);
    registerButton_->setBackgroundColor(Color::clear());
    registerButton_->layer().setBorderColor(Color::white());
    registerButton_->layer().setBorderWidth(1.5);
    registerButton_->layer().setCornerRadius(7.5);
    registerButton_->setClipsToBounds(true);
    registerButton_->setTitle("注册");
    registerButton_->setTitleColor(Color::white());
    registerButton_->titleLabel()->setFont(platform::Font::system(19));
    auto self = std::static_pointer_cast<YQLogin_RegisterViewController>(shared_from_this());
    registerButton_->addTarget(self, &YQLogin_RegisterViewController::registerAction,
                               platform::ControlEventTouchUpInside);
  }
  return registerButton_;
}

// Shared maker for the three outside buttons, which differ only in image and action. It makes a
// new button on each call; the accessors below store the result so that each is made once.
std::shared_ptr<Button> YQLogin_RegisterViewController::imageButton(
    const std::string& image, void (YQLogin_RegisterViewController::*action)(platform::Control&)) {
  auto button = Button::make(platform::ButtonType::Custom);
  button->setBackgroundColor(Color::clear());
  button->setImage(platform::Image::named(image));
  button->addTarget(std::static_pointer_cast<YQLogin_RegisterViewController>(shared_from_this()),
                    action, platform::ControlEventTouchUpInside);
  return button;
}

const std::shared_ptr<Button>& YQLogin_RegisterViewController::wechatButton() {
  if (!wechatButton_)
    wechatButton_ = imageButton("login-wechat", &YQLogin_RegisterViewController::wechatAction);
  return wechatButton_;
}

const std::shared_ptr<Button>& YQLogin_RegisterViewController::qqButton() {
  if (!qqButton_) qqButton_ = imageButton("login-qq", &YQLogin_RegisterViewController::qqAction);
  return qqButton_;
}

const std::shared_ptr<Button>& YQLogin_RegisterViewController::weiboButton() {
  if (!weiboButton_)
    weiboButton_ = imageButton("login-weibo", &YQLogin_RegisterViewController::weiboAction);
  return weiboButton_;
}

// Buttons of apps that are not installed are not even created. The order is fixed as WeChat, QQ,
// Weibo, and placeSnsButtons lays them out from left to right in that order.
std::vector<std::shared_ptr<Button>> YQLogin_RegisterViewController::snsButtons() {
  auto& client = platform::SocialShareClient::shared();
  std::vector<std::shared_ptr<Button>> buttons;
  if (client.isInstalled(App::WeChat)) buttons.push_back(wechatButton());
  if (client.isInstalled(App::QQ)) buttons.push_back(qqButton());
  if (client.isInstalled(App::Weibo)) buttons.push_back(weiboButton());
  return buttons;
}

YQLoginViewModel& YQLogin_RegisterViewController::viewModel() {
  // Created at the first outside login, so a user who only signs in or registers never needs it.
  if (!viewModel_) viewModel_ = std::make_unique<YQLoginViewModel>();
  return *viewModel_;
}

// ---- Life cycle

void YQLogin_RegisterViewController::viewDidLoad() {
  // Hides the bar without animation at load; viewWillAppear hides it again on each return.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  auto root = view();
  auto background = backgroundView();
  auto logo = logoView();
  auto login = loginButton();
  auto registration = registerButton();
  // The background goes in first so that it lies behind the rest. All four views must be in the
  // root before the constraints below tie them to it and to each other.
  root->addSubview(background);
  root->addSubview(logo);
  root->addSubview(login);
  root->addSubview(registration);
  background->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });
  logo->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerX().equalTo(root->centerXAnchor());
    make.top().equalTo(root->topAnchor()).offset(87);
  });
  // Narrower displays get the smaller gap: a width of 375 gives 70, a width of 750 or more gives
  // 120.
  const double loginGap = platform::Display::main().size().width < 750 ? 70 : 120;
  login->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(logo->bottomAnchor()).offset(loginGap);
    make.left().equalTo(root->leftAnchor()).offset(20);
    make.right().equalTo(root->rightAnchor()).offset(-20);
    make.height().equalTo(50);
  });
  // Hangs from the sign-in button, so it moves along with loginGap. With a gap of 70 its top is 70
  // + 50 + 31 = 151 points below the logo.
  registration->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(login->bottomAnchor()).offset(31);
    make.left().equalTo(root->leftAnchor()).offset(20);
    make.right().equalTo(root->rightAnchor()).offset(-20);
    make.height().equalTo(50);
  });
  placeSnsButtons();
}

// Places the buttons in two passes: first the common distance from the bottom, then a horizontal
// position that depends on how many there are. The second pass adds to the constraints of the
// first.
void YQLogin_RegisterViewController::placeSnsButtons() {
  auto root = view();
  const auto buttons = snsButtons();
  // Each button must be in the root before it is constrained against the root's anchors.
  for (const auto& button : buttons) {
    root->addSubview(button);
    button->makeConstraints([&](platform::ConstraintMaker& make) {
      make.bottom().equalTo(root->bottomAnchor()).offset(-60);
    });
  }
  switch (buttons.size()) {
    case 1:
      buttons[0]->makeConstraints(
          [&](platform::ConstraintMaker& make) { make.centerX().equalTo(root->centerXAnchor()); });
      break;
    case 2:
      // The pair sits evenly around the middle, with the button centres 120 points apart.
      buttons[0]->makeConstraints([&](platform::ConstraintMaker& make) {
        make.centerX().equalTo(root->centerXAnchor()).offset(-60);
      });
      buttons[1]->makeConstraints([&](platform::ConstraintMaker& make) {
        make.centerX().equalTo(root->centerXAnchor()).offset(60);
      });
      break;
    case 3: {
      // With three buttons the list is complete, so index 1 is certain to be QQ. It is centred and
      // the other two are placed 50 points from its edges, so the gaps stay equal whatever the
      // image widths.
      auto qq = buttons[1];
      qq->makeConstraints(
          [&](platform::ConstraintMaker& make) { make.centerX().equalTo(root->centerXAnchor()); });
      buttons[0]->makeConstraints([&](platform::ConstraintMaker& make) {
        make.right().equalTo(qq->leftAnchor()).offset(-50);
      });
      buttons[2]->makeConstraints([&](platform::ConstraintMaker& make) {
        make.left().equalTo(qq->rightAnchor()).offset(50);
      });
      break;
    }
    // With none of the apps installed there is nothing to place.
    default:
      break;
  }
}

// The bar has to be hidden on each appearance, because viewWillDisappear shows it again for the
// screen that follows.
void YQLogin_RegisterViewController::viewWillAppear(bool animated) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQLogin_RegisterViewController::viewWillDisappear(bool animated) {
  // Without this, a screen pushed from here would appear without its navigation bar and back
  // button.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

// A fresh screen is made for each tap, so text typed on an earlier visit is not carried over.
void YQLogin_RegisterViewController::loginAction(platform::Control&) {
  if (auto nav = navigationController()) {
    nav->pushViewController(std::make_shared<YQLoginViewController>(), true);
  }
}

void YQLogin_RegisterViewController::registerAction(platform::Control&) {
  if (auto nav = navigationController()) {
    nav->pushViewController(std::make_shared<YQRegisterViewController>(), true);
  }
}

// Wraps validSnsAccount as a completion for all three outside logins. It holds the screen weakly,
// so an answer that arrives after the screen is gone is ignored.
std::function<void(std::optional<platform::SnsAccount>)>
YQLogin_RegisterViewController::toValidSnsAccount() {
  std::weak_ptr<YQLogin_RegisterViewController> weak =
      std::static_pointer_cast<YQLogin_RegisterViewController>(shared_from_this());
  return [weak](std::optional<platform::SnsAccount> account) {
    if (auto screen = weak.lock()) screen->validSnsAccount(account);
  };
}

void YQLogin_RegisterViewController::wechatAction(platform::Control&) {
  // The screen itself is passed as the presenter over which the client shows its login.
  viewModel().loginWechatWithPresentingController(this, toValidSnsAccount());
}

void YQLogin_RegisterViewController::qqAction(platform::Control&) {
  viewModel().loginQQWithPresentingController(this, toValidSnsAccount());
}

void YQLogin_RegisterViewController::weiboAction(platform::Control&) {
  viewModel().loginWeiboWithPresentingController(this, toValidSnsAccount());
}

// Also called with no account when the user cancels. validBindSnsAccount then returns at its first
// test without calling back, so the screen stays as it is.
void YQLogin_RegisterViewController::validSnsAccount(
    const std::optional<platform::SnsAccount>& account) {
  std::weak_ptr<YQLogin_RegisterViewController> weak =
      std::static_pointer_cast<YQLogin_RegisterViewController>(shared_from_this());
  // The account is captured by value, because the parameter is a reference that may be gone when
  // the service answers.
  viewModel().validBindSnsAccount(
      account, [weak, account](bool bound, const std::optional<std::string>&) {
        // This branch does not look at the weak pointer: the user is signed in by now, so the root
        // is swapped even if this screen has gone. If no main screen can be made, the root stays.
        if (bound) {
          if (auto main = YQScreenMakers::makeMainScreen()) YQTool::changeRootViewController(main);
          return;
        }
        // The binding screen can only be pushed from a living screen inside a navigation
        // controller; otherwise the answer is dropped.
        auto screen = weak.lock();
        auto nav = screen ? screen->navigationController() : nullptr;
        if (!nav) return;
        auto choice = std::make_shared<YQThirdLoginBindViewController>();
        // Set before the push, so the account is already there when the binding screen loads.
        choice->snsAccount = account;
        nav->pushViewController(choice, true);
      });
}
