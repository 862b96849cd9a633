#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQCommentModel.h"

// One comment: avatar, the name line (author, and "回复" with the replied-to user for a
// reply), the date as the service sent it, and the text. Everything is plain label text.
class YQDetailCommentCell : public platform::TableViewCell {
 public:
  YQDetailCommentCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQDetailCommentCell"; }
  std::string className() const override { return reuseIdentifier(); }

  void updateWithModel(const std::shared_ptr<YQCommentModel>& comment);
  void prepareForReuse() override;

  const std::shared_ptr<platform::ImageView>& avatarView() const { return avatarView_; }
  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<platform::Label>& detailLabel() const { return detailLabel_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }

  using TableViewCell::updateConstraints;
  void updateConstraints() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::ImageView> avatarView_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::Label> detailLabel_;
  std::shared_ptr<platform::View> lineView_;
};
