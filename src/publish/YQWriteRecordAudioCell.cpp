/*
 * Places the recording's player below the text entry and sizes it by the recording's length.
 * Setting the duration text parses it into seconds and requests a constraint update, which turns
 * the seconds into the player's right-hand gap.
 */
#include "publish/YQWriteRecordAudioCell.h"

#include <cstdlib>

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "player/YQWriteRecordAudioPlayView.h"

YQWriteRecordAudioCell::YQWriteRecordAudioCell()
    : YQWriteRecordTextEntryCell(148, true),
      audioPlayView_(YQWriteRecordAudioPlayView::initWithFrame({})) {
  audioPlayView_->setName("录音条");
  contentView()->addSubview(audioPlayView_);
}

void YQWriteRecordAudioCell::setAudioURL(const std::optional<std::filesystem::path>& url) {
  // Setting the same file again does not reload the player; an empty value clears its address.
  if (url == audioURL_) return;
  audioURL_ = url;
  audioPlayView_->setAudioUrl(url ? std::optional<std::string>("file://" + url->string())
                                  : std::nullopt);
}

void YQWriteRecordAudioCell::setMediaDuration(const std::string& text) {
  mediaDuration_ = text;
  const auto colon = text.find(':');
  // A text without a colon gives no length and leaves the player as it was.
  duration_ = colon == std::string::npos ? 0
                                         : std::atof(text.substr(0, colon).c_str()) * 60 +
                                               std::atof(text.substr(colon + 1).c_str());
  audioPlayView_->setDuration(text);
  contentView()->setNeedsDisplay();
  setNeedsUpdateConstraints();
}

double YQWriteRecordAudioCell::getDistanceWithDuration() const {
  const double base = platform::Display::main().size().width >= 375 ? 255 : 200;
  if (duration_ < 60) return base;
  if (duration_ >= 300) return 138;
  // Shrinks evenly from the base at 60 seconds to 138 at 300. On a screen 375 wide, 180 seconds
  // give 255 - 117 * 120 / 240 = 196.5.
  return base - (base - 138) * (duration_ - 60) / 240;
}

void YQWriteRecordAudioCell::updateConstraints() {
  auto content = contentView();
  auto strip = bottomPadingView();
  const double gap = getDistanceWithDuration();
  // Remade, not added to, because this runs again after each new duration and an old gap would
  // conflict.
  audioPlayView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(content).offset(12);
    make.top().equalTo(strip->bottomAnchor()).offset(12);
    make.bottom().lessThanOrEqualTo(content).offset(-12);
    make.height().equalTo(35);
    make.right().equalTo(content).offset(-gap);
  });
  YQWriteRecordTextEntryCell::updateConstraints();
}
