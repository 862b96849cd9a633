#include "user/YQUserViewController.h"

#include "account/YQBindMobileViewController.h"
#include "account/YQChangePasswodViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

namespace {
std::shared_ptr<platform::Button> rowButton(const std::string& title) {
  auto button = platform::Button::make(platform::ButtonType::System);
  button->setTitle(title);
  return button;
}
}  // namespace

YQUserViewController::YQUserViewController(YQTableViewStyle style) : style_(style) {
  setTitle("我的");
}

void YQUserViewController::reloadBabyData() { ++reloadCount_; }

const std::shared_ptr<platform::Button>& YQUserViewController::mobileButton() {
  if (!mobileButton_) {
    mobileButton_ = rowButton("手机号");
    mobileButton_->addTarget(std::static_pointer_cast<YQUserViewController>(shared_from_this()),
                             &YQUserViewController::mobileAction,
                             platform::ControlEventTouchUpInside);
  }
  return mobileButton_;
}

const std::shared_ptr<platform::Button>& YQUserViewController::changePasswordButton() {
  if (!changePasswordButton_) {
    changePasswordButton_ = rowButton("修改密码");
    changePasswordButton_->addTarget(
        std::static_pointer_cast<YQUserViewController>(shared_from_this()),
        &YQUserViewController::changePasswordAction, platform::ControlEventTouchUpInside);
  }
  return changePasswordButton_;
}

void YQUserViewController::viewDidLoad() {
  auto root = view();
  auto mobile = mobileButton();
  auto password = changePasswordButton();
  root->addSubview(mobile);
  root->addSubview(password);
  auto guide = topLayoutGuide();
  mobile->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(guide->bottomAnchor()).offset(20);
    make.left().equalTo(root->leftAnchor()).offset(15);
    make.height().equalTo(44);
  });
  password->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(mobile->bottomAnchor());
    make.left().equalTo(root->leftAnchor()).offset(15);
    make.height().equalTo(44);
  });
}

void YQUserViewController::mobileAction(platform::Control&) {
  if (YQBindMobileViewController::hasValidStoredMobile()) return;
  auto nav = navigationController();
  if (!nav) return;
  auto bind = std::make_shared<YQBindMobileViewController>();
  bind->progress = 0;
  nav->pushViewController(bind, true);
}

void YQUserViewController::changePasswordAction(platform::Control&) {
  if (auto nav = navigationController()) {
    nav->pushViewController(std::make_shared<YQChangePasswodViewController>(), true);
  }
}
