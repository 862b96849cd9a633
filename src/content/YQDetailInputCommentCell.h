/*
 * Four views nest here as box, group, then icon and label. The row holds no record, action or
 * flag; the accessors hand out the views.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The fixed "发表评论" prompt over the comments; the screen opens the input bar on its tap.
class YQDetailInputCommentCell : public platform::TableViewCell {
 public:
  YQDetailInputCommentCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQDetailInputCommentCell"; }
  std::string className() const override { return reuseIdentifier(); }

  // Gives out inputView_ under another name; this is the bordered box, which holds
  // containerView().
  const std::shared_ptr<platform::View>& inputBox() const { return inputView_; }
  const std::shared_ptr<platform::View>& containerView() const { return containerView_; }
  const std::shared_ptr<platform::ImageView>& commentView() const { return commentView_; }
  const std::shared_ptr<platform::Label>& label() const { return label_; }

  using TableViewCell::updateConstraints;
  void updateConstraints() override;

 private:
  std::shared_ptr<platform::View> inputView_;
  // Holds the icon and the label so that they can be centred together.
  std::shared_ptr<platform::View> containerView_;
  std::shared_ptr<platform::ImageView> commentView_;
  std::shared_ptr<platform::Label> label_;
};
