#pragma once

#include "community/YQMessageBaseCell.h"

// The row of a comment: the comment's whole text between the sender's name and the time; the
// row grows with it.
class YQMessageMediaCell : public YQMessageBaseCell {
 public:
  static std::string reuseIdentifier() { return "YQMessageMediaCell"; }

  YQMessageMediaCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<platform::Label>& contentLabel();

  void updateWithModel(const std::shared_ptr<YQMessageModel>& model) override;
  void updateConstraints() override;
  void layoutSubviews() override;
  void prepareForReuse() override;

 private:
  std::shared_ptr<platform::Label> contentLabel_;
};
