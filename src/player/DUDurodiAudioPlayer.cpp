/*
 * Plays one address at a time and turns platform player events into numbered states for a
 * delegate. Replacing the address builds an item and observes its status; readiness yields the
 * duration and starts the position ticks. Play, pause, seek, interruptions and empty buffers all
 * act on the same platform player, and holdsBufferingPause_ tells a pause made for buffering from
 * one that was asked for. The callbacks hold the player weakly, so it must be owned by a
 * shared_ptr.
 */
#include "player/DUDurodiAudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "player/DUDurodiAVURLAsset.h"

using platform::MainQueue;
using platform::Player;
using platform::PlayerItem;

namespace {

// One buffering pause at a time for every audio player of the process (main thread only).
bool gBufferingPause = false;

// The category is chosen before activation, so the session becomes active as a playback session.
void setUpAudioSession() {
  auto& session = platform::AudioSession::shared();
  session.setCategory("playback");
  session.setActive(true);
  session.overrideOutputToSpeaker(true);
}

}  // namespace

bool DUDurodiAudioPlayer::isBufferingPauseRunning() { return gBufferingPause; }
void DUDurodiAudioPlayer::resetBufferingPause() { gBufferingPause = false; }

// The observers are added here and not in the constructor, because weak_from_this is still empty
// while the object is being constructed.
std::shared_ptr<DUDurodiAudioPlayer> DUDurodiAudioPlayer::initWithDelegate(
    std::weak_ptr<DUDurodiAudioPlayerDelegate> delegate) {
  auto player = std::make_shared<DUDurodiAudioPlayer>();
  player->delegate_ = std::move(delegate);
  player->observeInterruptions();
  return player;
}

