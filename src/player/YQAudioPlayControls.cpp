/*
 * Builds the icon, bar and label of an audio bar and ties them to one player and its item. The
 * owner sets the item and the player, then calls followProgress once the item is ready; from then
 * on a periodic observer on the player moves the bar through syncProgress. The observer belongs to
 * the player it was added to, so each path that swaps or drops the player stops following first.
 * The item outlives releasePlayer, and itemDidReachEnd recognises it by its address.
 */
#include "player/YQAudioPlayControls.h"

#include <cmath>

#include "platform/media/AudioSession.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Slider.h"

using platform::Image;

YQAudioPlayControls::YQAudioPlayControls(double lengthFontSize) {
  playingView_ = std::make_shared<platform::ImageView>(Image::named("public-audio-play-animate3"));
  playingView_->setAnimationImages({Image::named("public-audio-play-animate3"),
                                    Image::named("public-audio-play-animate1"),
                                    Image::named("public-audio-play-animate2")});
  playingView_->setAnimationDuration(1.0);
  // The icon is the view that carries the tap recognizer of onTap, so it has to accept touches.
  playingView_->setUserInteractionEnabled(true);

  playSlider_ = std::make_shared<platform::Slider>();
  playSlider_->setThumbImage(Image::named("public-audio-play-track"));
  playSlider_->setMaximumTrackImage(Image::named("public-audio-play-max-track"));
  playSlider_->setMinimumTrackImage(Image::named("public-audio-play-min-track"));
  playSlider_->setMinimumValue(0);
  playSlider_->setMaximumValue(1);
  playSlider_->setValue(0);
  playSlider_->setEnabled(false);  // it shows progress only
  playSlider_->layer().setCornerRadius(5);
  playSlider_->layer().setMasksToBounds(true);

  lengthLabel_ = std::make_shared<platform::Label>("  ");
  lengthLabel_->setFont(platform::Font::system(lengthFontSize));
  lengthLabel_->setTextColor(platform::Color::rgb(51, 51, 51));
}

YQAudioPlayControls::~YQAudioPlayControls() { stopFollowingProgress(); }

void YQAudioPlayControls::onTap(std::function<void()> action) {
  // Each call adds a further recognizer and none is removed here, so a second call would make one
  // tap run both actions. The action must not be empty, as it is called without a check.
  playingView_->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [action = std::move(action)](platform::GestureRecognizer&) { action(); }));
}

void YQAudioPlayControls::setupAudionSession() {
  auto& session = platform::AudioSession::shared();
  session.setCategory("playback");
  session.setActive(true);
  session.overrideOutputToSpeaker(true);
}

void YQAudioPlayControls::setItem(std::shared_ptr<platform::PlayerItem> item) {
  item_ = std::move(item);
}

void YQAudioPlayControls::setPlayer(std::shared_ptr<platform::Player> player) {
  // Must come before the swap: the observer id is valid only for the player that gave it.
  stopFollowingProgress();
  player_ = std::move(player);
}

void YQAudioPlayControls::releasePlayer() {
  stopFollowingProgress();
  player_.reset();
}

void YQAudioPlayControls::play() {
  if (player_) player_->play();
  playingView_->startAnimating();
}

void YQAudioPlayControls::pause() {
  if (player_) player_->pause();
  playingView_->stopAnimating();
}

void YQAudioPlayControls::toggle() {
  if (isPlaying()) {
    pause();
  } else {
    play();
  }
}

double YQAudioPlayControls::itemDuration() const {
  // NaN means not ready yet, which callers tell apart from an infinite length, that of a ready
  // item without an end.
  if (!player_ || !item_ || item_->status.get() != platform::PlayerItem::Status::ReadyToPlay) {
    return std::nan("");
  }
  return item_->duration();
}

std::optional<double> YQAudioPlayControls::followProgress() {
  const double length = itemDuration();
  if (std::isnan(length)) return std::nullopt;
  double interval = kFallbackProgressInterval;
  // The time the position takes to cross half a point: 120 s on a bar 200 points wide gives 0.5 *
  // 120 / 200 = 0.3 s.
  if (std::isfinite(length)) interval = 0.5 * length / playSlider_->frame().width();
  // A bar not laid out yet (width 0) or an empty item gives no usable interval.
  if (!(interval > 0) || !std::isfinite(interval)) interval = kFallbackProgressInterval;
  // Drops a running observer, so calling this again replaces it instead of adding a second one.
  stopFollowingProgress();
  // The callback holds a plain this; the expired check keeps it from touching controls that are
  // already destroyed.
  std::weak_ptr<int> alive = alive_;
  timeObserver_ = player_->addPeriodicTimeObserver(interval, [this, alive](double) {
    if (!alive.expired()) syncProgress();
  });
  progressInterval_ = interval;
  // May be infinite, so a caller that shows it has to cope with that.
  return length;
}

void YQAudioPlayControls::syncProgress() {
  const double length = itemDuration();
  if (std::isnan(length)) {
    playSlider_->setMinimumValue(0);
    return;
  }
  // Without a finite, positive length there is no fraction to show, so the bar stays where it is.
  if (!std::isfinite(length) || length <= 0) return;
  const double minimum = playSlider_->minimumValue();
  const double maximum = playSlider_->maximumValue();
  // Maps the position onto the slider's own range: 30 s of 120 s on a range of 0 to 1 gives 0.25.
  playSlider_->setValue(minimum + (maximum - minimum) * player_->currentTime() / length, true);
}

void YQAudioPlayControls::stopFollowingProgress() {
  // Needs player_ to be still the one the observer was added to. With no observer running, the
  // call changes nothing.
  if (timeObserver_ && player_) player_->removeTimeObserver(*timeObserver_);
  timeObserver_.reset();
  progressInterval_.reset();
}

void YQAudioPlayControls::itemDidReachEnd(const void* item) {
  // Other players' items end too; only this bar's own item counts.
  if (!item_ || item != item_.get()) return;
  playingView_->stopAnimating();
  // Rewinds so that the next play starts from the beginning. After releasePlayer only the icon is
  // left to stop.
  if (player_) player_->seekTo(0);
}
