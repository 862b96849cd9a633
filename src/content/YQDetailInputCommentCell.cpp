/*
 * Builds a fixed prompt: a bordered box with an icon and a label centred in it as one group. The
 * group has no width of its own; the icon is pinned to its left edge and the label to its right,
 * so it closes around the two. The look is set once in the constructor, and no method takes a
 * record.
 */
#include "content/YQDetailInputCommentCell.h"

#include "content/YQDetailRowKit.h"
#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"

YQDetailInputCommentCell::YQDetailInputCommentCell(platform::TableViewCellStyle style,
                                                   std::string identifier)
    : TableViewCell(style, std::move(identifier)),
      inputView_(std::make_shared<platform::View>()),
      containerView_(std::make_shared<platform::View>()),
      commentView_(std::make_shared<platform::ImageView>(platform::Image::named("detail-comment"))),
      label_(YQDetailRowKit::label(13, 0x666666)) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  contentView()->setBackgroundColor(yq_backgroundColor());
  inputView_->setBackgroundColor(platform::Color::white());
  inputView_->layer().setCornerRadius(4);
  inputView_->layer().setBorderWidth(1);
  inputView_->layer().setBorderColor(YQDetailRowKit::hex(0xD4D4D4));
  inputView_->setClipsToBounds(true);
  containerView_->setBackgroundColor(platform::Color::clear());
  label_->setText("发表评论");
  // The nesting matters to the layout: a plain number in updateConstraints is measured from the
  // parent, so the icon's left 0 is the group's edge, not the row's.
  contentView()->addSubview(inputView_);
  inputView_->addSubview(containerView_);
  containerView_->addSubview(commentView_);
  containerView_->addSubview(label_);
}

void YQDetailInputCommentCell::updateConstraints() {
  inputView_->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(10);
    make.left().equalTo(15);
    make.right().equalTo(-15);
    // The box has a fixed height and nothing ties it to the row's bottom, so these constraints do
    // not set the row's height.
    make.height().equalTo(30);
  });
  containerView_->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.bottom().equalTo(0);
    make.centerX().equalTo(0);
  });
  commentView_->updateConstraints([](platform::ConstraintMaker& make) {
    make.left().equalTo(0);
    make.centerY().equalTo(0);
  });
  auto icon = commentView_;
  label_->updateConstraints([icon](platform::ConstraintMaker& make) {
    make.left().equalTo(icon->rightAnchor()).offset(7);
    make.right().equalTo(0);
    make.centerY().equalTo(0);
  });
}
