#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQContentDetailModel.h"

// The book a content belongs to: its cover and name.
class YQDetailRelatedBookCell : public platform::TableViewCell {
 public:
  YQDetailRelatedBookCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQDetailRelatedBookCell"; }
  std::string className() const override { return reuseIdentifier(); }

  // Nothing changes for no record or a record without goods_id.
  void updateWithModel(const std::shared_ptr<YQContentDetailModel>& model);

  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }

  using TableViewCell::updateConstraints;
  void updateConstraints() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::Label> nameLabel_;
};
