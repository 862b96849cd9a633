#include "player/YQAudioPlayView.h"

#include <cmath>
#include <cstdio>

#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Slider.h"
#include "player/DUDurodiAVURLAsset.h"

using platform::Color;
using platform::Image;
using platform::Player;
using platform::PlayerItem;

namespace {

std::shared_ptr<YQAudioPlayView> lockView(const std::weak_ptr<platform::View>& weak) {
  return std::static_pointer_cast<YQAudioPlayView>(weak.lock());
}

}  // namespace

std::shared_ptr<YQAudioPlayView> YQAudioPlayView::initWithFrame(const platform::Rect& frame) {
  auto view = std::make_shared<YQAudioPlayView>(frame);
  view->setupSubviews();
  view->setupNotification();
  return view;
}

YQAudioPlayView::YQAudioPlayView(const platform::Rect& frame) : View(frame) {
  setBackgroundColor(Color::rgb(249, 251, 252));
  layer().setBorderWidth(0.5);
  layer().setBorderColor(Color::rgb(231, 235, 237));
  layer().setCornerRadius(25);
  setClipsToBounds(true);
}

YQAudioPlayView::~YQAudioPlayView() {
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
  removeTimeObserver();
  aa_cancleTask(avPlayerItem_);
}

void YQAudioPlayView::setupSubviews() {
  playingView_ = std::make_shared<platform::ImageView>(Image::named("public-audio-play-animate3"));
  playingView_->setAnimationImages({Image::named("public-audio-play-animate3"),
                                    Image::named("public-audio-play-animate1"),
                                    Image::named("public-audio-play-animate2")});
  playingView_->setAnimationDuration(1.0);
  playingView_->setUserInteractionEnabled(true);
  std::weak_ptr<platform::View> weak = weak_from_this();
  playingView_->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto self = lockView(weak)) self->playGesture();
      }));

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

  dateLabel_ = std::make_shared<platform::Label>("  ");
  dateLabel_->setFont(platform::Font::system(11));
  dateLabel_->setTextColor(Color::rgb(51, 51, 51));

  addSubview(playingView_);
  addSubview(playSlider_);
  addSubview(dateLabel_);
  playingView_->makeConstraints([](platform::ConstraintMaker& make) {
    make.size().equalTo(platform::Size{25, 25});
    make.left().equalTo(20);
    make.centerY().equalTo(0);
  });
  playSlider_->makeConstraints([](platform::ConstraintMaker& make) {
    make.left().equalTo(60);
    make.right().equalTo(-60);
    make.centerY().equalTo(0);
  });
  dateLabel_->makeConstraints([](platform::ConstraintMaker& make) {
    make.right().equalTo(-20);
    make.centerY().equalTo(0);
  });
}

void YQAudioPlayView::setupNotification() {
  std::weak_ptr<platform::View> weak = weak_from_this();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(kShouldDownNotification, static_cast<const void*>(this),
                     [weak](const platform::Notification&) {
                       if (auto self = lockView(weak)) self->stopPlayer();
                     });
  // Only the end of this view's own item counts; other players end items too.
  center.addObserver(
      PlayerItem::kDidPlayToEndNotification, static_cast<const void*>(this),
      [weak](const platform::Notification& note) {
        auto self = lockView(weak);
        if (self && self->avPlayerItem_ && note.objectPointer() == self->avPlayerItem_.get()) {
          self->playerItemDidReachEnd();
        }
      });
}

void YQAudioPlayView::setAudioUrl(const std::optional<std::string>& url) {
  if (audioUrl_ && url == audioUrl_) return;
  audioUrl_ = url;
  stopPlayer();
}

void YQAudioPlayView::setDuration(const std::optional<std::string>& duration) {
  duration_ = duration;
  dateLabel_->setText(duration.value_or(""));
}

void YQAudioPlayView::prepareForReuse() {
  stopPlayer();
  dateLabel_->setText("");
  playSlider_->setValue(0);
}

void YQAudioPlayView::stopPlayer() {
  if (avPlayer_) avPlayer_->pause();
  releasePlayer();
  playingView_->stopAnimating();
  // A stop while loading must not leave the spinner in place of the play button.
  stopLoading();
}

void YQAudioPlayView::releasePlayer() {
  removeTimeObserver();
  avPlayer_.reset();
}

void YQAudioPlayView::playGesture() {
  if (!audioUrl_) return;
  if (avPlayer_) {
    if (isPlaying()) {
      avPlayer_->pause();
      playingView_->stopAnimating();
    } else {
      avPlayer_->play();
      playingView_->startAnimating();
    }
    return;
  }
  platform::NotificationCenter::defaultCenter().post(kShouldDownNotification,
                                                     nlohmann::json{{"object", "all"}});
  prepareForPlay();
}

