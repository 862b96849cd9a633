/*
 * Lays pages out in slots one frame width wide, with half a gap on each side of a page. Call
 * placeOver() before setPages(), which takes the slot size from the frame; a later change of frame
 * or gap needs setPages() again.
 */
#include "platform/ui/PagedScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/ScreenChanges.h"

namespace platform {

PagedScrollView::PagedScrollView() {
  setPagingEnabled(true);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
}

void PagedScrollView::placeOver(const Rect& area) {
  // With a gap of 20, an area 320 wide at x 0 gives a frame at x -10, 340 wide.
  setFrame(Rect{area.minX() - pageGap_ / 2, area.minY(), area.width() + pageGap_, area.height()}
               .integral());
}

void PagedScrollView::setPages(const std::vector<ViewPtr>& pages) {
  ScreenChanges::mark();
  for (auto& page : pages_) {
    if (page->superview().get() == this) page->removeFromSuperview();
  }
  pages_ = pages;
  double pageWidth = frame().width();
  double pageHeight = frame().height();
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    // In that 340 frame, page 1 starts at 340 + 10 = 350 and is 320 wide.
    pages_[i]->setFrame(
        Rect{static_cast<double>(i) * pageWidth + pageGap_ / 2, 0, pageWidth - pageGap_, pageHeight}
            .integral());
    addSubview(pages_[i]);
  }
  setContentSize({pageWidth * static_cast<double>(pages_.size()), pageHeight});
}

long PagedScrollView::currentPage() const {
  if (pages_.empty()) return -1;
  Rect visible = bounds();
  if (visible.width() <= 0) return 0;
  // At width 340, a middle of 339 is page 0 and 340 is page 1.
  long page = static_cast<long>(std::floor(visible.midX() / visible.width()));
  return std::clamp(page, 0L, static_cast<long>(pages_.size()) - 1);
}

void PagedScrollView::scrollToPage(long page, bool animated) {
  if (pages_.empty()) return;
  page = std::clamp(page, 0L, static_cast<long>(pages_.size()) - 1);
  setContentOffset({static_cast<double>(page) * frame().width(), 0}, animated);
}

}  // namespace platform
