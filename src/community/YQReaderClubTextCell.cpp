/*
 * Lays out a row from the shared base parts alone: the null media view given to addViews and
 * layoutSkeleton stands for no media, and filling the row ends in a relayout.
 */
#include "community/YQReaderClubTextCell.h"

YQReaderClubTextCell::YQReaderClubTextCell(platform::TableViewCellStyle style,
                                           std::string reuseIdentifier)
    : YQReaderClubBaseCell(style, std::move(reuseIdentifier)) {
  addViews(nullptr);
}

// The 9 points under the description stay without toggle text.
const YQReaderClubBaseCell::Gaps& YQReaderClubTextCell::gaps() {
  static const Gaps gaps{};
  return gaps;
}

void YQReaderClubTextCell::updateWithModel(const std::shared_ptr<YQContentModel>& model) {
  fillShared(model, true);
  relayout();
}

void YQReaderClubTextCell::updateConstraints() {
  layoutSkeleton(gaps(), nullptr);
  YQReaderClubBaseCell::updateConstraints();
}
