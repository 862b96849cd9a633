/*
 * Swaps the pages of a container and pairs the appearance calls around the swap. Both
 * setViewControllers() and swipe() go through show(), which begins the transitions, exchanges
 * children and views, and then ends the transitions at once or after kTransitionDuration. Pages
 * given before the container's view exists become children only; loadView() adds their views
 * later.
 */
#include "platform/ui/PageViewController.h"

#include <algorithm>
#include <limits>

#include "platform/base/MainQueue.h"
#include "platform/base/ScreenChanges.h"
#include "platform/ui/Display.h"

namespace platform {

void PageViewController::loadView() {
  auto v = std::make_shared<View>(Display::main().bounds());
  v->setClipsToBounds(true);
  setView(v);
  for (const auto& page : children()) {
    page->view()->setFrame(v->bounds());
    v->addSubview(page->view());
  }
}

void PageViewController::viewDidLayoutSubviews() {
  for (const auto& page : children()) {
    if (page->isViewLoaded()) page->viewIfLoaded()->setFrame(viewIfLoaded()->bounds());
  }
}

void PageViewController::show(const std::vector<ViewControllerPtr>& screens, bool animated,
                              std::function<void()> finished) {
  auto self = shared_from_this();
  // A copy, because the loops below change the children while the old list is still needed.
  auto old = std::vector<ViewControllerPtr>(children());
  bool shown = isVisible();
  for (const auto& page : screens) {
    // Loads each new page's view before its appearance calls begin.
    if (isViewLoaded()) page->view();
  }
  for (const auto& page : old) {
    if (shown) page->beginAppearanceTransition(false, animated);
  }
  for (const auto& page : screens) {
    if (page->parent() != self) addChild(page);
    if (shown) page->beginAppearanceTransition(true, animated);
  }
  // New pages take the place of the old ones among the container's subviews, so views that a
  // subclass put over its pages (a back button) stay over them.
  std::size_t slot = std::numeric_limits<std::size_t>::max();
  // Must run before the old views are removed, as their positions are lost then. With an old page
  // at 0 and a button at 1, slot is 0: the new page goes in at 0 and the button stays above it.
  if (isViewLoaded()) {
    const auto& subviews = viewIfLoaded()->subviews();
    for (const auto& page : old) {
      auto it = std::find(subviews.begin(), subviews.end(), page->viewIfLoaded());
      if (it != subviews.end()) slot = std::min<std::size_t>(slot, it - subviews.begin());
    }
  }
  for (const auto& page : old) {
    if (std::find(screens.begin(), screens.end(), page) != screens.end()) continue;
    if (page->isViewLoaded()) page->viewIfLoaded()->removeFromSuperview();
    page->removeFromParent();
  }
  // Sets the order to that of `screens`, so the front child is the page swipe() starts from.
  mutableChildren() = screens;
  if (isViewLoaded()) {
    for (const auto& page : screens) {
      page->view()->setFrame(viewIfLoaded()->bounds());
      if (slot == std::numeric_limits<std::size_t>::max()) {
        viewIfLoaded()->addSubview(page->view());
      } else {
        viewIfLoaded()->insertSubview(page->view(), slot++);
      }
    }
    viewIfLoaded()->layoutIfNeeded();
  }
  // Holds the old pages by shared pointer, so they live until their end calls. `shown` is the
  // value from the start: the end calls match the begin calls even if visibility changes in
  // between.
  auto finish = [old, screens, shown, finished = std::move(finished)] {
    if (shown) {
      for (const auto& page : old) page->endAppearanceTransition();
      for (const auto& page : screens) page->endAppearanceTransition();
    }
    if (finished) finished();
  };
  // A container that is not visible finishes at once, even when asked to animate.
  if (animated && shown) {
    MainQueue::shared().after(kTransitionDuration, finish);
  } else {
    finish();
  }
}

void PageViewController::setViewControllers(const std::vector<ViewControllerPtr>& screens,
                                            PageNavigationDirection, bool animated,
                                            Completion completion) {
  ScreenChanges::mark();
  show(screens, animated, [completion = std::move(completion)] {
    if (completion) completion(true);
  });
}

bool PageViewController::swipe(PageNavigationDirection direction) {
  auto source = dataSource();
  if (!source || children().empty()) return false;
  auto self = std::static_pointer_cast<PageViewController>(shared_from_this());
  auto current = children().front();
  auto next = direction == PageNavigationDirection::Forward
                  ? source->viewControllerAfter(*this, current)
                  : source->viewControllerBefore(*this, current);
  // Leaves before the delegate hears anything, so each willTransitionTo() belongs to a real page
  // turn.
  if (!next) return false;
  if (auto d = delegate()) d->willTransitionTo(*this, {next});
  auto previous = std::vector<ViewControllerPtr>(children());
  // The captured `self` keeps the container alive until the delayed call, and the delegate is
  // fetched again then because it may have gone or been replaced.
  show({next}, true, [self, previous] {
    if (auto d = self->delegate()) d->didFinishAnimating(*self, true, previous, true);
  });
  return true;
}

std::vector<ViewControllerPtr> PageViewController::childrenForAppearance() const {
  return children();
}

ViewControllerPtr PageViewController::visibleScreen() {
  // Asks the page in turn, so a container used as a page can answer with its own inner screen.
  if (!children().empty()) return children().front()->visibleScreen();
  return shared_from_this();
}

}  // namespace platform