void YQAudioPlayView::prepareForPlay() {
  startLoading();
  auto& session = platform::AudioSession::shared();
  session.setCategory("playback");
  session.setActive(true);
  session.overrideOutputToSpeaker(true);

  auto self = std::static_pointer_cast<YQAudioPlayView>(shared_from_this());
  removeTimeObserver();
  avPlayerItem_ = aa_playerItemWithURL(
      *audioUrl_, std::shared_ptr<DUDurodiAVURLAssetResourceLoaderDelegate>(self, this));
  observation_ = std::make_shared<int>(0);
  std::weak_ptr<platform::View> weak = weak_from_this();
  avPlayerItem_->status.observe(observation_,
                                [weak](PlayerItem::Status status, PlayerItem::Status) {
                                  if (auto view = lockView(weak)) view->itemStatusChanged(status);
                                });
  avPlayer_ = Player::withItem(avPlayerItem_);
  avPlayer_->status.observe(observation_, [weak](Player::Status status, Player::Status) {
    if (auto view = lockView(weak)) view->playerStatusChanged(status);
  });
}

void YQAudioPlayView::startLoading() {
  playingView_->setHidden(true);
  if (loadingView_) loadingView_->removeFromSuperview();
  loadingView_ =
      std::make_shared<platform::ActivityIndicator>(platform::ActivityIndicatorStyle::Gray);
  loadingView_->setFrame(playingView_->frame());
  addSubview(loadingView_);
  loadingView_->startAnimating();
}

void YQAudioPlayView::stopLoading() {
  playingView_->setHidden(false);
  if (!loadingView_) return;
  loadingView_->stopAnimating();
  loadingView_->removeFromSuperview();
  loadingView_.reset();
}

void YQAudioPlayView::playerStatusChanged(Player::Status status) {
  if (status != Player::Status::ReadyToPlay || !avPlayer_) return;
  stopLoading();
  avPlayer_->play();
  playingView_->startAnimating();
}

void YQAudioPlayView::itemStatusChanged(PlayerItem::Status status) {
  if (status == PlayerItem::Status::Unknown) return;
  if (status == PlayerItem::Status::ReadyToPlay) {
    initPlaySliderTimer();
  } else {
    stopLoading();
    YQTool::showMessage("获取音频资源失败");
  }
}

double YQAudioPlayView::playerItemDuration() const {
  if (!avPlayer_ || !avPlayer_->currentItem() ||
      avPlayer_->currentItem()->status.get() != PlayerItem::Status::ReadyToPlay) {
    return std::nan("");
  }
  return avPlayer_->currentItem()->duration();
}

void YQAudioPlayView::initPlaySliderTimer() {
  const double d = playerItemDuration();
  if (std::isnan(d)) return;
  double interval = kFallbackProgressInterval;
  if (std::isfinite(d)) interval = 0.5 * d / playSlider_->frame().width();
  // A view not laid out yet (width 0) or an empty item gives no usable interval.
  if (!(interval > 0) || !std::isfinite(interval)) interval = kFallbackProgressInterval;
  removeTimeObserver();
  std::weak_ptr<platform::View> weak = weak_from_this();
  timeObserver_ = avPlayer_->addPeriodicTimeObserver(interval, [weak](double) {
    if (auto self = lockView(weak)) self->syncPlaySlider();
  });
  progressInterval_ = interval;
  dateLabel_->setText(formatStringFromSeconds(d));
}

void YQAudioPlayView::syncPlaySlider() {
  const double d = playerItemDuration();
  if (std::isnan(d)) {
    playSlider_->setMinimumValue(0);
    return;
  }
  if (!std::isfinite(d) || d <= 0) return;
  const double minimum = playSlider_->minimumValue();
  const double maximum = playSlider_->maximumValue();
  const double t = avPlayer_ ? avPlayer_->currentTime() : 0;
  playSlider_->setValue(minimum + (maximum - minimum) * t / d, true);
}

void YQAudioPlayView::removeTimeObserver() {
  if (timeObserver_ && avPlayer_) avPlayer_->removeTimeObserver(*timeObserver_);
  timeObserver_.reset();
  progressInterval_.reset();
}

void YQAudioPlayView::playerItemDidReachEnd() {
  playingView_->stopAnimating();
  if (avPlayer_) avPlayer_->seekTo(0);
}

std::string YQAudioPlayView::formatStringFromSeconds(double seconds) {
  // Lengths that are not a time (a stream without end, a bad value) read as 0.
  const double whole = std::isfinite(seconds) && seconds > 0 ? std::ceil(seconds) : 0.0;
  const long long s = whole < 9.0e15 ? static_cast<long long>(whole) : 0;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld", (s / 60) % 60, s % 60);
  return text;
}