DUDurodiAudioPlayer::~DUDurodiAudioPlayer() {
  removePositionObserver();
  // The process-wide flag is released with its holder; left set, it would keep other players from
  // pausing to buffer.
  if (holdsBufferingPause_) gBufferingPause = false;
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

void DUDurodiAudioPlayer::observeInterruptions() {
  std::weak_ptr<DUDurodiAudioPlayer> weak = weak_from_this();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(platform::AudioSession::kInterruptionNotification, this,
                     [weak](const platform::Notification& note) {
                       if (auto self = weak.lock()) {
                         self->interrupted(platform::AudioSession::interruptionType(note) ==
                                           platform::AudioSession::Began);
                       }
                     });
  center.addObserver(
      PlayerItem::kDidPlayToEndNotification, this, [weak](const platform::Notification& note) {
        auto self = weak.lock();
        // The notification arrives for items of other players too, so the pointer is compared with
        // the current item.
        if (self && self->avPlayerItem_ && note.objectPointer() == self->avPlayerItem_.get()) {
          self->itemDidReachEnd();
        }
      });
}

void DUDurodiAudioPlayer::setState(long state) {
  // Stored even when reports are off, so state() stays current.
  state_ = state;
  if (!reportsStates_) return;
  tellDelegate([this, state](DUDurodiAudioPlayerDelegate& d) {
    d.jarvisAudioPlayerDidStateChange(*this, state);
  });
}

void DUDurodiAudioPlayer::tellDelegate(
    const std::function<void(DUDurodiAudioPlayerDelegate&)>& message) {
  // shared_from_this throws without a shared owner, so this must not be reached from the
  // destructor.
  auto keep = shared_from_this();  // the delegate may let go of the player meanwhile
  if (auto delegate = delegate_.lock()) message(*delegate);
}

void DUDurodiAudioPlayer::replacePlayerItemURL(const std::optional<std::string>& url) {
  if (!url || url->empty()) return;
  playerItemURL_ = url;
  setUpAudioSession();
  // The old item's status observation goes first, so its late result is not taken for the new
  // item's.
  itemStatusObservation_.reset();
  setState(kStateLoading);
  tellDelegate([this](DUDurodiAudioPlayerDelegate& d) { d.jarvisAudioPlayerDidStartLoad(*this); });

  avPlayerItem_ = aa_playerItemWithURL(*url, {});
  const auto item = avPlayerItem_;
  std::weak_ptr<DUDurodiAudioPlayer> weak = weak_from_this();
  item->playbackBufferEmpty.observe(bufferObservation_, [weak](bool, bool) {
    auto self = weak.lock();
    // The flag is read again from the current item, so a late report of an earlier item pauses
    // nothing unless the current buffer is empty too.
    if (self && self->avPlayerItem_ && self->avPlayerItem_->playbackBufferEmpty.get()) {
      self->bufferingSomeSecond();
    }
  });
  itemStatusObservation_ = std::make_shared<int>(0);
  item->status.observe(itemStatusObservation_,
                       [weak](PlayerItem::Status status, PlayerItem::Status) {
                         if (auto self = weak.lock()) self->itemStatusChanged(status);
                       });

  if (!avPlayer_) {
    avPlayer_ = Player::withItem(item);
    playerObservation_ = std::make_shared<int>(0);
    avPlayer_->status.observe(playerObservation_, [weak](Player::Status status, Player::Status) {
      if (auto self = weak.lock()) self->playerStatusChanged(status);
    });
  }
  // A player just created already holds the item and skips this; its auto-play starts in
  // playerStatusChanged. A player kept from an earlier address gets the new item and starts here.
  if (avPlayer_->currentItem() != item) {
    avPlayer_->replaceCurrentItem(item);
    if (autoPlay_) {
      avPlayer_->play();
      setState(kStatePlaying);
    }
  }
}

void DUDurodiAudioPlayer::itemStatusChanged(PlayerItem::Status status) {
  if (status == PlayerItem::Status::Unknown) return;
  if (status == PlayerItem::Status::ReadyToPlay) {
    const double length = readyItemDuration();
    // NaN means no usable length, so no position ticks are set up. An endless stream is infinite:
    // it gets ticks, but duration_ keeps its earlier value.
    if (!std::isnan(length)) {
      if (std::isfinite(length)) duration_ = length;
      addPositionObserver(kPositionInterval);
    }
    setState(kStateReady);
  } else {
    setState(kStateFailed);
  }
  // Closes the load begun in replacePlayerItemURL, on failure as well as on success.
  tellDelegate([this](DUDurodiAudioPlayerDelegate& d) { d.jarvisAudioPlayerDidEndLoad(*this); });
}

void DUDurodiAudioPlayer::playerStatusChanged(Player::Status status) {
  if (status != Player::Status::ReadyToPlay || !autoPlay_) return;
  avPlayer_->play();
  setState(kStatePlaying);
  std::weak_ptr<DUDurodiAudioPlayer> weak = weak_from_this();
  // play() returns at once when the sound is already running, so this acts only if the first start
  // did not take.
  MainQueue::shared().after(kAutoPlayCheck, [weak] {
    if (auto self = weak.lock()) self->play();
  });
}

void DUDurodiAudioPlayer::play() {
  if (!avPlayer_ || isPlaying()) return;
  // Playing by hand ends the buffering hold, so the timer that is still due will not start the
  // sound a second time.
  holdsBufferingPause_ = false;
  avPlayer_->play();
  // From ready this reports 2, from any other state, such as paused, 3.
  setState(state_ == kStateReady ? kStatePlaying : kStateResumed);
}

void DUDurodiAudioPlayer::pause() {
  // A buffering pause holds the platform player paused while the sound counts as playing;
  // a pause asked then must stick when the buffering pause ends.
  if (!isPlaying() && !holdsBufferingPause_) return;
  holdsBufferingPause_ = false;
  // avPlayer_ is set here: both isPlaying() and the hold require it, and cancelPlay clears the
  // hold before letting go of it.
  avPlayer_->pause();
  setState(kStatePaused);
}

void DUDurodiAudioPlayer::cancelPlay() {
  // Comes before the reports are switched off, so the delegate still hears of the final pause.
  pause();
  aa_cancleTask(avPlayerItem_);
  reportsStates_ = false;
  itemStatusObservation_.reset();
  bufferObservation_.reset();
  playerObservation_.reset();
  // Must precede avPlayer_.reset(), because the observer can be taken off only through the player
  // that issued it.
  removePositionObserver();
  avPlayerItem_.reset();
  avPlayer_.reset();
}

bool DUDurodiAudioPlayer::seekToTime(double seconds, SeekDone done) {
  if (!avPlayer_ || !avPlayer_->currentItem() ||
      avPlayer_->currentItem()->status.get() != PlayerItem::Status::ReadyToPlay) {
    return false;
  }
  // Pauses the platform player directly, so no paused state is reported for the length of the
  // seek.
  avPlayer_->pause();
  aa_setSeekFlag(avPlayerItem_);
  std::weak_ptr<DUDurodiAudioPlayer> weak = weak_from_this();
  avPlayer_->seekTo(std::max(seconds, 0.0), [weak, done = std::move(done)](bool) {
    auto self = weak.lock();
    if (!self) return;
    if (self->avPlayer_) {
      // A seek plays: sound that was not running before is reported as started, so a paused
      // look never stays over running sound (a slider drag ends this way).
      const bool wasSounding = self->state_ == kStatePlaying || self->state_ == kStateResumed;
      self->holdsBufferingPause_ = false;
      self->avPlayer_->play();
      if (!wasSounding) self->setState(self->state_ == kStateReady ? kStatePlaying : kStateResumed);
    }
    if (done) done();
  });
  return true;
}

void DUDurodiAudioPlayer::willSeekToTime() {
  // Pausing and dropping the observer keeps position ticks from arriving during the drag.
  pause();
  removePositionObserver();
}

void DUDurodiAudioPlayer::endSeekToTime() {
  // An observer still in place means no drag was begun, so nothing is restarted.
  if (positionObserver_) return;
  const double length = readyItemDuration();
  if (std::isnan(length)) return;
  if (std::isfinite(length)) addPositionObserver(kScrubPositionInterval);
  play();
}

void DUDurodiAudioPlayer::itemDidReachEnd() {
  setState(kStateEnded);
  // The platform player stands paused at the end; back at the start it stays silent.
  if (avPlayer_) avPlayer_->seekTo(0);
}

void DUDurodiAudioPlayer::interrupted(bool began) {
  if (began) {
    // Read before pause(), which clears both values. The hold counts as playing because the rate
    // is 0 during a buffering pause.
    playingBeforeInterruption_ = isPlaying() || holdsBufferingPause_;
    // The exchange below consumes the remembered value, so a second end notice does not start the
    // sound again.
    pause();
  } else if (std::exchange(playingBeforeInterruption_, false)) {
    play();
  }
}

void DUDurodiAudioPlayer::bufferingSomeSecond() {
  platform::Log::info("缓冲中...");
  tellDelegate([this](DUDurodiAudioPlayerDelegate& d) { d.jarvisAudioPlayerDidStartLoad(*this); });
  // Covers this player's own running pause too, so the timers do not stack up.
  if (gBufferingPause) return;
  gBufferingPause = true;
  // Only sound that runs is held; a player that was not playing is not started afterwards.
  holdsBufferingPause_ = isPlaying();
  if (avPlayer_) avPlayer_->pause();
  std::weak_ptr<DUDurodiAudioPlayer> weak = weak_from_this();
  // The timer resumes the sound after 2 seconds unless the hold was given up by then.
  MainQueue::shared().after(kBufferingPause, [weak] {
    if (auto self = weak.lock()) {
      self->bufferingPauseEnded();
    } else {
      gBufferingPause = false;  // the player went away meanwhile (its destructor cleared it)
    }
  });
}

void DUDurodiAudioPlayer::bufferingPauseEnded() {
  // Taken before the delegate is told, so a hold set during that call is not mistaken for this
  // one.
  const bool held = std::exchange(holdsBufferingPause_, false);
  platform::Log::info("缓冲结束...");
  tellDelegate([this](DUDurodiAudioPlayerDelegate& d) { d.jarvisAudioPlayerDidEndLoad(*this); });
  // Paused or cancelled meanwhile, or already playing again: the pause is over.
  if (state_ == kStatePaused || !avPlayer_ || !held) {
    gBufferingPause = false;
    return;
  }
  avPlayer_->play();
  // Released before the next check, since bufferingSomeSecond returns early while the flag is set.
  // If the buffer recovers after 5 seconds, pauses start at 0, 2 and 4 and the sound resumes for
  // good at 6.
  gBufferingPause = false;
  if (avPlayerItem_ && !avPlayerItem_->playbackLikelyToKeepUp.get()) bufferingSomeSecond();
}

// NaN stands for no ready item, which callers test with isnan; an item's own length may also be
// NaN and is treated the same.
double DUDurodiAudioPlayer::readyItemDuration() const {
  if (!avPlayer_ || !avPlayer_->currentItem() ||
      avPlayer_->currentItem()->status.get() != PlayerItem::Status::ReadyToPlay) {
    return std::nan("");
  }
  return avPlayer_->currentItem()->duration();
}

void DUDurodiAudioPlayer::addPositionObserver(double interval) {
  if (!avPlayer_) return;
  // At most one observer exists at a time, so a changed interval replaces the old ticks instead of
  // adding to them.
  removePositionObserver();
  std::weak_ptr<DUDurodiAudioPlayer> weak = weak_from_this();
  positionObserver_ = avPlayer_->addPeriodicTimeObserver(interval, [weak](double) {
    if (auto self = weak.lock()) self->positionTick();
  });
}

void DUDurodiAudioPlayer::removePositionObserver() {
  if (!positionObserver_) return;
  if (avPlayer_) avPlayer_->removeTimeObserver(*positionObserver_);
  positionObserver_.reset();
}

void DUDurodiAudioPlayer::positionTick() {
  // The position is read from the player at the tick, and 0 is used once the player is gone.
  currentTime_ = avPlayer_ ? avPlayer_->currentTime() : 0;
  const double t = currentTime_;
  tellDelegate(
      [this, t](DUDurodiAudioPlayerDelegate& d) { d.jarvisAudioPlayerCurrentTime(*this, t); });
}

std::optional<std::string> DUDurodiAudioPlayer::durationFormatString() const {
  const double length = readyItemDuration();
  if (std::isnan(length)) return std::nullopt;
  return formatStringFromSeconds(length);
}

// Rounds up before splitting: 61.2 becomes 62 and reads "01:02", while 3725 reads "02:05" because
// the minutes wrap at 60.
std::string DUDurodiAudioPlayer::formatStringFromSeconds(double seconds) {
  // Lengths that are not a time (a stream without end, a bad value) read as 0.
  const double whole = std::isfinite(seconds) && seconds > 0 ? std::ceil(seconds) : 0.0;
  // The bound keeps the conversion within the integer's range; larger values read as 0.
  const long long s = whole < 9.0e15 ? static_cast<long long>(whole) : 0;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld", (s / 60) % 60, s % 60);
  return text;
}
