/*
 * Drives pull-to-refresh by way of the scroll view's top inset. A drag or beginRefreshing() sets
 * refreshing_ and grows the inset through setShown(); endRefreshing() or leaving the scroll view
 * takes it back. insetAdded_ records this control's own share, so insets set by others survive.
 */
#include "platform/ui/RefreshControl.h"

#include "platform/base/ScreenChanges.h"

namespace platform {

RefreshControl::RefreshControl() { setFrame({0, -kHeight, 320, kHeight}); }

void RefreshControl::didJoin(ScrollView& scrollView) {
  // Leaving gave the inset back but kept refreshing_, so a control that rejoins must add it again.
  if (refreshing_) setShown(scrollView, true);
}

void RefreshControl::setShown(ScrollView& scrollView, bool shown) {
  ScreenChanges::mark();
  EdgeInsets inset = scrollView.contentInset();
  // Read before the inset changes, since that moves the minimum offset.
  bool atTop = scrollView.contentOffset().y <= scrollView.minimumContentOffset().y;
  // Adds just the difference: showing twice adds 60, then 0; hiding adds -60.
  inset.top += (shown ? kHeight : 0) - insetAdded_;
  insetAdded_ = shown ? kHeight : 0;
  scrollView.setContentInset(inset);
  Point offset = scrollView.contentOffset();
  Point min = scrollView.minimumContentOffset();
  if (shown && atTop && !scrollView.isDragging()) {
    scrollView.setContentOffset({offset.x, min.y}, true);
  } else if (!shown && offset.y < min.y && !scrollView.isDragging()) {
    scrollView.setContentOffset({offset.x, min.y}, true);
  }
}

void RefreshControl::beginRefreshing() {
  if (refreshing_) return;
  refreshing_ = true;
  if (auto scroll = joinedScrollView()) setShown(*scroll, true);
}

void RefreshControl::endRefreshing() {
  if (!refreshing_) return;
  refreshing_ = false;
  if (auto scroll = joinedScrollView()) setShown(*scroll, false);
}

void RefreshControl::scrollViewDidScroll(ScrollView& scrollView) {
  if (refreshing_ || !scrollView.isDragging() || !isEnabled() || isHidden()) return;
  double pulled = scrollView.minimumContentOffset().y - scrollView.contentOffset().y;
  if (pulled < kTriggerDistance) return;
  // An action handler may release the control.
  auto keep = shared_from_this();
  // Set before the event, so a handler can call endRefreshing() at once.
  refreshing_ = true;
  setShown(scrollView, true);
  sendActions(ControlEventValueChanged);
}

void RefreshControl::placeInScrollView(ScrollView& scrollView) {
  // Leaves out its own share so it does not shift itself: with a 64 bar and 60 added, top is 64
  // and y is -124.
  double top = scrollView.adjustedContentInset().top - insetAdded_;
  setFrame({0, -top - kHeight, scrollView.bounds().width(), kHeight});
}

std::vector<std::string> RefreshControl::shownTexts() const {
  if (title_ && !title_->empty()) return {title_->string()};
  return {};
}

void RefreshControl::describe(std::vector<std::string>& facts) const {
  Control::describe(facts);
  if (refreshing_) facts.push_back("refreshing");
}

}  // namespace platform
