/*
 * Shows one of several child screens and keeps the tab bar in step with it. selected_ indexes both
 * children() and the bar's items, so the two lists are always filled in the same order. A tap
 * travels from the bar's callback to selectTabByUser(), which calls setSelectedIndex() and then
 * tells the hook and the callback; selecting from code skips those two. Appearance calls go to the
 * old and new screens only while this container is visible.
 */
#include "platform/ui/TabBarController.h"

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Display.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"

namespace platform {

TabBarController::TabBarController() : bar_(std::make_shared<TabBar>()) {}

void TabBarController::setViewControllers(const std::vector<ViewControllerPtr>& screens) {
  ScreenChanges::mark();
  auto self = shared_from_this();
  bool shown = isVisible();
  auto old = selectedViewController();
  if (shown && old) old->beginAppearanceTransition(false, false);
  // Iterates over a copy, because removeFromParent() changes children() during the loop.
  for (const auto& child : std::vector<ViewControllerPtr>(children())) {
    if (child->isViewLoaded()) child->viewIfLoaded()->removeFromSuperview();
    child->removeFromParent();
  }
  std::vector<std::shared_ptr<TabBarItem>> items;
  for (const auto& screen : screens) {
    addChild(screen);
    items.push_back(screen->tabBarItem());
  }
  selected_ = 0;
  bar_->setItems(items);
  // The bar may have kept an earlier index that still fits, so it is reset explicitly.
  bar_->setSelectedIndex(0);
  auto now = selectedViewController();
  showSelected();
  if (shown && now) now->beginAppearanceTransition(true, false);
  // Laid out before the transitions end, so the screens finish appearing with their final frames.
  if (isViewLoaded()) viewIfLoaded()->layoutIfNeeded();
  if (shown && old) old->endAppearanceTransition();
  if (shown && now) now->endAppearanceTransition();
  for (const auto& screen : screens) screen->didMoveToParent(self);
}

ViewControllerPtr TabBarController::selectedViewController() const {
  return selected_ < children().size() ? children()[selected_] : nullptr;
}

void TabBarController::setSelectedViewController(const ViewControllerPtr& screen) {
  ScreenChanges::mark();
  for (std::size_t i = 0; i < children().size(); ++i) {
    if (children()[i] == screen) setSelectedIndex(i);
  }
}

void TabBarController::setSelectedIndex(std::size_t index) {
  ScreenChanges::mark();
  if (index >= children().size() || index == selected_) return;
  auto self = shared_from_this();
  bool shown = isVisible();
  auto old = selectedViewController();
  selected_ = index;
  auto now = selectedViewController();
  // Loads the new screen's view before its appearance begins.
  now->view();
  if (shown) old->beginAppearanceTransition(false, false);
  if (shown) now->beginAppearanceTransition(true, false);
  if (old->isViewLoaded()) old->viewIfLoaded()->removeFromSuperview();
  bar_->setSelectedIndex(index);
  showSelected();
  if (isViewLoaded()) viewIfLoaded()->layoutIfNeeded();
  if (shown) old->endAppearanceTransition();
  if (shown) now->endAppearanceTransition();
}

void TabBarController::selectTabByUser(std::size_t index) {
  if (index >= children().size()) return;
  auto self = shared_from_this();
  // Does nothing for the tab already selected, yet the hook and callback below still run, so a
  // repeated tap can be noticed.
  setSelectedIndex(index);
  if (auto item = bar_->selectedItem()) tabBarDidSelectItem(*bar_, *item);
  if (didSelect_) didSelect_(*this, selectedViewController());
}

double TabBarController::tabBarHeight() const { return TabBar::kHeight; }

void TabBarController::updateTabBarVisibility() {
  bool hidden = barHiddenByScreen_;
  if (auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController())) {
    const auto& stack = nav->viewControllers();
    // Starts at 1 because the root was not pushed. One asking screen anywhere above it is enough,
    // even with another on top that does not ask.
    for (std::size_t i = 1; i < stack.size(); ++i) {
      if (stack[i]->hidesBottomBarWhenPushed()) hidden = true;
    }
  }
  bar_->setHidden(hidden);
  LayoutEngine::invalidate();
}

void TabBarController::setTabBarHidden(bool hidden) {
  ScreenChanges::mark();
  barHiddenByScreen_ = hidden;
  updateTabBarVisibility();
}

void TabBarController::loadView() {
  auto v = std::make_shared<View>(Display::main().bounds());
  setView(v);
  // Weak because the controller owns the bar, and the bar owns this callback; a strong pointer
  // would keep both alive for ever.
  std::weak_ptr<ViewController> weak = shared_from_this();
  bar_->setOnSelect([weak](std::size_t index) {
    if (auto self = std::static_pointer_cast<TabBarController>(weak.lock())) {
      self->selectTabByUser(index);
    }
  });
  // Added before showSelected(), which inserts the screen's view below the bar.
  v->addSubview(bar_);
  showSelected();
}

void TabBarController::showSelected() {
  if (!isViewLoaded()) return;
  auto screen = selectedViewController();
  if (!screen) return;
  auto v = screen->view();
  if (v->superview() != viewIfLoaded()) {
    v->setFrame(viewIfLoaded()->bounds());
    viewIfLoaded()->insertSubviewBelow(v, bar_);
  }
  updateTabBarVisibility();
}

void TabBarController::viewDidLayoutSubviews() {
  Rect b = viewIfLoaded()->bounds();
  // In a view 844 high the bar starts at 795. The screen gets the full bounds and so continues
  // beneath the bar.
  bar_->setFrame({0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight});
  if (auto screen = selectedViewController(); screen && screen->isViewLoaded()) {
    screen->viewIfLoaded()->setFrame(b);
  }
}

std::vector<ViewControllerPtr> TabBarController::childrenForAppearance() const {
  // Only the selected screen takes part in appearance changes; the other tabs are off screen.
  if (auto screen = selectedViewController()) return {screen};
  return {};
}

ViewControllerPtr TabBarController::visibleScreen() {
  if (auto screen = selectedViewController()) return screen->visibleScreen();
  return shared_from_this();
}

}  // namespace platform
