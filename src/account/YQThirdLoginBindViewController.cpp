/*
 * Lays out a greeting and two captioned buttons in one column and opens the screen that matches
 * the button tapped. The labels and buttons are created on first access and cached, so
 * viewDidLoad() and outside callers see the same objects. Both actions pass snsAccount on to the
 * next screen, so it must be set before a button is tapped.
 */
#include "account/YQThirdLoginBindViewController.h"

#include "account/YQBindAccountViewController.h"
#include "account/YQThirdAddAccountViewController.h"
#include "foundation/YQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"

using platform::Color;

namespace {
std::shared_ptr<platform::Label> makeLabel(const std::string& text, double size,
                                           const Color& color) {
  auto label = std::make_shared<platform::Label>(text);
  label->setFont(platform::Font::system(size));
  label->setTextColor(color);
  return label;
}
}  // namespace

const std::shared_ptr<platform::Label>& YQThirdLoginBindViewController::nameLabel() {
  if (!nameLabel_) nameLabel_ = makeLabel("您好：", 17, Color::rgb(0x1A, 0x1A, 0x1A));
  return nameLabel_;
}

const std::shared_ptr<platform::Label>& YQThirdLoginBindViewController::hadAccountLabel() {
  if (!hadAccountLabel_) {
    hadAccountLabel_ = makeLabel("如果您已经注册过星果帐号：", 13, Color::rgb(0x33, 0x33, 0x33));
  }
  return hadAccountLabel_;
}

const std::shared_ptr<platform::Label>& YQThirdLoginBindViewController::noAccountLabel() {
  if (!noAccountLabel_) {
    noAccountLabel_ = makeLabel("如果您没有注册过星果帐号：", 13, Color::rgb(0x33, 0x33, 0x33));
  }
  return noAccountLabel_;
}

// Takes the handler as a member pointer and registers this controller as its target.
// shared_from_this() needs a shared_ptr that already owns the controller, so neither button getter
// may be called from a constructor.
std::shared_ptr<platform::Button> YQThirdLoginBindViewController::makeButton(
    const std::string& title, const Color& background,
    void (YQThirdLoginBindViewController::*action)(platform::Control&)) {
  auto button = platform::Button::make(platform::ButtonType::System);
  button->setBackgroundColor(background);
  button->layer().setCornerRadius(4);
  // Makes the button's content follow the rounded corners as well.
  button->setClipsToBounds(true);
  button->setTitle(title);
  button->setTitleColor(Color::white());
  button->titleLabel()->setFont(platform::Font::system(19));
  button->addTarget(std::static_pointer_cast<YQThirdLoginBindViewController>(shared_from_this()),
                    action, platform::ControlEventTouchUpInside);
  return button;
}

const std::shared_ptr<platform::Button>& YQThirdLoginBindViewController::hadAccountButton() {
  if (!hadAccountButton_) {
    hadAccountButton_ = makeButton("绑定已有账户", Color::rgb(11, 150, 202),
                                   &YQThirdLoginBindViewController::hadAccountAction);
  }
  return hadAccountButton_;
}

const std::shared_ptr<platform::Button>& YQThirdLoginBindViewController::noAccountButton() {
  if (!noAccountButton_) {
    noAccountButton_ = makeButton("完善账户信息", yq_themeColor(),
                                  &YQThirdLoginBindViewController::noAccountAction);
  }
  return noAccountButton_;
}

void YQThirdLoginBindViewController::viewDidLoad() {
  setTitle("绑定帐号");
  auto root = view();
  root->setBackgroundColor(yq_backgroundColor());
  // Shows the bar in case the screen before this one had hidden it.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
  auto guide = topLayoutGuide();
  // Each element hangs below the one before it, 10 inside the view on both sides.
  const std::pair<std::shared_ptr<platform::View>, double> column[] = {
      {nameLabel(), 25},      {hadAccountLabel(), 40}, {hadAccountButton(), 12},
      {noAccountLabel(), 40}, {noAccountButton(), 12},
  };
  // Null for the first element alone, which therefore hangs from the top layout guide. After that
  // it holds the element placed last, so the order of the column array is the order on screen.
  std::shared_ptr<platform::View> above;
  // Plain names, not a structured binding: the lambda below captures them, which clang takes
  // only from version 16 on.
  for (const auto& entry : column) {
    const auto& element = entry.first;
    const double gap = entry.second;
    root->addSubview(element);
    // Buttons get a fixed height of 50, while labels get no height constraint and keep the height
    // of their text. With a button of 50 and a gap of 40, the second caption starts 90 below the
    // top of the first button.
    const bool isButton = std::dynamic_pointer_cast<platform::Button>(element) != nullptr;
    element->makeConstraints([&](platform::ConstraintMaker& make) {
      if (above) {
        make.top().equalTo(above->bottomAnchor()).offset(gap);
      } else {
        make.top().equalTo(guide->bottomAnchor()).offset(gap);
      }
      make.left().equalTo(root->leftAnchor()).offset(10);
      make.right().equalTo(root->rightAnchor()).offset(-10);
      if (isButton) make.height().equalTo(50);
    });
    above = element;
  }
}

// The next screen receives its own copy of the account. With no navigation controller nothing is
// pushed, and the new screen is released when this method returns.
void YQThirdLoginBindViewController::hadAccountAction(platform::Control&) {
  auto next = std::make_shared<YQBindAccountViewController>();
  next->snsAccount = snsAccount;
  if (auto nav = navigationController()) nav->pushViewController(next, true);
}

void YQThirdLoginBindViewController::noAccountAction(platform::Control&) {
  auto next = std::make_shared<YQThirdAddAccountViewController>();
  // Starts at the first entry of the new screen's settings, the mobile number.
  next->progress = 0;
  next->snsAccount = snsAccount;
  if (auto nav = navigationController()) nav->pushViewController(next, true);
}
