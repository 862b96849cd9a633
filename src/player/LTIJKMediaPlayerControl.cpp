/*
 * Builds the overlay's views, lays them out and drives them with two timers on the main queue.
 * refreshMediaControl() polls the player, which is held weakly, and re-arms itself as long as the
 * bottom panel's alpha is not 0; the hide timer fades the panels out. The bottom panel's alpha
 * therefore decides both whether polling goes on and whether a tap shows or hides. The hide marks
 * are separate state: they keep a panel hidden in the window, and full screen overrides them.
 */
#include "player/LTIJKMediaPlayerControl.h"

#include <cmath>
#include <cstdio>

#include "foundation/YQTheme.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Numbers.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"

using platform::Button;
using platform::Color;
using platform::ConstraintMaker;
using platform::Font;
using platform::Image;
using platform::Label;
using platform::View;

namespace {

std::shared_ptr<Label> controlTimeLabel() {
  auto label = std::make_shared<Label>("--:--");
  label->setFont(Font::system(13));
  label->setTextColor(Color::white());
  return label;
}

std::shared_ptr<Button> imageButton(const char* image) {
  auto button = Button::make();
  button->setImage(Image::named(image));
  return button;
}

std::shared_ptr<View> panel() {
  auto view = std::make_shared<View>();
  view->setBackgroundColor(Color::black().withAlpha(0.4));
  return view;
}

}  // namespace

// setUp() takes weak references through shared_from_this(), which works only once a shared_ptr
// owns the object, so it cannot run in the constructor. A control made by the constructor alone
// has its views but no constraints, tap recognizer or timers.
std::shared_ptr<LTIJKMediaPlayerControl> LTIJKMediaPlayerControl::init() {
  auto control = std::make_shared<LTIJKMediaPlayerControl>();
  control->setUp();
  return control;
}

LTIJKMediaPlayerControl::LTIJKMediaPlayerControl() {
  topPanel_ = panel();
  bottomPanel_ = panel();
  backButton_ = imageButton("pl-video-player-back");
  closeButton_ = imageButton("pl-video-player-close");
  playButton_ = imageButton("pl-video-player-play");
  // Selected means playing and shows the pause image. updatePlayButtonState() keeps it so, and the
  // network video view reads it to choose between pause and play.
  playButton_->setImage(Image::named("pl-video-player-pause"), platform::ControlStateSelected);
  fullScrButton_ = imageButton("pl-video-player-fullscreen");
  slider_ = LTVideoProgressSlider::initWithFrame({}, 0);
  // Names a person (or the driver) finds them by: the controls themselves bring faded bars back.
  setName("network-video-controls");
  for (const auto& [view, name] : std::vector<std::pair<std::shared_ptr<View>, const char*>>{
           {slider_, "network-video-slider"},
           {playButton_, "network-video-play"},
           {fullScrButton_, "network-video-full-screen"},
           {backButton_, "network-video-back"},
           {closeButton_, "network-video-close"}}) {
    view->setName(name);
  }
  slider_->setLineColor(Color::gray());
  slider_->setSlidedLineColor(yq_themeColor());
  slider_->setProgressLineColor(Color::white());
  slider_->setThumbTintColor(Color::white());
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::system(17));
  titleLabel_->setTextColor(Color::white());
  titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  currentTimeLabel_ = controlTimeLabel();
  totalLabel_ = controlTimeLabel();
  loadingView_ =
      std::make_shared<platform::ActivityIndicator>(platform::ActivityIndicatorStyle::WhiteLarge);
  loadingView_->setHidden(true);

  addSubview(topPanel_);
  topPanel_->addSubview(backButton_);
  topPanel_->addSubview(titleLabel_);
  // A child of the overlay and not of the top panel, so it stays visible while that panel is
  // hidden or faded.
  addSubview(closeButton_);
  addSubview(loadingView_);
  addSubview(bottomPanel_);
  for (const auto& view : std::vector<std::shared_ptr<View>>{
           playButton_, currentTimeLabel_, slider_, totalLabel_, fullScrButton_}) {
    bottomPanel_->addSubview(view);
  }
}

