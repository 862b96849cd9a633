/*
 * Shows one text in a wrapping label. setContent stores the text, rebuilds the styled string and
 * asks for layout at once; layoutSubviews gives the label the width at which it wraps.
 */
#include "content/YQDetailContentCell.h"

#include "content/YQDetailRowKit.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"

YQDetailContentCell::YQDetailContentCell(platform::TableViewCellStyle style, std::string identifier)
    : TableViewCell(style, std::move(identifier)),
      descLabel_(std::make_shared<platform::LinkLabel>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  descLabel_->setFont(platform::Font::system(15));
  descLabel_->setTextColor(YQDetailRowKit::hex(0x333333));
  descLabel_->setNumberOfLines(0);
  descLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  contentView()->addSubview(descLabel_);
}

void YQDetailContentCell::setContent(std::optional<std::string> content) {
  // content_ keeps the difference between nothing and an empty text, though both look alike on
  // screen.
  content_ = std::move(content);
  // Shown as plain text: nothing in a content turns into a link or markup.
  descLabel_->setAttributedText(platform::AttributedString(
      content_.value_or(""),
      YQDetailRowKit::paragraph(15, 0x333333, 5, platform::LineBreakMode::TruncateTail)));
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQDetailContentCell::updateConstraints() {
  descLabel_->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(10);
    make.left().equalTo(10);
    make.right().equalTo(-10);
    // The label may end above this margin, so a row taller than its text is allowed.
    make.bottom().lessThanOrEqualTo(-10);
  });
}

void YQDetailContentCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  descLabel_->setAttributedText(std::nullopt);
  descLabel_->setText("");
}

void YQDetailContentCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // The 20 is the label's left and right margins of 10 each; a 320-point screen gives 300.
  descLabel_->setPreferredMaxLayoutWidth(YQDetailRowKit::screenWidth() - 20);
}
