#include "user/YQUserViewController.h"

#include "account/YQBabyProfileViewController.h"
#include "account/YQBindMobileViewController.h"
#include "account/YQChangePasswodViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "records/YQBabyModel.h"

namespace {
constexpr double kRowHeight = 50;
// The children's rows start below the two account rows.
constexpr double kTop = 200;

std::shared_ptr<platform::Button> rowButton(const std::string& title) {
  auto button = platform::Button::make(platform::ButtonType::System);
  button->setTitle(title);
  return button;
}
}  // namespace

YQUserViewController::YQUserViewController(YQTableViewStyle style) : style_(style) {
  setTitle("我的");
}

void YQUserViewController::reloadBabyData() {
  ++reloadCount_;
  if (isViewLoaded()) rebuildBabyRows();
}

void YQUserViewController::rebuildBabyRows() {
  for (const auto& row : babyRows_) row->removeFromSuperview();
  babyRows_.clear();
  const auto babies =
      YQGlobalConfig::getbabies().value_or(std::vector<std::shared_ptr<YQBabyModel>>{});
  const double width = platform::Display::main().size().width;
  std::weak_ptr<YQUserViewController> weak =
      std::static_pointer_cast<YQUserViewController>(shared_from_this());
  double y = kTop;
  for (const auto& baby : babies) {
    auto row = std::make_shared<platform::View>(platform::Rect{0, y, width, kRowHeight});
    auto name = std::make_shared<platform::Label>(baby->name.value_or(""));
    name->setFrame({15, 0, width - 130, kRowHeight});
    auto open = platform::Button::make(platform::ButtonType::System);
    open->setTitle("查看信息");
    open->setTitleColor(yq_themeColor());
    open->setFrame({width - 110, 5, 95, kRowHeight - 10});
    open->addTarget(
        [weak, baby](platform::Control&) {
          if (auto screen = weak.lock()) screen->showBabyProfile(baby);
        },
        platform::ControlEventTouchUpInside);
    row->addSubview(name);
    row->addSubview(open);
    view()->addSubview(row);
    babyRows_.push_back(row);
    y += kRowHeight;
  }
}

void YQUserViewController::showBabyProfile(const std::shared_ptr<YQBabyModel>& baby) {
  auto profile = std::make_shared<YQBabyProfileViewController>();
  profile->setBabyModel(baby);
  profile->setHidesBottomBarWhenPushed(true);
  if (auto nav = navigationController()) nav->pushViewController(profile, true);
}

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
  root->setBackgroundColor(yq_backgroundColor());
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
  rebuildBabyRows();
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
