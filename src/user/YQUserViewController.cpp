#include "user/YQUserViewController.h"

#include "account/YQBabyProfileViewController.h"
#include "account/YQBindMobileViewController.h"
#include "account/YQChangePasswodViewController.h"
#include "community/YQUserFollowMainViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "records/YQBabyModel.h"
#include "user/YQUserProfileViewController.h"

namespace {
constexpr double kRowHeight = 50;
// The children's rows start below the entry rows.
constexpr double kTop = 290;
constexpr double kEntryHeight = 44;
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

std::shared_ptr<platform::Button> YQUserViewController::entryButton(
    const std::string& title, void (YQUserViewController::*action)(platform::Control&)) {
  auto button = platform::Button::make(platform::ButtonType::System);
  button->setTitle(title);
  button->addTarget(std::static_pointer_cast<YQUserViewController>(shared_from_this()), action,
                    platform::ControlEventTouchUpInside);
  return button;
}

const std::shared_ptr<platform::Button>& YQUserViewController::profileButton() {
  if (!profileButton_)
    profileButton_ = entryButton("个人资料", &YQUserViewController::profileAction);
  return profileButton_;
}

const std::shared_ptr<platform::Button>& YQUserViewController::followButton() {
  if (!followButton_) followButton_ = entryButton("关注", &YQUserViewController::followAction);
  return followButton_;
}

const std::shared_ptr<platform::Button>& YQUserViewController::mobileButton() {
  if (!mobileButton_) mobileButton_ = entryButton("手机号", &YQUserViewController::mobileAction);
  return mobileButton_;
}

const std::shared_ptr<platform::Button>& YQUserViewController::changePasswordButton() {
  if (!changePasswordButton_) {
    changePasswordButton_ = entryButton("修改密码", &YQUserViewController::changePasswordAction);
  }
  return changePasswordButton_;
}

void YQUserViewController::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(yq_backgroundColor());
  std::shared_ptr<platform::View> above;
  for (const auto& entry :
       {profileButton(), followButton(), mobileButton(), changePasswordButton()}) {
    root->addSubview(entry);
    auto guide = topLayoutGuide();
    entry->makeConstraints([&](platform::ConstraintMaker& make) {
      if (above) {
        make.top().equalTo(above->bottomAnchor());
      } else {
        make.top().equalTo(guide->bottomAnchor()).offset(20);
      }
      make.left().equalTo(root->leftAnchor()).offset(15);
      make.height().equalTo(kEntryHeight);
    });
    above = entry;
  }
  rebuildBabyRows();
}

void YQUserViewController::pushOverTabBar(const std::shared_ptr<platform::ViewController>& screen) {
  screen->setHidesBottomBarWhenPushed(true);
  if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void YQUserViewController::profileAction(platform::Control&) {
  pushOverTabBar(std::make_shared<YQUserProfileViewController>());
}

void YQUserViewController::followAction(platform::Control&) {
  pushOverTabBar(std::make_shared<YQUserFollowMainViewController>());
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
