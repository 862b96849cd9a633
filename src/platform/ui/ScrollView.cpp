/*
 * Implements scrolling by moving the origin of the view's bounds, with insets, paging, zoom,
 * add-ons and an empty state around it. A pan, or drag() in code, goes through beginDrag(),
 * moveDrag() and endDrag(); each move ends in setContentOffset(), which tells the delegate and
 * then the add-ons. Animated moves and deceleration reach their final offset at once, and the
 * callbacks mark the phases. The offset limits are derived from the content size and the adjusted
 * insets whenever they are asked for, and layoutSubviews() brings the offset back in line after
 * either has changed. Callbacks need the view to be owned by a shared_ptr.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/MainQueue.h"
#include "platform/base/ScreenChanges.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace platform {

namespace {

// A drag moves in steps no longer than this, so that did-scroll sees the way, not only the end.
constexpr double kDragStep = 50;
// Past the edge of a bouncing view the content follows the finger at this rate.
constexpr double kRubberBand = 0.5;

EdgeInsets add(const EdgeInsets& a, const EdgeInsets& b) {
  return {a.top + b.top, a.left + b.left, a.bottom + b.bottom, a.right + b.right};
}

}  // namespace

ScrollView::ScrollView() : pan_(std::make_shared<PanGestureRecognizer>()) {
  setClipsToBounds(true);
  // The callbacks reach the view through the recognizer rather than capturing `this`.
  pan_->addTarget([](GestureRecognizer& g) {
    if (auto* self = dynamic_cast<ScrollView*>(g.view().get())) self->panned();
  });
  // A drag this view cannot follow goes on to the scroll view it lies in (a page that does not
  // scroll inside a paging view, a vertical list inside a horizontal one).
  pan_->setShouldBegin([](const PanGestureRecognizer& g, Point translation) {
    auto* self = dynamic_cast<ScrollView*>(g.view().get());
    return self && self->canFollowDrag(translation);
  });
  addGestureRecognizer(pan_);
}

// ---- Add-ons

void ScrollViewAddOn::followSuperview(View& self) {
  // Called when the add-on's superview changes. It leaves the old scroll view before joining the
  // new one, so a direct move from one to the other gives both their turn.
  auto superview = self.superview();
  if (auto old = joined_.lock(); old && old != superview) {
    old->removeAddOn(this);
    joined_.reset();
    willLeave(*old);
  }
  auto scroll = std::dynamic_pointer_cast<ScrollView>(superview);
  // Staying in the same scroll view is no new join, so didJoin() is not repeated.
  if (!scroll || joined_.lock() == scroll) return;
  joined_ = scroll;
  // The add-on view is both this add-on and the view.
  scroll->addAddOn(std::shared_ptr<ScrollViewAddOn>(self.shared_from_this(), this));
  // Joins before placing, because didJoin() may change the insets the placement is computed from,
  // as RefreshControl does.
  didJoin(*scroll);
  placeInScrollView(*scroll);
}

// ---- Content

void ScrollView::setContentSize(Size size) {
  ScreenChanges::mark();
  if (size == contentSize_) return;
  contentSize_ = size;
  setNeedsLayout();
}

void ScrollView::setContentOffset(Point offset) {
  ScreenChanges::mark();
  Rect b = bounds();
  // An unchanged offset ends here, so did-scroll is sent for real moves.
  if (b.origin == offset) return;
  b.origin = offset;
  setBounds(b);
  // The view's own hook runs before the delegate and add-ons hear of the move.
  contentOffsetDidChange();
  notify([this](ScrollViewDelegate& d) { d.scrollViewDidScroll(*this); });
}

void ScrollView::setContentOffset(Point offset, bool animated, std::function<void()> completion) {
  ScreenChanges::mark();
  // The offset takes its final value now, animated or not; the animation just delays the
  // completion and the end notice. If the view is gone by then, neither is sent.
  setContentOffset(offset);
  if (!animated) {
    if (completion) completion();
    return;
  }
  std::weak_ptr<View> weak = weak_from_this();
  View::animate(
      kScrollAnimationDuration, nullptr, [weak, completion = std::move(completion)](bool) {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        if (completion) completion();
        self->notify([&](ScrollViewDelegate& d) { d.scrollViewDidEndScrollingAnimation(*self); });
      });
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
  ScreenChanges::mark();
  if (insets == contentInset_) return;
  contentInset_ = insets;
  setNeedsLayout();
}

void ScrollView::setContentInsetAdjustmentBehavior(ContentInsetAdjustment behavior) {
  ScreenChanges::mark();
  adjustment_ = behavior;
  setNeedsLayout();
}

EdgeInsets ScrollView::adjustedContentInset() const {
  if (adjustment_ == ContentInsetAdjustment::Never) return contentInset_;
  // The root view of the nearest screen, and where this view lies in it.
  for (auto v = superview(); v; v = v->superview()) {
    // Walks up to the nearest ancestor that is the root view of a screen; its bars count by how
    // far they overlap this view.
    auto screen = v->owningViewController();
    if (!screen) continue;
    Rect inRoot = convertRectTo(bounds(), v.get());
    EdgeInsets bars;
    // With a top guide of 64, a view starting at y 20 gets 44 and one starting at y 100 gets 0.
    bars.top = std::max(0.0, screen->topLayoutGuideLength() - inRoot.minY());
    double bottomBar = v->bounds().height() - screen->bottomLayoutGuideLength();
    bars.bottom = std::max(0.0, inRoot.maxY() - bottomBar);
    // A bar cannot cover more than the view's whole height.
    bars.top = std::min(bars.top, bounds().height());
    bars.bottom = std::min(bars.bottom, bounds().height());
    return add(contentInset_, bars);
  }
  // Outside any screen there are no bars to add.
  return contentInset_;
}

Point ScrollView::minimumContentOffset() const {
  EdgeInsets in = adjustedContentInset();
  // A top inset of 64 makes the start -64, which puts the content's first line just below the
  // inset.
  return {-in.left, -in.top};
}

Point ScrollView::maximumContentOffset() const {
  EdgeInsets in = adjustedContentInset();
  Point min = minimumContentOffset();
  Size b = bounds().size;
  // Content of 1000 with a bottom inset of 50 in a view of 600 ends at 450. Content that fits gets
  // the minimum as its maximum, which also keeps the range valid for std::clamp.
  return {std::max(min.x, contentSize_.width + in.right - b.width),
          std::max(min.y, contentSize_.height + in.bottom - b.height)};
}

Point ScrollView::offsetShowing(const Rect& rect, ScrollPosition position) const {
  EdgeInsets in = adjustedContentInset();
  Point offset = contentOffset();
  double visibleW = bounds().width() - in.left - in.right;
  double visibleH = bounds().height() - in.top - in.bottom;
  // The visible part, in content coordinates, starts after the inset.
  double top = offset.y + in.top, left = offset.x + in.left;
  switch (position) {
    case ScrollPosition::None:
      // Moves as little as possible: a rect already in view leaves the offset alone, and one
      // larger than the visible part is aligned to its start.
      if (rect.minY() < top || rect.height() > visibleH) {
        offset.y = rect.minY() - in.top;
      } else if (rect.maxY() > top + visibleH) {
        offset.y = rect.maxY() - visibleH - in.top;
      }
      if (rect.minX() < left || rect.width() > visibleW) {
        offset.x = rect.minX() - in.left;
      } else if (rect.maxX() > left + visibleW) {
        offset.x = rect.maxX() - visibleW - in.left;
      }
      break;
    case ScrollPosition::Top:
      offset.y = rect.minY() - in.top;
      break;
    case ScrollPosition::Middle:
      // For a rect from 500 to 540, a visible height of 400 and a top inset of 64, this is 520 -
      // 200 - 64 = 256.
      offset.y = rect.midY() - visibleH / 2 - in.top;
      break;
    case ScrollPosition::Bottom:
      offset.y = rect.maxY() - visibleH - in.top;
      break;
    case ScrollPosition::Left:
      offset.x = rect.minX() - in.left;
      break;
    case ScrollPosition::CenteredHorizontally:
      offset.x = rect.midX() - visibleW / 2 - in.left;
      break;
    case ScrollPosition::Right:
      offset.x = rect.maxX() - visibleW - in.left;
      break;
  }
  // A rect near either end may therefore not reach the position asked for.
  return clamped(offset);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  setContentOffset(offsetShowing(rect, ScrollPosition::None), animated);
}

Point ScrollView::clamped(Point offset) const {
  Point min = minimumContentOffset(), max = maximumContentOffset();
  return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

Point ScrollView::rubberBanded(Point offset) const {
  Point inside = clamped(offset);
  Point result = inside;
  if (bounces_) {
    // Just the part beyond the edge is slowed: 100 past it shows as 50.
    result.x += (offset.x - inside.x) * kRubberBand;
    result.y += (offset.y - inside.y) * kRubberBand;
  }
  // An axis that cannot scroll keeps its present offset, so a slanted drag does not shift it.
  if (!canScrollHorizontally()) result.x = contentOffset().x;
  if (!canScrollVertically()) result.y = contentOffset().y;
  return result;
}

bool ScrollView::canScrollVertically() const {
  // Content that fits can still be dragged when the view bounces and is told to do so vertically.
  return maximumContentOffset().y > minimumContentOffset().y || (bounces_ && alwaysBounceVertical_);
}

bool ScrollView::canScrollHorizontally() const {
  return maximumContentOffset().x > minimumContentOffset().x ||
         (bounces_ && alwaysBounceHorizontal_);
}

bool ScrollView::canFollowDrag(Point translation) const {
  if (!scrollEnabled_) return false;
  double across = std::abs(translation.x), down = std::abs(translation.y);
  bool horizontal = across > 0 && canScrollHorizontally();
  bool vertical = down > 0 && canScrollVertically();
  // The way the finger mostly moves decides.
  if (across > down) return horizontal;
  if (down > across) return vertical;
  // On an exact diagonal either axis will do, and a drag without movement is accepted.
  return horizontal || vertical || (across == 0 && down == 0);
}

Point ScrollView::pageFor(Point offset, Point from) const {
  Size page = bounds().size;
  auto snap = [](double value, double start, double size) {
    // A view without a size has no pages; this avoids dividing by zero.
    if (size <= 0) return value;
    double moved = value - start;
    // Counts from the page where the drag began. With pages of 320 and a start of 320, an offset
    // of 470 moved 150 and returns to 320; 500 moved 180, over half a page, and goes on to 640.
    double index = std::round(start / size);
    // More than half a page in either direction turns the page.
    if (moved > size / 2) index += std::ceil((moved - size / 2) / size);
    if (moved < -size / 2) index -= std::ceil((-moved - size / 2) / size);
    return index * size;
  };
  return clamped({snap(offset.x, from.x, page.width), snap(offset.y, from.y, page.height)});
}

// Keeps the proposed resting point as it is; endDrag() asks here before it tells the delegate.
Point ScrollView::targetContentOffset(Point proposed, Point) { return proposed; }

// ---- Zoom

void ScrollView::setZoomScale(double scale, bool animated) {
  ScreenChanges::mark();
  auto delegate = delegate_.lock();
  ViewPtr view = delegate ? delegate->viewForZoomingInScrollView(*this) : nullptr;
  if (!view) return;
  // The upper bound is raised to the minimum if it lies below it, since std::clamp needs an
  // ordered range.
  scale = std::clamp(scale, minimumZoom_, std::max(minimumZoom_, maximumZoom_));
  // Scaling works about the centre and would move the top left corner, so the corner is noted here
  // and the centre set again from the scaled frame.
  Point origin = view->frame().origin;
  view->setTransform(Transform::scale(scale, scale));
  Rect f = view->frame();
  view->setCenter({origin.x + f.width() / 2, origin.y + f.height() / 2});
  zoomScale_ = scale;
  // The scrollable area follows the zoomed size, so the offset limits grow and shrink with the
  // scale.
  setContentSize(view->frame().size);
  notify([this](ScrollViewDelegate& d) { d.scrollViewDidZoom(*this); });
  if (animated) View::animate(kScrollAnimationDuration, nullptr);
}

bool ScrollView::pinch(double factor) {
  auto delegate = delegate_.lock();
  ViewPtr view = delegate ? delegate->viewForZoomingInScrollView(*this) : nullptr;
  if (!view || factor <= 0) return false;
  // While this is set, layoutSubviews() does not pull the offset back inside the limits.
  zooming_ = true;
  notify([&](ScrollViewDelegate& d) { d.scrollViewWillBeginZooming(*this, view); });
  setZoomScale(zoomScale_ * factor);
  zooming_ = false;
  notify([&](ScrollViewDelegate& d) { d.scrollViewDidEndZooming(*this, view, zoomScale_); });
  // Zooming out may leave the offset past the smaller content.
  setContentOffset(clamped(contentOffset()));
  return true;
}

// ---- Delegate and observers

void ScrollView::addAddOn(const std::shared_ptr<ScrollViewAddOn>& addOn) {
  // Adding the same add-on twice leaves one entry, so it is told once; expired entries go too.
  removeAddOn(addOn.get());
  addOns_.push_back(addOn);
}

void ScrollView::removeAddOn(const ScrollViewAddOn* addOn) {
  std::erase_if(addOns_, [addOn](const std::weak_ptr<ScrollViewAddOn>& o) {
    auto locked = o.lock();
    return !locked || locked.get() == addOn;
  });
}

void ScrollView::notify(const std::function<void(ScrollViewDelegate&)>& call) {
  // A callback may release the view, which must outlast the loop.
  auto keep = shared_from_this();
  if (auto delegate = delegate_.lock()) call(*delegate);
  // Add-ons may join or leave during a callback, so the loop walks a copy; one that left but still
  // lives is told this last time.
  auto addOns = addOns_;
  for (auto& weak : addOns) {
    if (auto addOn = weak.lock()) call(*addOn);
  }
}

// ---- Dragging

void ScrollView::panned() {
  switch (pan_->state()) {
    case GestureState::Began:
      beginDrag();
      break;
    case GestureState::Changed:
      moveDrag(pan_->translationInView(this));
      break;
    case GestureState::Ended:
    case GestureState::Cancelled:
      // A cancelled pan ends like a finished one; otherwise dragging_ would stay set.
      endDrag(pan_->velocityInView(this));
      break;
    default:
      break;
  }
}

bool ScrollView::drag(Point translation, Point velocity) {
  if (!scrollEnabled_) return false;
  // Runs a whole drag in one call along the same path as the recognizer's, so it sends the same
  // notices.
  beginDrag();
  moveDrag(translation);
  endDrag(velocity);
  return true;
}

void ScrollView::beginDrag() {
  if (!scrollEnabled_) return;
  auto keep = shared_from_this();
  dragging_ = true;
  // From now on layoutSubviews() no longer keeps the content at its start when the bars change.
  userMoved_ = true;
  dragStart_ = contentOffset();
  notify([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDragging(*this); });
}

void ScrollView::moveDrag(Point translation) {
  if (!dragging_) return;
  Point from = contentOffset();
  // The translation is measured from the start of the drag, hence dragStart_ and not the current
  // offset. A finger moving down lowers the offset.
  Point to = rubberBanded({dragStart_.x - translation.x, dragStart_.y - translation.y});
  double distance = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
  // A move of 120 takes 3 steps of 40; a move of 0 still takes one, which setContentOffset()
  // ignores.
  int steps = std::max(1, static_cast<int>(std::ceil(distance / kDragStep)));
  // Stops early if a did-scroll callback ends the drag.
  for (int i = 1; i <= steps && dragging_; ++i) {
    double t = static_cast<double>(i) / steps;
    setContentOffset({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
}

void ScrollView::endDrag(Point velocity) {
  if (!dragging_) return;
  auto keep = shared_from_this();
  // Without paging the content rests where it was let go, or at the nearest limit when pulled past
  // it.
  Point rest = pagingEnabled_ ? pageFor(contentOffset(), dragStart_) : clamped(contentOffset());
  Point target = targetContentOffset(rest, velocity);
  notify([&](ScrollViewDelegate& d) { d.scrollViewWillEndDragging(*this, velocity, target); });
  dragging_ = false;
  // Insets may have changed during the drag (a refresh control that began refreshing).
  target = clamped(target);
  // Also true after a pull past the edge, so the way back counts as deceleration.
  bool decelerate = target != contentOffset();
  notify([&](ScrollViewDelegate& d) { d.scrollViewDidEndDragging(*this, decelerate); });
  if (!decelerate) return;
  decelerating_ = true;
  notify([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDecelerating(*this); });
  // One jump to the target, sent between the begin and end notices as a single did-scroll.
  setContentOffset(target);
  decelerating_ = false;
  notify([this](ScrollViewDelegate& d) { d.scrollViewDidEndDecelerating(*this); });
}

// ---- Empty state

void ScrollView::setEmptyDataSetSource(const std::shared_ptr<EmptyDataSetSource>& source) {
  ScreenChanges::mark();
  emptySource_ = source;
  // Clearing the source removes a shown empty view at once; a new source takes effect at the next
  // reloadEmptyDataSet().
  if (!source) reloadEmptyDataSet();
}

void ScrollView::setEmptyDataSetDelegate(const std::shared_ptr<EmptyDataSetDelegate>& delegate) {
  ScreenChanges::mark();
  emptyDelegate_ = delegate;
}

void ScrollView::reloadEmptyDataSet() {
  auto source = emptySource_.lock();
  auto delegate = emptyDelegate_.lock();
  // Needs a source and no items, and a delegate may still refuse.
  bool show = source && numberOfItemsForEmptyDataSet() == 0 &&
              (!delegate || delegate->emptyDataSetShouldDisplay(*this));
  if (!show) {
    if (!emptyView_) return;
    emptyView_->removeFromSuperview();
    emptyView_.reset();
    // Gives back the scroll switch as it was before the empty view appeared.
    if (scrollEnabledBeforeEmpty_) scrollEnabled_ = *scrollEnabledBeforeEmpty_;
    scrollEnabledBeforeEmpty_.reset();
    if (delegate) delegate->emptyDataSetDidDisappear(*this);
    return;
  }
  if (!emptyView_) emptyView_ = std::make_shared<EmptyDataSetView>();
  // Saved just at the first appearance; a reload while the empty view is up would otherwise save
  // the value set below.
  if (!scrollEnabledBeforeEmpty_) scrollEnabledBeforeEmpty_ = scrollEnabled_;
  // Scrolling over the empty view needs a delegate that allows it, and cannot turn on what was off
  // before.
  scrollEnabled_ =
      *scrollEnabledBeforeEmpty_ && delegate && delegate->emptyDataSetShouldAllowScroll(*this);
  emptyView_->fill(*this, *source);
  addSubview(emptyView_);
  emptyView_->place(*this);
  if (delegate) delegate->emptyDataSetDidAppear(*this);
}

bool ScrollView::isEmptyDataSetVisible() const {
  // Checks the superview too, since holding the view does not prove that it is still in place.
  return emptyView_ && emptyView_->superview().get() == this;
}

std::shared_ptr<EmptyDataSetView> ScrollView::emptyDataSetView() const {
  return isEmptyDataSetVisible() ? emptyView_ : nullptr;
}

// ---- Layout and description

void ScrollView::layoutSubviews() {
  EdgeInsets adjusted = adjustedContentInset();
  if (adjusted != lastAdjustedInset_) {
    // Content that has not been scrolled yet stays at its start as the bars change.
    Point oldStart{-lastAdjustedInset_.left, -lastAdjustedInset_.top};
    // Stored before the offset moves, so a layout caused by that move does not see the same change
    // again.
    lastAdjustedInset_ = adjusted;
    // When the top inset grows from 0 to 64, untouched content at 0 moves to -64 and stays clear
    // of the bar.
    if (!userMoved_ && contentOffset() == oldStart) setContentOffset(minimumContentOffset());
  }
  if (!dragging_ && !zooming_) {
    Point inside = clamped(contentOffset());
    // An offset that lies just before the start is left alone here.
    if (inside != contentOffset() && !isDecelerating()) {
      // Content that shrank below the offset: settle at its end.
      if (contentOffset().y > maximumContentOffset().y ||
          contentOffset().x > maximumContentOffset().x)
        setContentOffset(inside);
    }
  }
  layoutContent();
  auto addOns = addOns_;
  // Placed after the content, so add-ons can go by its finished layout.
  for (auto& weak : addOns) {
    if (auto addOn = weak.lock()) addOn->placeInScrollView(*this);
  }
  if (emptyView_ && emptyView_->superview().get() == this) {
    // Content laid out above may have added subviews on top of the empty view.
    if (subviews().back() != emptyView_) bringSubviewToFront(emptyView_);
    emptyView_->place(*this);
  }
}

void ScrollView::describe(std::vector<std::string>& facts) const {
  View::describe(facts);
  // Apart from the content size, a fact is listed when it differs from the default, so one that is
  // missing means the default holds.
  if (contentOffset() != Point{}) facts.push_back("offset=" + platform::describe(contentOffset()));
  facts.push_back("content=" + platform::describe(contentSize_));
  if (contentInset_ != EdgeInsets{}) facts.push_back("inset=" + platform::describe(contentInset_));
  if (pagingEnabled_) facts.push_back("paging");
  if (!scrollEnabled_) facts.push_back("scroll-off");
  if (zoomScale_ != 1) facts.push_back("zoom=" + formatNumber(zoomScale_));
}

}  // namespace platform
