#pragma once

#include "community/YQMessageBaseCell.h"

// The row of a like: a like icon between the sender's name and the time.
class YQMessageLikeCell : public YQMessageBaseCell {
 public:
  static std::string reuseIdentifier() { return "YQMessageLikeCell"; }

  YQMessageLikeCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<platform::ImageView>& likeView();

  void updateWithModel(const std::shared_ptr<YQMessageModel>& model) override;
  void updateConstraints() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::ImageView> likeView_;
};
