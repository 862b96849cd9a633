/*
 * Shows one lyric in a label that fills the cell, and updates it only when the text changes.
 */
#include "player/YQMusicPlayerLrcCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

YQMusicPlayerLrcCell::YQMusicPlayerLrcCell() {
  lrcLabel_ = std::make_shared<platform::Label>("");
  lrcLabel_->setFont(platform::Font::system(15));
  lrcLabel_->setTextColor(platform::Color::white());
  // Zero means no limit on the number of lines, so long words wrap instead of being cut.
  lrcLabel_->setNumberOfLines(0);
  lrcLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
  lrcLabel_->setTextAlignment(platform::TextAlignment::Center);
  contentView()->addSubview(lrcLabel_);
  lrcLabel_->makeConstraints([](platform::ConstraintMaker& make) { make.edges().equalTo(0); });
}

// An absent text is shown as an empty one but remembered as absent.
void YQMusicPlayerLrcCell::setLrcString(const std::optional<std::string>& text) {
  if (text == lrcString_) return;
  lrcString_ = text;
  lrcLabel_->setText(text.value_or(""));
  // The row is measured right after; its constraints must follow the new text.
  setNeedsUpdateConstraints();
}