LTIJKMediaPlayerControl::~LTIJKMediaPlayerControl() {
  if (hideTimer_) hideTimer_->invalidate();
  if (refreshTimer_) refreshTimer_->invalidate();
}

void LTIJKMediaPlayerControl::setUp() {
  // The recognizer belongs to this control, so a strong reference in its callback would keep the
  // control alive for good.
  std::weak_ptr<LTIJKMediaPlayerControl> weak =
      std::static_pointer_cast<LTIJKMediaPlayerControl>(shared_from_this());
  addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) self->showAndHide();
      }));
  // No player is set yet: this shows "--:--" and "00:00" and starts the polling that picks the
  // player up later.
  refreshMediaControl();
  makeLayout();
  scheduleHide(kFirstHideDelay);
}

void LTIJKMediaPlayerControl::makeLayout() {
  auto top = topPanel_;
  auto bottom = bottomPanel_;
  topPanel_->makeConstraints([](ConstraintMaker& make) {
    make.top().left().right().equalTo(0);
    make.height().equalTo(kPanelHeight);
  });
  backButton_->makeConstraints([](ConstraintMaker& make) {
    make.left().equalTo(5);
    make.centerY().equalTo(0);
    make.width().equalTo(34);
  });
  titleLabel_->makeConstraints([](ConstraintMaker& make) {
    make.left().equalTo(50);
    make.right().equalTo(-50);
    make.centerY().equalTo(0);
  });
  closeButton_->makeConstraints([top](ConstraintMaker& make) {
    make.centerY().equalTo(top->centerYAnchor());
    make.right().equalTo(top->rightAnchor()).offset(-18);
  });
  loadingView_->makeConstraints([](ConstraintMaker& make) {
    make.center().equalTo(platform::Point{0, 0});
  });
  bottomPanel_->makeConstraints([](ConstraintMaker& make) {
    make.left().right().bottom().equalTo(0);
    make.height().equalTo(kPanelHeight);
  });
  // The bottom row is a chain from left to right in which the slider is given no width, so it
  // stretches. The play button spans 5 to 59, the elapsed time 64 to 102, and the slider starts at
  // 104. updateConstraints() closes the chain at the right edge.
  playButton_->makeConstraints([bottom](ConstraintMaker& make) {
    make.left().equalTo(5);
    make.centerY().equalTo(0);
    make.height().equalTo(bottom->heightAnchor());
    make.width().equalTo(54);
  });
  auto play = playButton_;
  currentTimeLabel_->makeConstraints([play](ConstraintMaker& make) {
    make.left().equalTo(play->rightAnchor()).offset(5);
    make.centerY().equalTo(0);
    make.width().equalTo(38);
  });
  auto elapsed = currentTimeLabel_;
  slider_->makeConstraints([elapsed](ConstraintMaker& make) {
    make.left().equalTo(elapsed->rightAnchor()).offset(2);
    make.centerY().equalTo(0);
    make.height().equalTo(20);
  });
  auto slider = slider_;
  totalLabel_->makeConstraints([slider](ConstraintMaker& make) {
    make.left().equalTo(slider->rightAnchor()).offset(5);
    make.centerY().equalTo(0);
  });
  setNeedsUpdateConstraints();
}

// Holds the constraints that depend on the mode, so they are remade and not added to on each pass.
// In a panel 320 wide the button covers 276 to 310 and the total time ends at 266. In full screen
// the button shrinks to nothing and the total time ends at 305, which lengthens the slider.
void LTIJKMediaPlayerControl::updateConstraints() {
  auto total = totalLabel_;
  const bool full = fullScreenMode_;
  fullScrButton_->remakeConstraints([total, full](ConstraintMaker& make) {
    make.left().equalTo(total->rightAnchor()).offset(10);
    make.centerY().equalTo(0);
    make.right().equalTo(full ? -5 : -10);
    make.size().equalTo(full ? platform::Size{0, 0} : platform::Size{34, 34});
  });
}

