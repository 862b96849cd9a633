#pragma once

#include "community/YQReaderClubBaseCell.h"
#include "platform/ui/ImageView.h"

// The reading-circle row of an article: its cover at the size its address gives (a thin strip
// without a cover); an empty summary still takes one blank line.
class YQReaderClubArticleCell : public YQReaderClubBaseCell {
 public:
  static constexpr double kEmptyCoverHeight = 0.5;
  static std::string reuseIdentifier() { return "YQReaderClubArticleCell"; }
  static const Gaps& gaps();

  YQReaderClubArticleCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<platform::ImageView>& coverView();
  platform::Size imageSize() const { return imageSize_; }
  platform::Size sizeForCover() const;

  void updateWithModel(const std::shared_ptr<YQContentModel>& model) override;
  void updateConstraints() override;
  void prepareForReuse() override;
  std::string className() const override { return "YQReaderClubArticleCell"; }

 private:
  std::shared_ptr<platform::ImageView> coverView_;
  platform::Size imageSize_;
};
