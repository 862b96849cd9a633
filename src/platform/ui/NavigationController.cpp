/*
 * Manages a stack of child screens, of which the last is shown under a shared bar. Pushes, pops
 * and whole-stack replacements first edit the child list and then call transition, which compares
 * the old top with the new one, swaps views, updates the bar and sends appearance calls. The
 * closing half of a transition runs at once or after the animation time, so it checks the stack
 * again before it detaches anything. The controller must be owned by a shared_ptr, because these
 * steps call shared_from_this().
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/ScreenChanges.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"

namespace platform {

NavigationController::NavigationController() : bar_(std::make_shared<NavigationBar>()) {}

std::shared_ptr<NavigationController> NavigationController::make(const ViewControllerPtr& root) {
  auto nav = std::make_shared<NavigationController>();
  if (root) nav->setViewControllers({root});
  return nav;
}

ViewControllerPtr NavigationController::topViewController() const {
  return children().empty() ? nullptr : children().back();
}

ViewControllerPtr NavigationController::visibleViewController() const {
  // Looks one presentation deep: a screen presented by the presented one is not followed.
  auto top = topViewController();
  if (top && top->presentedViewController()) return top->presentedViewController();
  return top;
}

void NavigationController::loadView() {
  auto v = std::make_shared<View>(Display::main().bounds());
  setView(v);
  // Set here because shared_from_this() does not work in the constructor. The reference is weak
  // because the controller owns the bar and the bar owns this callback; a strong one would keep
  // both alive for good.
  bar_->setOnBack([weak = std::weak_ptr<ViewController>(shared_from_this())] {
    if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) {
      self->popViewController(true);
    }
  });
  // The bar goes in before showTop, which inserts the screen's view below it.
  v->addSubview(bar_);
  showTop();
  refreshBar();
}

void NavigationController::showTop() {
  if (!isViewLoaded()) return;
  auto top = topViewController();
  if (!top) return;
  auto v = top->view();
  // A view already in place is left where it is, so repeated calls do no harm to the order of
  // subviews.
  if (v->superview() != viewIfLoaded()) {
    v->setFrame(viewIfLoaded()->bounds());
    viewIfLoaded()->insertSubviewBelow(v, bar_);
  }
}

void NavigationController::refreshBar() {
  std::vector<std::shared_ptr<NavigationItem>> items;
  // Passes the whole stack, bottom first, since the bar needs the item below the top for its back
  // title.
  for (const auto& screen : children()) items.push_back(screen->navigationItem());
  bar_->setItems(items);
  if (auto tab = tabBarController()) tab->updateTabBarVisibility();
  LayoutEngine::invalidate();
}

void NavigationController::viewDidLayoutSubviews() {
  Rect b = viewIfLoaded()->bounds();
  double top = Application::shared().isStatusBarHidden() ? 0 : Display::main().statusBarHeight();
  bar_->setFrame({0, top, b.width(), NavigationBar::kHeight});
  // Screens fill the whole view and run beneath the bar. During an animated push both the old and
  // the new top are attached, so every attached child is resized.
  for (const auto& screen : children()) {
    if (screen->isViewLoaded() && screen->viewIfLoaded()->superview() == viewIfLoaded()) {
      screen->viewIfLoaded()->setFrame(b);
    }
  }
}

void NavigationController::setViewControllers(const std::vector<ViewControllerPtr>& screens,
                                              bool animated) {
  ScreenChanges::mark();
  auto self = shared_from_this();
  // Must be read before the list is replaced, as transition can no longer find the old top
  // afterwards.
  auto outgoing = topViewController();
  std::vector<ViewControllerPtr> removed;
  for (const auto& old : children()) {
    if (std::find(screens.begin(), screens.end(), old) == screens.end()) removed.push_back(old);
  }
  for (const auto& old : removed) old->willMoveToParent(nullptr);
  std::vector<ViewControllerPtr> stack;
  for (const auto& screen : screens) {
    // Nulls and repeats are skipped, keeping the first occurrence: A, null, A, B becomes A, B.
    // Screens that already belong here keep their parent without further calls.
    if (!screen || std::find(stack.begin(), stack.end(), screen) != stack.end()) continue;
    if (screen->parent() != self) {
      screen->removeFromParent();
      screen->willMoveToParent(self);
      screen->setParentForContainer(self);
    }
    stack.push_back(screen);
  }
  // Replaced in one step, so transition compares only the old top with the final one, whatever
  // changed between them.
  mutableChildren() = stack;
  transition(outgoing, removed, animated, nullptr);
}

void NavigationController::pushViewController(const ViewControllerPtr& screen, bool animated,
                                              Completion completion) {
  if (!screen) return;
  // Checked before removeFromParent, which would otherwise take the screen out of this very stack.
  // A refused push does not run the completion.
  if (std::find(children().begin(), children().end(), screen) != children().end()) {
    Log::warning("push " + screen->className() + ": it is already on the stack");
    return;
  }
  auto outgoing = topViewController();
  screen->removeFromParent();
  addChild(screen);
  transition(outgoing, {}, animated, std::move(completion));
}

ViewControllerPtr NavigationController::popViewController(bool animated, Completion completion) {
  // The root is never popped, and the completion does not run in that case.
  if (children().size() < 2) return nullptr;
  auto popped = children().back();
  auto removed =
      popToViewController(children()[children().size() - 2], animated, std::move(completion));
  return removed.empty() ? nullptr : popped;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewController(
    bool animated, Completion completion) {
  if (children().empty()) return {};
  return popToViewController(children().front(), animated, std::move(completion));
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(
    const ViewControllerPtr& screen, bool animated, Completion completion) {
  auto& stack = mutableChildren();
  auto it = std::find(stack.begin(), stack.end(), screen);
  // An unknown screen, or one already on top, changes nothing and drops the completion. Otherwise
  // everything above it goes: in A, B, C, D, popping to B removes C and D and returns them in that
  // order.
  if (it == stack.end() || it + 1 == stack.end()) return {};
  auto outgoing = topViewController();
  std::vector<ViewControllerPtr> removed(it + 1, stack.end());
  for (const auto& old : removed) old->willMoveToParent(nullptr);
  stack.erase(it + 1, stack.end());
  transition(outgoing, removed, animated, std::move(completion));
  return removed;
}

// Expects the child list to be final already and outgoing to be the top from before the edit.
// Appearance calls are sent only if this controller is visible and the top really changed; views
// and bar are brought up to date either way.
void NavigationController::transition(const ViewControllerPtr& outgoing,
                                      std::vector<ViewControllerPtr> removed, bool animated,
                                      Completion completion) {
  auto incoming = topViewController();
  auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
  bool changes = incoming != outgoing;
  bool shown = isVisible() && changes;
  // Asks for the new top's view before any appearance call is sent.
  if (incoming && changes && isViewLoaded()) incoming->view();
  if (shown && outgoing) outgoing->beginAppearanceTransition(false, animated);
  if (shown && incoming) incoming->beginAppearanceTransition(true, animated);
  showTop();
  refreshBar();
  if (isViewLoaded()) viewIfLoaded()->layoutIfNeeded();
  // Holds strong references, so the controller and both screens survive until the delayed run.
  auto finish = [self, outgoing, incoming, removed, shown, completion = std::move(completion)] {
    // Compared with the top at the time of running, since another transition may have made the
    // outgoing screen the top again. A screen covered by a push loses its view here but stays on
    // the stack.
    if (outgoing && outgoing != self->topViewController() && outgoing->isViewLoaded() &&
        outgoing->viewIfLoaded()->superview() == self->viewIfLoaded()) {
      outgoing->viewIfLoaded()->removeFromSuperview();
    }
    if (shown && outgoing) outgoing->endAppearanceTransition();
    if (shown && incoming) incoming->endAppearanceTransition();
    for (const auto& old : removed) {
      if (old->isViewLoaded() && old->viewIfLoaded()->superview() == self->viewIfLoaded()) {
        old->viewIfLoaded()->removeFromSuperview();
      }
      // A screen put back on the stack during the delay must keep its parent and not be told that
      // it left.
      bool back = std::find(self->children().begin(), self->children().end(), old) !=
                  self->children().end();
      if (back) continue;
      // By now another container may have adopted the screen; its parent link is then left alone.
      if (old->parent() == self) old->setParentForContainer(nullptr);
      old->didMoveToParent(nullptr);
    }
    if (incoming && incoming->parent() == self) incoming->didMoveToParent(self);
    if (completion) completion();
  };
  // Without a visible change there is nothing to wait for, so even an animated call finishes,
  // completion included, before it returns.
  if (animated && shown) {
    MainQueue::shared().after(kTransitionDuration, finish);
  } else {
    finish();
  }
}

bool NavigationController::isNavigationBarHidden() const { return bar_->isHidden(); }

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  ScreenChanges::mark();
  bar_->setHidden(hidden);
  LayoutEngine::invalidate();
}

std::vector<ViewControllerPtr> NavigationController::childrenForAppearance() const {
  // Only the top screen takes part when this controller itself appears or disappears.
  if (auto top = topViewController()) return {top};
  return {};
}

ViewControllerPtr NavigationController::visibleScreen() {
  // Asks the top screen in turn, so nested containers resolve to their innermost screen; an empty
  // stack answers the controller itself.
  if (auto top = topViewController()) return top->visibleScreen();
  return shared_from_this();
}

}  // namespace platform
