/*
 * Shows two user lists under a two-tab bar, one at a time. viewDidLoad lays out the bar and the
 * content area, makes both list controllers and puts the follows list in. A tab choice then goes
 * through showController, which swaps the child controller together with its view. Both
 * controllers are kept as members, so switching back brings the same list and not a new one.
 */
#include "community/YQUserFollowMainViewController.h"

#include "community/YQUserFansViewController.h"
#include "community/YQUserFollowsViewController.h"
#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"

YQUserFollowMainViewController::YQUserFollowMainViewController() = default;

const std::shared_ptr<YQColumnistNavBar>& YQUserFollowMainViewController::navBar() {
  if (!navBar_) {
    navBar_ = std::make_shared<YQColumnistNavBar>(std::vector<std::string>{"我关注的人", "粉丝"});
  }
  return navBar_;
}

const std::shared_ptr<platform::View>& YQUserFollowMainViewController::contentView() {
  if (!contentView_) contentView_ = std::make_shared<platform::View>();
  return contentView_;
}

void YQUserFollowMainViewController::viewDidLoad() {
  setTitle("关注");
  auto root = view();
  root->setBackgroundColor(yq_backgroundColor());
  auto bar = navBar();
  auto content = contentView();
  root->addSubview(bar);
  root->addSubview(content);
  auto top = topLayoutGuide();
  auto bottom = bottomLayoutGuide();
  bar->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(top->bottomAnchor());
    make.left().right().equalTo(root);
    make.height().equalTo(kNavBarHeight);
  });
  // The 1 pt gap lets the background show as a dividing line.
  content->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(bar->bottomAnchor()).offset(1);
    make.left().right().equalTo(root);
    make.bottom().equalTo(bottom->topAnchor());
  });

  follows_ = std::make_shared<YQUserFollowsViewController>();
  fans_ = std::make_shared<YQUserFansViewController>();
  showController(follows_);
  std::weak_ptr<YQUserFollowMainViewController> weak =
      std::static_pointer_cast<YQUserFollowMainViewController>(shared_from_this());
  // The screen is held weakly because it owns the bar and the bar keeps this closure; a strong
  // pointer would close a cycle. Index 0 shows the follows, any other index the fans.
  bar->setDidSelected([weak, follows = follows_, fans = fans_](int index, const std::string&) {
    auto screen = weak.lock();
    if (!screen) return;
    if (index == 0) {
      screen->showController(follows);
    } else {
      screen->showController(fans);
    }
  });
}

void YQUserFollowMainViewController::showController(
    const std::shared_ptr<platform::ViewController>& controller) {
  // The old child leaves fully before the new one enters. The first call has no current controller
  // and skips this; choosing the shown tab again takes its controller out and puts it back.
  if (currentController_) {
    currentController_->willMoveToParent(nullptr);
    currentController_->view()->removeFromSuperview();
    currentController_->removeFromParent();
  }
  addChild(controller);
  auto content = contentView();
  auto shown = controller->view();
  content->addSubview(shown);
  shown->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(content); });
  controller->didMoveToParent(shared_from_this());
  currentController_ = controller;
}
