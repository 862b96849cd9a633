/*
 * Fills the reading-circle row of a recording and sets the length of its audio bar. The duration
 * text becomes a right inset, kept in the cell until updateConstraints applies it, so it is worked
 * out before relayout. The bar's left edge comes from the shared skeleton; a smaller inset
 * therefore means a longer bar.
 */
#include "community/YQReaderClubAudioCell.h"

#include "platform/base/Text.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"

namespace {
constexpr double kNoDurationInset = 180;
constexpr double kLongestInset = 138;
constexpr double kShortSeconds = 60;
constexpr double kLongSeconds = 300;
constexpr double kInsetOffset = 50;

// The leading number of a text, as the phone reads it (0 when there is none).
float leadingNumber(const std::string& text) {
  try {
    // Text after the number is ignored; text without a number, or with one too large for a float,
    // throws and ends as 0.
    return std::stof(text);
  } catch (...) {
    return 0;
  }
}
}  // namespace

YQReaderClubAudioCell::YQReaderClubAudioCell(platform::TableViewCellStyle style,
                                             std::string reuseIdentifier)
    : YQReaderClubBaseCell(style, std::move(reuseIdentifier)) {
  addViews(playView());
}

const YQReaderClubBaseCell::Gaps& YQReaderClubAudioCell::gaps() {
  static const Gaps gaps{.titleGap = 7.5, .toggleGapWithoutText = 0};
  return gaps;
}

const std::shared_ptr<YQWriteRecordAudioPlayView>& YQReaderClubAudioCell::playView() {
  if (!playView_) playView_ = YQWriteRecordAudioPlayView::initWithFrame({});
  return playView_;
}

// Between one and five minutes the inset shrinks evenly. On a screen 375 wide "3:00" is 180
// seconds: 255 - 120 * 117 / 240 = 196.5, less 50 gives 146.5. The slope ends exactly at 138, so
// there is no jump at five minutes. The value for a text without ":" is returned as it is, without
// the 50 taken off.
double YQReaderClubAudioCell::getDistanceWithDuration(const std::optional<std::string>& duration) {
  const auto parts = platform::Text::split(duration.value_or(""), ':');
  if (parts.size() < 2) return kNoDurationInset;
  const double seconds = leadingNumber(parts[0]) * 60.0f + leadingNumber(parts[1]);
  const double base = platform::Display::main().size().width < 375 ? 200 : 255;
  double inset = base;
  if (seconds >= kLongSeconds) {
    inset = kLongestInset;
  } else if (seconds >= kShortSeconds) {
    inset = base + (seconds - kShortSeconds) * ((base - kLongestInset) / -240);
  }
  return inset - kInsetOffset;
}

void YQReaderClubAudioCell::updateWithModel(const std::shared_ptr<YQContentModel>& model) {
  if (!model) return;
  fillShared(model, false);
  playView()->setAudioUrl(model->radio_url);
  playView()->setDuration(model->radio_duration.value_or(""));
  audioDistance_ = getDistanceWithDuration(model->radio_duration);
  relayout();
}

void YQReaderClubAudioCell::updateConstraints() {
  layoutSkeleton(gaps(), playView());
  const double inset = audioDistance_;
  // On a card 375 wide the bar starts at 63, so it is 107 long under a minute (inset 205) and 224
  // from five minutes on (inset 88).
  playView()->updateConstraints([inset](platform::ConstraintMaker& make) {
    make.height().equalTo(kBarHeight);
    make.right().equalTo(-inset);
  });
  YQReaderClubBaseCell::updateConstraints();
}

void YQReaderClubAudioCell::prepareForReuse() {
  YQReaderClubBaseCell::prepareForReuse();
  playView()->prepareForReuse();
}
