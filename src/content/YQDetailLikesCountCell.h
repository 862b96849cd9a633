/*
 * Couples a like button with a count label and a thin line. The record comes in through
 * updateWithModel and the tap goes out through the action; neither triggers the other, so the
 * owner has to refill the row to show a new count.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQContentDetailModel.h"

// The like button above "已有N人点赞". A tap blocks the button for 2 seconds.
class YQDetailLikesCountCell : public platform::TableViewCell {
 public:
  static constexpr double kBlockSeconds = 2;

  YQDetailLikesCountCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQDetailLikesCountCell"; }
  std::string className() const override { return reuseIdentifier(); }

  void updateWithModel(const std::shared_ptr<YQContentDetailModel>& model);
  // Writes into the slot the button already holds; with an empty function a tap only blocks the
  // button.
  void setDidLikeAction(std::function<void()> action) { *didLikeAction_ = std::move(action); }

  const std::shared_ptr<platform::Button>& praiseButton() const { return praiseButton_; }
  const std::shared_ptr<platform::Label>& praiseLabel() const { return praiseLabel_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }

  using TableViewCell::updateConstraints;
  void updateConstraints() override;

 private:
  // Shared with the button, which reads it at tap time.
  std::shared_ptr<std::function<void()>> didLikeAction_ = std::make_shared<std::function<void()>>();
  std::shared_ptr<platform::Button> praiseButton_;
  std::shared_ptr<platform::Label> praiseLabel_;
  std::shared_ptr<platform::View> lineView_;
};
