/*
 * Holds what a row of page dots shows: page count, current page, tints and the single-page rule.
 * Each setter marks a screen change, and the two that set numbers also clamp them.
 */
#pragma once

#include <optional>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Control.h"

namespace platform {

// The row of page dots.
class PageControl : public Control {
 public:
  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int pages);
  int currentPage() const { return current_; }
  void setCurrentPage(int page);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    ScreenChanges::mark();
  }
  const std::optional<Color>& pageIndicatorTintColor() const { return tint_; }
  void setPageIndicatorTintColor(std::optional<Color> color) {
    tint_ = color;
    ScreenChanges::mark();
  }
  const std::optional<Color>& currentPageIndicatorTintColor() const { return currentTint_; }
  void setCurrentPageIndicatorTintColor(std::optional<Color> color) {
    currentTint_ = color;
    ScreenChanges::mark();
  }
  // Shown: not hidden, and more than one page when hidesForSinglePage.
  bool showsDots() const;

  // 7-point dots 9 points apart, 37 high.
  Size sizeForNumberOfPages(int pages) const;
  // Follows the count alone: a single page whose dots are hidden by hidesForSinglePage_ still asks
  // for 7 by 37.
  Size intrinsicContentSize() const override { return sizeForNumberOfPages(pages_); }
  void describe(std::vector<std::string>& facts) const override;

 private:
  int pages_ = 0;
  // Counts from 0, while describe() adds one: index 0 of 3 reads "page 1/3".
  int current_ = 0;
  bool hidesForSinglePage_ = false;
  std::optional<Color> tint_;
  std::optional<Color> currentTint_;
};

}  // namespace platform
