/*
 * Plays one recorded audio message from its address inside a pill that shows progress and
 * remaining time. The player is made at the first tap, not when the address is set; two status
 * observers then start playback and install a position observer, which feeds the fill and the
 * label. A shared notice stops this view when another one is about to start, and reaching the end
 * rewinds it. The player, its item and their observers are made and dropped together, so a set
 * avPlayerItem_ implies a set avPlayer_.
 */
#include "player/YQWriteRecordAudioPlayView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Numbers.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"

using platform::Color;
using platform::ConstraintMaker;
using platform::Image;
using platform::NotificationCenter;
using platform::Player;
using platform::PlayerItem;

namespace {

const Color kPillColor = Color::rgb(0xCE, 0xEE, 0xFF);
const Color kEdgeColor = Color::rgb(0x6E, 0xB9, 0xE0);
const Color kFillColor = Color::rgb(0xB8, 0xE6, 0xFF);
constexpr double kIconSide = 25;

// A number as people write it in a duration ("05" → 5); anything else reads as 0.
double readNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

// Construction takes two steps because setUp calls shared_from_this, which throws until a
// shared_ptr owns the object. A view made by the constructor alone has no constraints and answers
// no taps.
std::shared_ptr<YQWriteRecordAudioPlayView> YQWriteRecordAudioPlayView::initWithFrame(
    const platform::Rect& frame) {
  auto view = std::make_shared<YQWriteRecordAudioPlayView>(frame);
  view->setUp();
  return view;
}

YQWriteRecordAudioPlayView::YQWriteRecordAudioPlayView(const platform::Rect& frame) : View(frame) {
  setBackgroundColor(kPillColor);
  layer().setBorderWidth(1);
  layer().setBorderColor(kEdgeColor);
  layer().setCornerRadius(17.5);
  setClipsToBounds(true);

  // The resting picture is also the first animation frame, so starting the animation causes no
  // jump.
  playingView_ =
      std::make_shared<platform::ImageView>(Image::named("write-record-audio-play-animate3"));
  playingView_->setAnimationImages({Image::named("write-record-audio-play-animate3"),
                                    Image::named("write-record-audio-play-animate1"),
                                    Image::named("write-record-audio-play-animate2")});
  playingView_->setAnimationDuration(1.0);
  dateLabel_ = std::make_shared<platform::Label>("  ");
  dateLabel_->setTextColor(kEdgeColor);
  dateLabel_->setFont(platform::Font::system(13));
  playButton_ = platform::Button::make();
  playButton_->setImage(Image::named("write-record-audio-play"));
  playButton_->setImage(Image::named("write-record-audio-pause"), platform::ControlStateSelected);
  addSubview(playingView_);
  addSubview(dateLabel_);
  addSubview(playButton_);
}

// The position observer is taken off while the player still exists. avPlayer_ may be shared
// through its accessor, so it is paused too rather than just released.
YQWriteRecordAudioPlayView::~YQWriteRecordAudioPlayView() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
  if (avPlayer_ && timeObserver_) avPlayer_->removeTimeObserver(*timeObserver_);
  if (avPlayer_) avPlayer_->pause();
}

void YQWriteRecordAudioPlayView::setUp() {
  makeLayout();
  std::weak_ptr<YQWriteRecordAudioPlayView> weak =
      std::static_pointer_cast<YQWriteRecordAudioPlayView>(shared_from_this());
  playButton_->addTarget(
      [weak](platform::Control&) {
        if (auto self = weak.lock()) self->playAction();
      },
      platform::ControlEventTouchUpInside);
  addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) self->playAction();
      }));
  auto& center = NotificationCenter::defaultCenter();
  center.addObserver(kAudioShouldDownNotification, this, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->stopOnNotice();
  });
  center.addObserver(
      PlayerItem::kDidPlayToEndNotification, this, [weak](const platform::Notification& n) {
        auto self = weak.lock();
        // Only the end of its own audio: another player's item is not ours.
        if (self && self->avPlayerItem_ && n.objectPointer() == self->avPlayerItem_.get()) {
          self->itemDidReachEnd();
        }
      });
  currentProgress_ = 0;
}

