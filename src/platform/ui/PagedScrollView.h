#pragma once

#include <memory>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/ScrollView.h"

namespace platform {

// Pages of equal size side by side, `pageGap` apart, one page a swipe: the scroll view reaches
// half a gap past each side of the area it shows, so each page fills that area at rest and a
// swipe shows the gap between two pages (photo viewers and browsers).
class PagedScrollView : public ScrollView {
 public:
  static constexpr double kDefaultPageGap = 20;

  PagedScrollView();

  double pageGap() const { return pageGap_; }
  void setPageGap(double gap) {
    pageGap_ = gap;
    ScreenChanges::mark();
  }
  // Covers `area` (the superview's coordinates), widened by the gap.
  void placeOver(const Rect& area);
  // Lays the pages out, each as large as the area, and sizes the content to them.
  void setPages(const std::vector<ViewPtr>& pages);
  const std::vector<ViewPtr>& pages() const { return pages_; }
  // The page under the middle of the visible area (-1 without pages).
  long currentPage() const;
  // Out-of-range pages are clamped.
  void scrollToPage(long page, bool animated = false);

 private:
  double pageGap_ = kDefaultPageGap;
  std::vector<ViewPtr> pages_;
};

using PagedScrollViewPtr = std::shared_ptr<PagedScrollView>;

}  // namespace platform
