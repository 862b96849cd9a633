#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/View.h"

namespace platform {

class ScrollView;
class PanGestureRecognizer;
class EmptyDataSetView;
class EmptyDataSetSource;
class EmptyDataSetDelegate;

// What a scroll view tells its delegate. Every call has the platform's default.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  // `targetContentOffset` is where the scroll will come to rest; the delegate may move it.
  virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/,
                                         Point& /*targetContentOffset*/) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
  virtual ViewPtr viewForZoomingInScrollView(ScrollView&) { return nullptr; }
  virtual void scrollViewWillBeginZooming(ScrollView&, const ViewPtr& /*view*/) {}
  virtual void scrollViewDidZoom(ScrollView&) {}
  virtual void scrollViewDidEndZooming(ScrollView&, const ViewPtr& /*view*/, double /*scale*/) {}
};

// Something placed in a scroll view that follows its scrolling and layout (refresh control,
// load-more footer). It hears every delegate call after the delegate.
class ScrollViewAddOn : public ScrollViewDelegate {
 public:
  // Places itself after the scroll view's content is laid out.
  virtual void placeInScrollView(ScrollView&) = 0;

 protected:
  // Call from the add-on view's didMoveToSuperview: leaves the scroll view it was in (telling
  // willLeave) and joins the one it is in now (telling didJoin).
  void followSuperview(View& self);
  virtual void didJoin(ScrollView&) {}
  virtual void willLeave(ScrollView&) {}
  std::shared_ptr<ScrollView> joinedScrollView() const { return joined_.lock(); }

 private:
  std::weak_ptr<ScrollView> joined_;
};

enum class ContentInsetAdjustment { Automatic, Never };

// Where a row or item ends up when a list scrolls to it (None: the least move that shows it).
enum class ScrollPosition { None, Top, Middle, Bottom, Left, CenteredHorizontally, Right };

// A view whose bounds origin is the content offset: its subviews are content, placed in content
// coordinates. A drag (the driver's pan or scroll, or drag() in code) moves the offset as a
// finger does and ends where the finger lifts: paging, bouncing back inside the limits and the
// delegate's target offset then settle it at once. A person's drag that the view cannot
// follow (scrolling off, or no room to scroll the way the finger mostly moves) goes on to the
// scroll view it lies in. Zooming scales the delegate's view for zooming. The offset stays
// within its limits except during a drag of a bouncing view.
class ScrollView : public View {
 public:
  // Scroll animations (setContentOffset animated) complete after this long on the clock.
  static constexpr double kScrollAnimationDuration = 0.3;

  ScrollView();
  explicit ScrollView(const Rect& frame) : ScrollView() { setFrame(frame); }