// The mark acts at once and is read again by show(), hide() and the full-screen switches. The
// panel's alpha is left alone.
void LTIJKMediaPlayerControl::setHideTopPanel(bool hide) {
  if (hide == hideTopPanel_) return;
  hideTopPanel_ = hide;
  topPanel_->setHidden(hide);
}

void LTIJKMediaPlayerControl::setHideBottomPanel(bool hide) {
  if (hide == hideBottomPanel_) return;
  hideBottomPanel_ = hide;
  bottomPanel_->setHidden(hide);
}

void LTIJKMediaPlayerControl::setHideCloseButton(bool hide) {
  if (hide == hideCloseButton_) return;
  hideCloseButton_ = hide;
  closeButton_->setHidden(hide);
}

void LTIJKMediaPlayerControl::setFullScreenMode(bool fullScreen) {
  if (fullScreen == fullScreenMode_) return;
  if (fullScreen) {
    animateToFullScreenMode();
  } else {
    animateBackToWindow();
  }
}

void LTIJKMediaPlayerControl::startLoading() {
  loadingView_->setHidden(false);
  loadingView_->startAnimating();
}

void LTIJKMediaPlayerControl::stopLoading() {
  loadingView_->stopAnimating();
  loadingView_->setHidden(true);
}

std::string LTIJKMediaPlayerControl::timeText(double seconds) {
  // max() turns a negative value into 0, and NaN too, because comparing with NaN is false. 3725.4
  // gives "62:05" and 59.5 gives "01:00".
  const long whole = platform::Numbers::clampedWhole<long>(std::max(0.0, seconds) + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld", whole / 60, whole % 60);
  return text;
}

void LTIJKMediaPlayerControl::refreshMediaControl() {
  auto player = delegatePlayer_.lock();
  const double duration = player ? player->duration() : 0;
  // An infinite or NaN duration counts as unknown. Rounding puts the threshold at half a second:
  // 0.4 gives 0 and is unknown, 0.5 gives 1. The division below therefore never meets a zero
  // duration.
  const long totalSeconds =
      std::isfinite(duration) ? platform::Numbers::clampedWhole<long>(duration + 0.5) : 0;
  if (totalSeconds >= 1) {
    slider_->setMaxValue(duration);
    totalLabel_->setText(timeText(duration));
    slider_->setProgressPercent(player->playableDuration() / duration);
  } else {
    totalLabel_->setText("--:--");
    slider_->setMaxValue(1);
  }
  // During a drag the thumb leads: its value feeds the elapsed label and is written back
  // unchanged, so polling does not pull it to the player's position.
  const double position = slider_->isSliding() ? slider_->value()
                          : player             ? player->currentPlaybackTime()
                                               : 0;
  // With an unknown duration the slider's maximum is just 1, so the thumb rests at 0 while the
  // label still shows the player's time.
  slider_->setValue(totalSeconds > 0 || slider_->isSliding() ? position : 0);
  currentTimeLabel_->setText(timeText(position));
  updatePlayButtonState();

  // Other methods call this directly as well. Without cancelling the pending run, each such call
  // would start another polling chain beside the first.
  if (refreshTimer_) refreshTimer_->invalidate();
  refreshTimer_.reset();
  if (bottomPanel_->alpha() != 0) {
    std::weak_ptr<LTIJKMediaPlayerControl> weak =
        std::static_pointer_cast<LTIJKMediaPlayerControl>(shared_from_this());
    refreshTimer_ = platform::MainQueue::shared().after(kRefreshInterval, [weak] {
      if (auto self = weak.lock()) self->refreshMediaControl();
    });
  }
}

void LTIJKMediaPlayerControl::updatePlayButtonState() {
  auto player = delegatePlayer_.lock();
  playButton_->setSelected(player && player->isPlaying());
}

void LTIJKMediaPlayerControl::showAndHide() {
  if (bottomPanel_->alpha() != 0) {
    cancelDelayedHide();
    hide();
  } else {
    // show() has to come first: refreshMediaControl() schedules its next run only if the bottom
    // panel's alpha is no longer 0.
    show();
    refreshMediaControl();
    scheduleHide(kTapHideDelay);
  }
}

// Touches are off during a fade, so a second tap cannot start the opposite one halfway. When both
// panels fade, the animations start together with the same duration, and whichever finishes first
// turns touches back on.
void LTIJKMediaPlayerControl::fade(const std::shared_ptr<View>& panel, double alpha) {
  std::weak_ptr<LTIJKMediaPlayerControl> weak =
      std::static_pointer_cast<LTIJKMediaPlayerControl>(shared_from_this());
  setUserInteractionEnabled(false);
  View::animate(
      kFadeDuration, [panel, alpha] { panel->setAlpha(alpha); },
      [weak](bool) {
        if (auto self = weak.lock()) self->setUserInteractionEnabled(true);
      });
}

// In the window a marked panel is hidden anyway and is left out; in full screen both take part.
// hide() follows the same rule.
void LTIJKMediaPlayerControl::show() {
  if (!hideTopPanel_ || fullScreenMode_) fade(topPanel_, 1);
  if (!hideBottomPanel_ || fullScreenMode_) fade(bottomPanel_, 1);
}

void LTIJKMediaPlayerControl::hide() {
  if (!hideTopPanel_ || fullScreenMode_) fade(topPanel_, 0);
  if (!hideBottomPanel_ || fullScreenMode_) fade(bottomPanel_, 0);
}

void LTIJKMediaPlayerControl::cancelDelayedHide() {
  if (hideTimer_) hideTimer_->invalidate();
  hideTimer_.reset();
}

void LTIJKMediaPlayerControl::scheduleHide(double delay) {
  // Replacing the pending hide keeps an earlier delay from closing panels that have just been
  // shown.
  cancelDelayedHide();
  std::weak_ptr<LTIJKMediaPlayerControl> weak =
      std::static_pointer_cast<LTIJKMediaPlayerControl>(shared_from_this());
  hideTimer_ = platform::MainQueue::shared().after(delay, [weak] {
    if (auto self = weak.lock()) self->hide();
  });
}

void LTIJKMediaPlayerControl::animateToFullScreenMode() {
  fullScreenMode_ = true;
  // Hidden by alpha and not by the hidden flag, so the choice made through setHideCloseButton()
  // still holds back in the window.
  closeButton_->setAlpha(0);
  for (auto [panel, marked] :
       {std::pair{topPanel_, hideTopPanel_}, std::pair{bottomPanel_, hideBottomPanel_}}) {
    if (!marked) continue;
    panel->setHidden(false);
    // A marked panel may still have alpha 1 from before it was hidden; without this it would
    // appear at once instead of fading in.
    panel->setAlpha(0);
    fade(panel, 1);
  }
  refreshMediaControl();
  setNeedsUpdateConstraints();
}

void LTIJKMediaPlayerControl::animateBackToWindow() {
  fullScreenMode_ = false;
  closeButton_->setAlpha(1);
  std::weak_ptr<LTIJKMediaPlayerControl> weak =
      std::static_pointer_cast<LTIJKMediaPlayerControl>(shared_from_this());
  for (auto [panel, marked] :
       {std::pair{topPanel_, hideTopPanel_}, std::pair{bottomPanel_, hideBottomPanel_}}) {
    if (!marked) continue;
    fade(panel, 0);
    const bool top = panel == topPanel_;
    // Hiding the panel now would cut its fade short, so that waits for kFadeDuration. The callback
    // reads the mode and the mark when it runs, not as they are here.
    platform::MainQueue::shared().after(kFadeDuration, [weak, top] {
      auto self = weak.lock();
      // Full screen again, or the mark lifted in the meantime: the panel stays.
      if (!self || self->fullScreenMode_) return;
      if (top ? self->hideTopPanel_ : self->hideBottomPanel_) {
        (top ? self->topPanel_ : self->bottomPanel_)->setHidden(true);
      }
    });
  }
  refreshMediaControl();
  setNeedsUpdateConstraints();
}
