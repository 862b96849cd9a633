/*
 * Wraps an audio play view in a table cell and passes address and duration on only when they
 * change. Configuring the cell again with the same values therefore does not reach the play view.
 */
#include "content/YQDetailAudioContentCell.h"

#include "platform/ui/ConstraintMaker.h"

YQDetailAudioContentCell::YQDetailAudioContentCell(platform::TableViewCellStyle style,
                                                   std::string identifier)
    : TableViewCell(style, std::move(identifier)) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  contentView()->addSubview(playView());
}

const std::shared_ptr<YQAudioPlayView>& YQDetailAudioContentCell::playView() {
  if (!playView_) playView_ = YQAudioPlayView::init();
  return playView_;
}

void YQDetailAudioContentCell::setAudioUrl(const std::optional<std::string>& url) {
  // The flag separates "never set" from "set to nothing": a first call with no address still
  // reaches the view, though it equals the initial value.
  if (hasAudioUrl_ && url == audioUrl_) return;
  hasAudioUrl_ = true;
  audioUrl_ = url;
  playView()->setAudioUrl(audioUrl_);
}

void YQDetailAudioContentCell::setDuration(const std::optional<std::string>& duration) {
  if (hasDuration_ && duration == duration_) return;
  hasDuration_ = true;
  duration_ = duration;
  playView()->setDuration(duration_);
}

void YQDetailAudioContentCell::updateConstraints() {
  playView()->updateConstraints([](platform::ConstraintMaker& make) {
    // A 50 point high strip, centred, with 10 points free on both sides; the right inset is
    // negative because it is measured from the right edge.
    make.centerY().equalTo(0);
    make.left().equalTo(10);
    make.right().equalTo(-10);
    make.height().equalTo(50);
  });
}