  // ---- Content
  Size contentSize() const { return contentSize_; }
  // Content pinned by equalities to both ends of this view (left and right, or top and bottom)
  // refers to the content area, and the layout gives the content size (a size set by hand
  // holds where the constraints leave it open). Lists size their content themselves.
  virtual bool sizesContentFromConstraints() const { return true; }
  void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset);
  // Animated: the offset is set at once, did-scroll is sent, and the completion (then the
  // delegate's did-end-scrolling-animation) follows after kScrollAnimationDuration.
  void setContentOffset(Point offset, bool animated, std::function<void()> completion = nullptr);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& insets);
  // The content inset plus, with automatic adjustment, the parts of the bars of the screen the
  // view is in that cover it (status and navigation bar above, tab bar below).
  EdgeInsets adjustedContentInset() const;
  ContentInsetAdjustment contentInsetAdjustmentBehavior() const { return adjustment_; }
  void setContentInsetAdjustmentBehavior(ContentInsetAdjustment behavior);
  EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(const EdgeInsets& insets) {
    indicatorInsets_ = insets;
    ScreenChanges::mark();
  }
  // The offsets at the start and the end of the content (with the adjusted insets).
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;
  // The offset (within the limits) that shows `rect` of the content at `position`.
  Point offsetShowing(const Rect& rect, ScrollPosition position) const;
  void scrollRectToVisible(const Rect& rect, bool animated);

  // ---- Behaviour
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    ScreenChanges::mark();
  }
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool enabled) {
    pagingEnabled_ = enabled;
    ScreenChanges::mark();
  }
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) {
    bounces_ = bounces;
    ScreenChanges::mark();
  }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool bounces) {
    alwaysBounceVertical_ = bounces;
    ScreenChanges::mark();
  }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool bounces) {
    alwaysBounceHorizontal_ = bounces;
    ScreenChanges::mark();
  }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool shows) {
    showsVertical_ = shows;
    ScreenChanges::mark();
  }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool shows) {
    showsHorizontal_ = shows;
    ScreenChanges::mark();
  }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool scrolls) {
    scrollsToTop_ = scrolls;
    ScreenChanges::mark();
  }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  bool isZooming() const { return zooming_; }
  const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

  // ---- Zoom
  double minimumZoomScale() const { return minimumZoom_; }
  void setMinimumZoomScale(double scale) {
    minimumZoom_ = scale;
    ScreenChanges::mark();
  }
  double maximumZoomScale() const { return maximumZoom_; }
  void setMaximumZoomScale(double scale) {
    maximumZoom_ = scale;
    ScreenChanges::mark();
  }
  double zoomScale() const { return zoomScale_; }
  // Scales the view for zooming (clamped between the minimum and the maximum); the content size
  // becomes that view's scaled frame size. Nothing without a view for zooming.
  void setZoomScale(double scale, bool animated = false);

  void setDelegate(const std::shared_ptr<ScrollViewDelegate>& delegate) {
    delegate_ = delegate;
    ScreenChanges::mark();
  }
  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return delegate_.lock(); }
  // Add-ons are held weakly.
  void addAddOn(const std::shared_ptr<ScrollViewAddOn>& addOn);
  void removeAddOn(const ScrollViewAddOn* addOn);

  // ---- A person's gestures (the pan recogniser and the driver use these)
  // A drag whose finger moves by `translation` (content moves with it, so a finger moving up,
  // negative y, scrolls down). False when scrolling is off.
  bool drag(Point translation, Point velocity = {});
  // A pinch that multiplies the zoom scale by `factor`; false when there is nothing to zoom.
  bool pinch(double factor);

  // ---- Empty-state placeholder (tables and collections show it while they have no rows)
  void setEmptyDataSetSource(const std::shared_ptr<EmptyDataSetSource>& source);
  void setEmptyDataSetDelegate(const std::shared_ptr<EmptyDataSetDelegate>& delegate);
  std::shared_ptr<EmptyDataSetSource> emptyDataSetSource() const { return emptySource_.lock(); }
  std::shared_ptr<EmptyDataSetDelegate> emptyDataSetDelegate() const {
    return emptyDelegate_.lock();
  }
  // Shows the placeholder when there is a source and the list has no rows, else removes it.
  void reloadEmptyDataSet();
  bool isEmptyDataSetVisible() const;
  // The placeholder while shown.
  std::shared_ptr<EmptyDataSetView> emptyDataSetView() const;
  // Rows of the list for the placeholder; -1 for plain scroll views (never empty).
  virtual long numberOfItemsForEmptyDataSet() const { return -1; }

  // Settles the offset, lays out the content (layoutContent), then places the add-ons and the
  // empty-state placeholder above it.
  void layoutSubviews() override;
  void describe(std::vector<std::string>& facts) const override;

 protected:
  virtual void layoutContent() {}
  // Where a drag ending at `proposed` comes to rest (collection layouts snap here).
  virtual Point targetContentOffset(Point proposed, Point velocity);
  // Every change of the offset, before the delegate hears of it.
  virtual void contentOffsetDidChange() {}
  // Calls `call` on the delegate, then on each observer.
  void notify(const std::function<void(ScrollViewDelegate&)>& call);

 private:
  void panned();
  void beginDrag();
  void moveDrag(Point translation);
  void endDrag(Point velocity);
  Point clamped(Point offset) const;
  Point rubberBanded(Point offset) const;
  Point pageFor(Point offset, Point from) const;
  bool canScrollVertically() const;
  // Whether a drag by `translation` moves this view (else it is left to the view behind).
  bool canFollowDrag(Point translation) const;
  bool canScrollHorizontally() const;

  Size contentSize_;
  EdgeInsets contentInset_;
  EdgeInsets indicatorInsets_;
  ContentInsetAdjustment adjustment_ = ContentInsetAdjustment::Automatic;
  EdgeInsets lastAdjustedInset_;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  bool scrollsToTop_ = true;
  bool dragging_ = false;
  bool decelerating_ = false;
  bool zooming_ = false;
  bool userMoved_ = false;
  Point dragStart_;
  double minimumZoom_ = 1;
  double maximumZoom_ = 1;
  double zoomScale_ = 1;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::weak_ptr<ScrollViewDelegate> delegate_;
  std::vector<std::weak_ptr<ScrollViewAddOn>> addOns_;
  std::weak_ptr<EmptyDataSetSource> emptySource_;
  std::weak_ptr<EmptyDataSetDelegate> emptyDelegate_;
  std::shared_ptr<EmptyDataSetView> emptyView_;
  std::optional<bool> scrollEnabledBeforeEmpty_;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace platform
