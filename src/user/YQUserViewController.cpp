#include "user/YQUserViewController.h"

#include "account/YQBabyProfileViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "records/YQBabyModel.h"

namespace {
constexpr double kRowHeight = 50;
constexpr double kTop = 80;
}  // namespace

YQUserViewController::YQUserViewController(YQTableViewStyle style) : style_(style) {
  setTitle("我的");
}

void YQUserViewController::viewDidLoad() {
  view()->setBackgroundColor(yq_backgroundColor());
  rebuildBabyRows();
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
