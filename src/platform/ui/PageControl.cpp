/*
 * Keeps the count and current page of a dot row in step: both setters clamp, so the current page
 * stays a valid index, or 0 without pages.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/base/ScreenChanges.h"

namespace platform {

void PageControl::setNumberOfPages(int pages) {
  ScreenChanges::mark();
  pages_ = std::max(0, pages);
  current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
  invalidateIntrinsicContentSize();
}

void PageControl::setCurrentPage(int page) {
  ScreenChanges::mark();
  current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
}

bool PageControl::showsDots() const { return !isHidden() && !(hidesForSinglePage_ && pages_ <= 1); }

Size PageControl::sizeForNumberOfPages(int pages) const {
  // Each page takes 16, less the gap after the last: 3 pages give 48 - 9 = 39.
  return {pages > 0 ? pages * 16.0 - 9 : 0, 37};
}

void PageControl::describe(std::vector<std::string>& facts) const {
  facts.push_back("page " + std::to_string(current_ + 1) + "/" + std::to_string(pages_));
  if (!showsDots()) facts.push_back("no dots");
  Control::describe(facts);
}

}  // namespace platform
