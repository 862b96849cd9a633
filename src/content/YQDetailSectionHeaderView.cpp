/*
 * Draws a section's title in a white bar, with one label whose text follows the stored title.
 */
#include "content/YQDetailSectionHeaderView.h"

#include "content/YQDetailRowKit.h"
#include "platform/ui/ConstraintMaker.h"

YQDetailSectionHeaderView::YQDetailSectionHeaderView(const platform::Rect& frame)
    : View(frame), titleLabel_(YQDetailRowKit::label(12, 0x666666)) {
  setBackgroundColor(platform::Color::white());
  addSubview(titleLabel_);
}

void YQDetailSectionHeaderView::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  // No title shows as empty text, while title() still reports nullopt.
  titleLabel_->setText(title_.value_or(""));
  setNeedsDisplay();
}

void YQDetailSectionHeaderView::updateConstraints() {
  // Without a top constraint, the label's height comes from its text.
  titleLabel_->updateConstraints([](platform::ConstraintMaker& make) {
    make.left().equalTo(10);
    make.right().equalTo(-15);
    make.bottom().equalTo(-2);
  });
}