void YQWriteRecordAudioPlayView::makeLayout() {
  auto icon = playingView_;
  playingView_->makeConstraints([](ConstraintMaker& make) {
    make.left().equalTo(10);
    make.centerY().equalTo(0);
    make.size().equalTo(platform::Size{kIconSide, kIconSide});
  });
  playButton_->makeConstraints([](ConstraintMaker& make) {
    make.right().equalTo(-10);
    make.centerY().equalTo(0);
    make.size().equalTo(platform::Size{kIconSide, kIconSide});
  });
  dateLabel_->makeConstraints([icon](ConstraintMaker& make) {
    make.left().equalTo(icon->rightAnchor()).offset(5);
    make.centerY().equalTo(0);
  });
}

void YQWriteRecordAudioPlayView::setAudioUrl(const std::optional<std::string>& url) {
  // Setting the same address again leaves a running player alone.
  if (url == audioUrl_) return;
  audioUrl_ = url;
  dropPlayer();
}

// "1:05" gives minutes "1" and seconds "05", so realDuration_ becomes 65 and the label reads
// 1'05". "0:07" shows just 07", because the minutes read as 0.
void YQWriteRecordAudioPlayView::setDuration(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return;
  const std::string minutes = text.substr(0, colon);
  std::string seconds = text.substr(colon + 1);
  // Cuts anything from a second colon on: "1:05:30" is read as 1:05. Without one, find returns
  // npos and substr keeps the whole text.
  seconds = seconds.substr(0, seconds.find(':'));
  realDuration_ = readNumber(minutes) * 60 + readNumber(seconds);
  dateLabel_->setText(readNumber(minutes) > 0 ? minutes + "'" + seconds + "\"" : seconds + "\"");
}

void YQWriteRecordAudioPlayView::setCurrentProgress(double progress) {
  currentProgress_ = progress;
  setNeedsDisplay();
}

// Rounding up comes before the split, so 59.5 becomes 60 and shows as 01'00", not as 60". A
// negative rest counts as 0 and shows 00". As minutes wrap at an hour, 3605 gives minutes 0 and
// shows 05".
std::string YQWriteRecordAudioPlayView::remainingTimeText(double seconds) {
  // A duration read from a text may be anything: held to what a long can count.
  const long whole = platform::Numbers::clampedWhole<long>(std::ceil(std::max(0.0, seconds)));
  const long minutes = (whole / 60) % 60;
  const long rest = whole % 60;
  char text[32];
  if (minutes >= 1) {
    std::snprintf(text, sizeof text, "%02ld'%02ld\"", minutes, rest);
  } else {
    std::snprintf(text, sizeof text, "%02ld\"", rest);
  }
  return text;
}

// Without a player it makes one; with one it pauses when the rate is not 0 and resumes otherwise.
// An absent or empty address returns before the button changes its state.
void YQWriteRecordAudioPlayView::playAction() {
  if (!audioUrl_ || audioUrl_->empty()) return;
  if (avPlayer_) {
    if (avPlayer_->rate() != 0) {
      avPlayer_->pause();
      playingView_->stopAnimating();
    } else {
      avPlayer_->play();
      playingView_->startAnimating();
    }
  } else {
    // Posted before the new player exists, because this view listens to the notice as well: posted
    // afterwards, its own stopOnNotice would drop the player just made.
    NotificationCenter::defaultCenter().post(kAudioShouldDownNotification, {{"object", "all"}});
    preparePlayback();
  }
  playButton_->setSelected(!playButton_->isSelected());
}

// Needs audioUrl_ to be set, as it is dereferenced here; playAction has checked it.
void YQWriteRecordAudioPlayView::preparePlayback() {
  auto& session = platform::AudioSession::shared();
  session.setCategory("playback");
  session.setActive(true);
  session.overrideOutputToSpeaker(true);
  avPlayerItem_ = PlayerItem::withURL(*audioUrl_);
  avPlayer_ = Player::withItem(avPlayerItem_);
  // A fresh token for the two status observers below, given up in dropPlayer together with the
  // player they watch.
  observation_ = std::make_shared<int>(0);
  std::weak_ptr<YQWriteRecordAudioPlayView> weak =
      std::static_pointer_cast<YQWriteRecordAudioPlayView>(shared_from_this());
  // The item's status brings the position observer, since the item's length is needed for its
  // interval; the player's status starts the sound. The two may turn ready in either order.
  avPlayerItem_->status.observe(observation_,
                                [weak](PlayerItem::Status status, PlayerItem::Status) {
                                  auto self = weak.lock();
                                  if (!self) return;
                                  if (status == PlayerItem::Status::ReadyToPlay) {
                                    self->installPositionObserver();
                                  } else if (status == PlayerItem::Status::Failed) {
                                    // Nothing will play: the icon keeps still even where the player
                                    // turned ready first.
                                    self->playingView_->stopAnimating();
                                    YQTool::showMessage(kLoadFailedMessage);
                                  }
                                });
  avPlayer_->status.observe(observation_, [weak](Player::Status status, Player::Status) {
    auto self = weak.lock();
    // The player may turn ready after its item failed: nothing will play then either.
    if (self && status == Player::Status::ReadyToPlay &&
        self->avPlayerItem_->status.get() != PlayerItem::Status::Failed) {
      self->avPlayer_->play();
      self->playingView_->startAnimating();
    }
  });
}

