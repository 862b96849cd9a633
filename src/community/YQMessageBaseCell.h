#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQMessageModel.h"

// The shared parts of a message row: the sender's round avatar, name and time, and at the
// right a 60-point square standing for the content: its cover, a video or audio badge over a
// darkened cover, or a text record's text on a light grey square.
class YQMessageBaseCell : public platform::TableViewCell {
 public:
  static constexpr double kCoverSide = 60;
  static constexpr double kAvatarSide = 40;
  // The video and audio badges' side.
  static constexpr double kBadgeSide = 24;

  YQMessageBaseCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<platform::ImageView>& avatarView();
  const std::shared_ptr<platform::Label>& nameLabel();
  const std::shared_ptr<platform::Label>& dateLabel();
  const std::shared_ptr<platform::ImageView>& coverView();
  const std::shared_ptr<platform::View>& coverMaskView();
  const std::shared_ptr<platform::ImageView>& mediaTypeView();
  const std::shared_ptr<platform::Label>& coverLabel();

  // Fills the row; a missing record leaves it as it is.
  virtual void updateWithModel(const std::shared_ptr<YQMessageModel>& /*model*/) {}
  void prepareForReuse() override;

 protected:
  // Sender, time and the square.
  void fillShared(const YQMessageModel& model);
  // The constraints of the shared views; `middle` is the view between name and time.
  void layoutShared(const std::shared_ptr<platform::View>& middle);

 private:
  std::shared_ptr<platform::ImageView> avatarView_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::ImageView> mediaTypeView_;
  std::shared_ptr<platform::Label> coverLabel_;
};
