#pragma once

#include "community/YQColumnistArticleBaseCell.h"

// The columnist article row of every article but audio: its cover under the name, darkened
// with a video or audio badge for media contents.
class YQColumnistArticleCell : public YQColumnistArticleBaseCell {
 public:
  static constexpr double kCoverHeight = 186;
  static std::string reuseIdentifier() { return "YQColumnistArticleCell"; }

  YQColumnistArticleCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<platform::ImageView>& coverView();
  const std::shared_ptr<platform::View>& coverMaskView();
  const std::shared_ptr<platform::ImageView>& mediaTypeView();

  void updateWithModel(const std::shared_ptr<YQContentModel>& model) override;
  void prepareForReuse() override;

 protected:
  void layoutMedia(const std::shared_ptr<platform::View>& name) override;

 private:
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::ImageView> mediaTypeView_;
};