void YQWriteRecordAudioPlayView::installPositionObserver() {
  // The item may report ready more than once; a second position observer would overwrite the id
  // needed to remove the first.
  if (!avPlayer_ || timeObserver_) return;
  const double duration = avPlayerItem_->duration();
  double interval = kFallbackInterval;
  // Half the time the fill needs to grow by one unit of width: 60 seconds over a width of 200
  // gives 0.15 seconds between reports. A length that is not finite keeps the fallback.
  if (std::isfinite(duration)) interval = 0.5 * duration / bounds().width();
  // A zero width or length gives no usable interval.
  if (!(std::isfinite(interval) && interval > 0)) interval = kFallbackInterval;
  progressInterval_ = interval;
  std::weak_ptr<YQWriteRecordAudioPlayView> weak =
      std::static_pointer_cast<YQWriteRecordAudioPlayView>(shared_from_this());
  timeObserver_ = avPlayer_->addPeriodicTimeObserver(interval, [weak](double seconds) {
    if (auto self = weak.lock()) self->positionChanged(seconds);
  });
}

// Works from realDuration_, the length given to setDuration, not from the item's own. At 15 of 60
// seconds the fill is 0.25 and the label counts 45"; audio that runs past the given length stays
// at a full fill and 00".
void YQWriteRecordAudioPlayView::positionChanged(double seconds) {
  if (seconds < 0) return;
  // With no duration known the fill stays empty; it never passes either end.
  setCurrentProgress(realDuration_ > 0 ? std::clamp(seconds / realDuration_, 0.0, 1.0) : 0);
  dateLabel_->setText(remainingTimeText(realDuration_ - seconds));
}

// Removes the observer before letting go of the player it belongs to, and does nothing harmful
// when there is no player. The button and the icon are left to the callers.
void YQWriteRecordAudioPlayView::dropPlayer() {
  if (avPlayer_) {
    if (timeObserver_) avPlayer_->removeTimeObserver(*timeObserver_);
    avPlayer_->pause();
  }
  timeObserver_.reset();
  progressInterval_.reset();
  observation_.reset();
  avPlayer_.reset();
  avPlayerItem_.reset();
}

void YQWriteRecordAudioPlayView::stopOnNotice() {
  dropPlayer();
  playingView_->stopAnimating();
  playButton_->setSelected(false);
}

// Keeps the player and rewinds it, so the next tap resumes it in playAction without loading the
// audio again. avPlayer_ is set here because the observer in setUp has checked the item.
void YQWriteRecordAudioPlayView::itemDidReachEnd() {
  playingView_->stopAnimating();
  playButton_->setSelected(false);
  avPlayer_->seekTo(0);
}

// The address and realDuration_ stay until they are set again. If the next message has the same
// address, setAudioUrl returns early, which is fine because the player is already gone.
void YQWriteRecordAudioPlayView::prepareForReuse() {
  dropPlayer();
  dateLabel_->setText("");
  playButton_->setSelected(false);
  currentProgress_ = 0;
  playingView_->stopAnimating();
  setNeedsDisplay();
}

void YQWriteRecordAudioPlayView::draw(platform::GraphicsContext& context,
                                      const platform::Rect& rect) {
  // A progress of 0.25 on a width of 200 fills the left 50; the view's clipping rounds the fill's
  // corners to the pill's shape.
  context.fillRect({0, 0, rect.width() * currentProgress_, rect.height()}, kFillColor);
}
