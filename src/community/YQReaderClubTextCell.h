#pragma once

#include "community/YQReaderClubBaseCell.h"

// The reading-circle row of a post without media: author, title, description with its toggle
// (expanded text wraps at any character) and counts.
class YQReaderClubTextCell : public YQReaderClubBaseCell {
 public:
  static std::string reuseIdentifier() { return "YQReaderClubTextCell"; }
  static const Gaps& gaps();

  YQReaderClubTextCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  void updateWithModel(const std::shared_ptr<YQContentModel>& model) override;
  void updateConstraints() override;
  std::string className() const override { return "YQReaderClubTextCell"; }
};
