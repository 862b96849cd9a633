/*
 * Creates the controls in the constructor and ties them together in updateConstraints(), which
 * make() requests for a new strip. The time line hangs from the top edge, the play button hangs
 * from the slider, and the other four buttons take their height from the play button. Moving the
 * slider or the play button therefore moves what depends on it.
 */
#include "player/YQMusicPlayerControlView.h"

#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Slider.h"

using platform::Button;
using platform::Color;
using platform::ConstraintMaker;
using platform::Image;

namespace {

// Starts with five blanks instead of an empty text, so that the label has some width of its own
// before a time is written to it. The slider lies between two such labels.
std::shared_ptr<platform::Label> timeLabel() {
  auto label = std::make_shared<platform::Label>("     ");
  label->setFont(platform::Font::system(11));
  label->setTextColor(Color::white());
  label->setTextAlignment(platform::TextAlignment::Center);
  return label;
}

// With a second name the button changes its picture by its selected state alone, as loop and play
// do; without one no separate selected picture is set.
std::shared_ptr<Button> imageButton(const char* normal, const char* selected = nullptr) {
  auto button = Button::make();
  button->setImage(Image::named(normal));
  if (selected) button->setImage(Image::named(selected), platform::ControlStateSelected);
  return button;
}

}  // namespace

std::shared_ptr<YQMusicPlayerControlView> YQMusicPlayerControlView::make() {
  auto strip = std::make_shared<YQMusicPlayerControlView>();
  strip->setNeedsUpdateConstraints();
  return strip;
}

YQMusicPlayerControlView::YQMusicPlayerControlView() {
  setBackgroundColor(Color::clear());
  dateLabel_ = timeLabel();
  dateSlider_ = std::make_shared<platform::Slider>();
  dateSlider_->setMinimumTrackTintColor(Color::white());
  dateSlider_->setMaximumTrackTintColor(Color::white().withAlpha(0.4));
  dateSlider_->setThumbImage(Image::named("music-player-progress-track"));
  // Sets the lower end and the start value; the upper end is not set here, as it depends on the
  // length of the audio.
  dateSlider_->setMinimumValue(0);
  dateSlider_->setValue(0);
  dateSlider_->layer().setCornerRadius(2);
  dateSlider_->setClipsToBounds(true);
  durationLabel_ = timeLabel();
  loopButton_ = imageButton("music-player-loop-list", "music-player-loop-single");
  forwardButton_ = imageButton("music-player-step-forward");
  playButton_ = imageButton("music-player-play", "music-player-pause");
  backwardButton_ = imageButton("music-player-step-backward");
  listButton_ = imageButton("music-player-menu-list");
  // The names follow what a button does, not what its member is called: forwardButton_ is
  // "audio-previous" and backwardButton_ is "audio-next".
  for (const auto& [view, name] : std::vector<std::pair<std::shared_ptr<View>, const char*>>{
           {dateSlider_, "audio-slider"},
           {playButton_, "audio-play"},
           {loopButton_, "audio-loop"},
           {forwardButton_, "audio-previous"},
           {backwardButton_, "audio-next"},
           {listButton_, "audio-list"}}) {
    view->setName(name);
  }
  for (const auto& view : std::vector<std::shared_ptr<View>>{
           dateLabel_, dateSlider_, durationLabel_, loopButton_, forwardButton_, playButton_,
           backwardButton_, listButton_}) {
    addSubview(view);
  }
}

void YQMusicPlayerControlView::updateConstraints() {
  // The space on both sides of the play button comes from the main display's width, not from the
  // strip's own. On a display 375 wide it is (375 - 66 - 69) / 4 = 60.
  const double gap = (platform::Display::main().bounds().width() - 66 - 69) / 4;
  auto date = dateLabel_;
  auto slider = dateSlider_;
  auto play = playButton_;
  // No right edge or width is given here: the length label is pinned to the strip's right edge and
  // to the slider, so the slider takes what the two labels leave.
  dateSlider_->updateConstraints([date](ConstraintMaker& make) {
    make.top().equalTo(0);
    make.left().equalTo(date->rightAnchor()).offset(kMargin);
  });
  dateLabel_->updateConstraints([slider](ConstraintMaker& make) {
    make.left().equalTo(kMargin);
    make.centerY().equalTo(slider->centerYAnchor());
  });
  durationLabel_->updateConstraints([slider](ConstraintMaker& make) {
    make.left().equalTo(slider->rightAnchor()).offset(kMargin);
    make.right().equalTo(-kMargin);
    make.centerY().equalTo(slider->centerYAnchor());
  });
  // Tied to the slider above and to the strip's bottom edge, which closes the vertical chain: the
  // strip's height follows as slider + 42 + button + 42.
  playButton_->updateConstraints([slider](ConstraintMaker& make) {
    make.top().equalTo(slider->bottomAnchor()).offset(kButtonGap);
    make.bottom().equalTo(-kButtonGap);
    make.centerX().equalTo(0);
  });
  // Despite its name this button stands to the left of play, where "previous" belongs;
  // backwardButton_ mirrors it on the right.
  forwardButton_->updateConstraints([play, gap](ConstraintMaker& make) {
    make.right().equalTo(play->leftAnchor()).offset(-gap);
    make.centerY().equalTo(play->centerYAnchor());
  });
  backwardButton_->updateConstraints([play, gap](ConstraintMaker& make) {
    make.left().equalTo(play->rightAnchor()).offset(gap);
    make.centerY().equalTo(play->centerYAnchor());
  });
  loopButton_->updateConstraints([play](ConstraintMaker& make) {
    make.left().equalTo(kMargin);
    make.centerY().equalTo(play->centerYAnchor());
  });
  listButton_->updateConstraints([play](ConstraintMaker& make) {
    make.right().equalTo(-kMargin);
    make.centerY().equalTo(play->centerYAnchor());
  });
}
