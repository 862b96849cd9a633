/*
 * Plays one video in a choice of definitions and keeps an overlay of controls in step with it. A
 * chosen source passes from playSourceAtIndex to prepareForPlaySource, which builds an item,
 * observes it and either swaps it into the running player or makes a new one. Playback starts
 * later, from the seek's completion after a swap or from the status observer of a new player. Once
 * the item is ready, a periodic time observer moves the slider; dragging takes that observer away
 * and finishScrubbing restores it. Objects must come from initWithFrame, because the constructor
 * builds no overlay and the other methods use it unchecked.
 */
#include "player/DUDurodiVideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Numbers.h"
#include "platform/base/Text.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "player/DUDurodiAVURLAsset.h"
#include "player/DUDurodiFile.h"
#include "player/DUDurodiResourceLoaderURL.h"

using platform::MainQueue;
using platform::Player;
using platform::PlayerItem;
using platform::Rect;
using platform::View;

namespace {

// One buffering pause at a time for every video player of the process (main thread only).
bool gDurodiBufferingPause = false;
// Players whose buffering pause is pending stay alive until it ends. They are kept here rather
// than by the pending job, so a player never goes away while the main queue drops a job.
std::vector<std::shared_ptr<DUDurodiVideoPlayer>>& keptForBuffering() {
  static std::vector<std::shared_ptr<DUDurodiVideoPlayer>> kept;
  return kept;
}

// Seconds between slider updates when no interval can be derived from length and width, as with an
// endless stream.
constexpr double kFallbackInterval = 0.1;

// Counts both a "file" address and a bare absolute path such as "/videos/a.mp4" as local. A
// missing address is not local.
bool isLocalFile(const std::optional<std::string>& url) {
  if (!url) return false;
  return aa_schemeOfURL(*url) == "file" || platform::Text::startsWith(*url, "/");
}

}  // namespace

bool DUDurodiVideoPlayer::isBufferingPauseRunning() { return gDurodiBufferingPause; }
void DUDurodiVideoPlayer::resetBufferingPause() {
  gDurodiBufferingPause = false;
  // The list is emptied before its players are released: they go at the end of this function, when
  // the static list no longer refers to them.
  auto kept = std::exchange(keptForBuffering(), {});
}

// The overlay is built in a second step because its callbacks need weak_from_this, which is still
// empty while the constructor runs.
std::shared_ptr<DUDurodiVideoPlayer> DUDurodiVideoPlayer::initWithFrame(const Rect& frame) {
  auto player = std::make_shared<DUDurodiVideoPlayer>(frame);
  player->setupPlayerView();
  return player;
}

DUDurodiVideoPlayer::DUDurodiVideoPlayer(const Rect& frame)
    : frame_(frame), view_(std::make_shared<View>(frame)) {
  view_->setClipsToBounds(true);
}

// By now no weak pointer to this player can be locked, so a late callback does nothing. The time
// observer is taken off while the platform player still exists.
DUDurodiVideoPlayer::~DUDurodiVideoPlayer() {
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
  removePlayerTimerObserver();
  if (avPlayer_) avPlayer_->pause();
  if (hideBarsTimer_) hideBarsTimer_->invalidate();
}

void DUDurodiVideoPlayer::setupPlayerView() {
  playerView_ = DUDurodiPlayerLayerView::make();
  playerView_->setFrame(view_->bounds());
  view_->addSubview(playerView_);
  playerView_->setNeedsUpdateConstraints();
  playerView_->closeButton()->setHidden(hideCloseButton_);

  // Controls belong to the overlay, which this player owns. A strong capture in their handlers
  // would form a cycle and keep the player alive for good.
  std::weak_ptr<DUDurodiVideoPlayer> weak = weak_from_this();
  const auto on = [weak](const std::shared_ptr<platform::Control>& control, unsigned events,
                         void (DUDurodiVideoPlayer::*action)()) {
    control->addTarget(
        [weak, action](platform::Control&) {
          if (auto self = weak.lock()) ((*self).*action)();
        },
        events);
  };
  using platform::ControlEventTouchCancel;
  using platform::ControlEventTouchDown;
  using platform::ControlEventTouchUpInside;
  using platform::ControlEventTouchUpOutside;
  using platform::ControlEventValueChanged;
  on(playerView_->playButton(), ControlEventTouchUpInside, &DUDurodiVideoPlayer::playAction);
  on(playerView_->fullScreenButton(), ControlEventTouchUpInside,
     &DUDurodiVideoPlayer::fullScreenMode);
  on(playerView_->backButton(), ControlEventTouchUpInside, &DUDurodiVideoPlayer::backAction);
  on(playerView_->closeButton(), ControlEventTouchUpInside, &DUDurodiVideoPlayer::dismiss);
  on(playerView_->sourceButton(), ControlEventTouchUpInside,
     &DUDurodiVideoPlayer::changeSourceAction);
  on(playerView_->albumsButton(), ControlEventTouchUpInside, &DUDurodiVideoPlayer::albumsAction);
  on(playerView_->playSlider(), ControlEventTouchDown,
     &DUDurodiVideoPlayer::playSliderBeginScrubbing);
  // All three ways a touch can finish count as the end of a drag; otherwise a finger lifted
  // outside the slider would leave it without its time observer.
  on(playerView_->playSlider(),
     ControlEventTouchUpInside | ControlEventTouchUpOutside | ControlEventTouchCancel,
     &DUDurodiVideoPlayer::playSliderEndScrubbing);
  on(playerView_->playSlider(), ControlEventValueChanged, &DUDurodiVideoPlayer::playSliderScrub);
  playerView_->setDidSelectedSource([weak](const DUDurodiVideoModel& source) {
    if (auto self = weak.lock()) self->prepareForPlaySource(source);
  });
  // The overlay hands back an album object, while the delegate expects an index. The match is by
  // pointer, the first one wins, and an album that is not in the list is ignored.
  playerView_->setDidSelectedAlbum([weak](const std::shared_ptr<DUDurodiAlbumsModel>& album) {
    auto self = weak.lock();
    if (!self) return;
    const auto& list = self->albums_;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i] != album) continue;
      self->tellDelegate([&](DUDurodiVideoPlayerDelegate& d) {
        d.videoPlayerDidSelectAlbumsAtIndex(*self, static_cast<long>(i));
      });
      return;
    }
  });
  tap_ = std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tapGesture();
  });
  // Touches still reach the views below, so the buttons and the slider keep working under the tap
  // recognizer.
  tap_->setCancelsTouchesInView(false);
  view_->addGestureRecognizer(tap_);
}

// The delegate is held weakly and locked just for the call; without one the message is dropped.
void DUDurodiVideoPlayer::tellDelegate(
    const std::function<void(DUDurodiVideoPlayerDelegate&)>& message) {
  if (auto delegate = delegate_.lock()) message(*delegate);
}

void DUDurodiVideoPlayer::setVideoTitle(const std::optional<std::string>& title) {
  videoTitle_ = title;
  playerView_->titleLabel()->setText(title.value_or(""));
}

void DUDurodiVideoPlayer::setSources(const std::vector<DUDurodiVideoModel>& sources) {
  // An unchanged list keeps the running player. A source without a label equals nothing, not even
  // its own copy, so a list containing one always counts as new.
  if (sources == sources_) return;
  sources_ = sources;
  playerView_->setSources(sources_);
  if (avPlayer_) {
    pause();
    // pause has just cleared this flag; it is set again so that the next source starts by itself
    // once its player is ready.
    autoPlaying_ = true;
  }
  // The dropped video's download would otherwise run on to its end.
  aa_cancleTask(avPlayerItem_);
  // A seek of the dropped player is never answered to the new one.
  isSeeking_ = false;
  scrubPending_ = false;
  scrubEndPending_ = false;
  // The item and its observers stay until prepareForPlaySource replaces them, but the time
  // observer has to leave the player before that player is dropped.
  removePlayerTimerObserver();
  avPlayer_.reset();
  playerObservation_.reset();
  // A new list starts afresh: the next chosen source is prepared, even when it equals the last.
  currentVideo_.reset();
  // Makes the next play honour the start position in lastSeconds_ and report a beginning rather
  // than a resumption.
  isFirstPlay_ = true;
}

void DUDurodiVideoPlayer::setAlbums(const DUDurodiAlbumsList& albums) {
  albums_ = albums;
  playerView_->setAlbums(albums_);
}

void DUDurodiVideoPlayer::setCurrentAlbumIndex(long index) {
  currentAlbumIndex_ = index;
  playerView_->setCurrentAlbumIndex(index);
}

// The flag is kept as well as applied, since hiding the bars, full screen and showInWindow touch
// the close button only while it is false.
void DUDurodiVideoPlayer::setHideCloseButton(bool hide) {
  hideCloseButton_ = hide;
  playerView_->closeButton()->setHidden(hide);
}

void DUDurodiVideoPlayer::setHideTopViewWhenOutFullScreen() {
  playerView_->backButton()->setHidden(true);
  playerView_->titleLabel()->setHidden(true);
  playerView_->topView()->setHidden(true);
  playerView_->closeButton()->setHidden(true);
}

void DUDurodiVideoPlayer::playSourceAtIndex(long index, double seekTime) {
  // Stored even when there are no sources yet. It takes effect in the first play after setSources,
  // and a value below 1, such as the default -1, means the beginning.
  lastSeconds_ = seekTime;
  if (sources_.empty()) return;
  // An index out of range falls back to the first source: with three sources, both 5 and -1 select
  // 0.
  if (index < 0 || index >= static_cast<long>(sources_.size())) index = 0;
  const auto& source = sources_[static_cast<std::size_t>(index)];
  // The old download is cancelled only when the address really changes, so choosing the same video
  // again lets it continue.
  if (currentVideo_ && currentVideo_->sourceURL && currentVideo_->sourceURL != source.sourceURL) {
    aa_cancleTask(avPlayerItem_);
  }
  playerView_->setCurrentSourceIndex(index);
  prepareForPlaySource(source);
}

void DUDurodiVideoPlayer::startLoading() {
  if (!loadingView_) {
    loadingView_ =
        std::make_shared<platform::ActivityIndicator>(platform::ActivityIndicatorStyle::WhiteLarge);
  }
  // Runs on repeated calls too, since stopLoading takes the spinner out of the view. Having a
  // superview is what isLoading tests.
  view_->addSubview(loadingView_);
  view_->bringSubviewToFront(loadingView_);
  loadingView_->setCenter(playerView_->center());
  loadingView_->startAnimating();
}

void DUDurodiVideoPlayer::stopLoading() {
  if (!loadingView_) return;
  loadingView_->stopAnimating();
  loadingView_->removeFromSuperview();
}

void DUDurodiVideoPlayer::setControlsEnabled(bool enabled) {
  playerView_->playButton()->setEnabled(enabled);
  playerView_->playSlider()->setEnabled(enabled);
}

// Must run before avPlayerItem_ is replaced, so that callbacks of the old item no longer reach
// this player. The end notification is the only one removed here.
void DUDurodiVideoPlayer::stopObservingItem() {
  removePlayerTimerObserver();
  itemObservation_.reset();
  platform::NotificationCenter::defaultCenter().removeObserversOf(
      this, PlayerItem::kDidPlayToEndNotification);
}

void DUDurodiVideoPlayer::observeItem() {
  // The number is never read: the shared pointer serves as the token under which both item
  // observers are registered, and each item gets a fresh one.
  itemObservation_ = std::make_shared<int>(0);
  std::weak_ptr<DUDurodiVideoPlayer> weak = weak_from_this();
  avPlayerItem_->playbackBufferEmpty.observe(itemObservation_, [weak](bool empty, bool) {
    auto self = weak.lock();
    if (self && empty) self->bufferingSomeSecond();
  });
  avPlayerItem_->status.observe(itemObservation_,
                                [weak](PlayerItem::Status status, PlayerItem::Status) {
                                  if (auto self = weak.lock()) self->itemStatusChanged(status);
                                });
  platform::NotificationCenter::defaultCenter().addObserver(
      PlayerItem::kDidPlayToEndNotification, this, [weak](const platform::Notification& note) {
        auto self = weak.lock();
        // The notification is registered without naming an item, so the end of another player's
        // video can arrive here too and has to be filtered out.
        if (self && self->avPlayerItem_ && note.objectPointer() == self->avPlayerItem_.get()) {
          self->playerItemDidReachEnd();
        }
      });
}

void DUDurodiVideoPlayer::prepareForPlaySource(const DUDurodiVideoModel& source) {
  // Choosing the current source again only resumes it. The comparison needs labels on both sides,
  // so an unlabelled source is prepared anew each time.
  if (currentVideo_ && source == *currentVideo_) {
    play();
    return;
  }
  startLoading();
  setControlsEnabled(false);
  if (avPlayerItem_) stopObservingItem();
  const std::string url = source.sourceURL.value_or("");
  avPlayerItem_ = aa_playerItemWithURL(url, weak_from_this());
  double start = 0;
  if (avPlayer_) {
    // A change of definition resumes five seconds early, and a start below one second becomes 0:
    // at 42 s it continues from 37, at 5.5 s from 0.
    start = avPlayer_->currentTime() - 5;
    if (start < 1) start = 0;
    // A switch in a running player streams unless the file is already cached.
    if (!aa_cacheFileExistsWithURL(url)) {
      // The caching item made above is given up, its task cancelled, and a plain item takes its
      // place. This has to happen before observeItem, which attaches to whatever avPlayerItem_
      // holds.
      aa_cancleTask(avPlayerItem_);
      avPlayerItem_ = PlayerItem::withURL(url);
    }
  }
  observeItem();
  std::weak_ptr<DUDurodiVideoPlayer> weak = weak_from_this();
  if (avPlayer_) {
    avPlayer_->replaceCurrentItem(avPlayerItem_);
    // After a swap, playback resumes whether or not the seek finished, and without asking
    // autoPlaying_. The controls stay disabled until then.
    avPlayer_->seekTo(start, [weak](bool) {
      auto self = weak.lock();
      if (!self) return;
      self->stopLoading();
      self->play();
      self->setControlsEnabled(true);
    });
  } else {
    // A new player is not started here. playerStatusChanged does that once it is ready, and only
    // if autoPlaying_ is still set.
    avPlayer_ = Player::withItem(avPlayerItem_);
    playerObservation_ = std::make_shared<int>(0);
    avPlayer_->status.observe(playerObservation_, [weak](Player::Status status, Player::Status) {
      if (auto self = weak.lock()) self->playerStatusChanged(status);
    });
    playerView_->setPlayer(avPlayer_);
  }
  // Set last, since the comparison at the top needs the previous source.
  currentVideo_ = source;
}

void DUDurodiVideoPlayer::playerStatusChanged(Player::Status status) {
  if (status == Player::Status::Unknown) return;
  // An item that failed before the player became ready: its failure was told already.
  if (itemFailed()) {
    stopLoading();
    return;
  }
  if (status == Player::Status::ReadyToPlay) {
    // A pause made while the video was loading has cleared autoPlaying_, so the video then waits
    // for the play button.
    if (autoPlaying_) play();
    setControlsEnabled(true);
  } else {
    playerView_->setPlaying(false);
    YQTool::showMessage("当前视频资源不可播放");
  }
  stopLoading();
}

void DUDurodiVideoPlayer::itemStatusChanged(PlayerItem::Status status) {
  if (status == PlayerItem::Status::ReadyToPlay) {
    initPlaySliderTimer();
  } else if (status == PlayerItem::Status::Failed) {
    // Nothing more arrives: no buffering step may wait for it. A player already playing it
    // (it turned ready first) stops.
    endBuffering();
    // Pausing only when playing spares the delegate a stop message for a video that never started.
    if (isPlaying.get()) pause();
    playerView_->setPlaying(false);
    // The first source decides, and its address is also the one the alert passes on for a new
    // download.
    if (!sources_.empty() && isLocalFile(sources_.front().sourceURL)) {
      showDamagedFileAlert();
    } else {
      YQTool::showMessage("当前视频资源不可播放");
    }
  }
}

bool DUDurodiVideoPlayer::itemFailed() const {
  return avPlayerItem_ && avPlayerItem_->status.get() == PlayerItem::Status::Failed;
}

// Leaves isPlaying true even when buffering has just begun, because the buffering timer reads it
// to decide whether to resume.
void DUDurodiVideoPlayer::play() {
  // A failed item never plays, whichever came first, its failure or the player's readiness.
  if (itemFailed()) return;
  if (avPlayerItem_ && !avPlayerItem_->playbackLikelyToKeepUp.get()) bufferingSomeSecond();
  playerView_->setPlaying(true);
  isPlaying.set(true);
  if (isFirstPlay_) {
    if (avPlayer_) {
      if (lastSeconds_ >= 1) {
        std::weak_ptr<Player> player = avPlayer_;
        // Playback begins only when the seek is done, so the opening frames do not flash by. The
        // callback holds the platform player weakly and does nothing if it has been replaced and
        // released.
        avPlayer_->seekTo(lastSeconds_, [player](bool) {
          if (auto p = player.lock()) p->play();
        });
      } else {
        avPlayer_->play();
      }
    }
    // The first play of a list is told as videoPlayerDidBeginPlay, later ones as a plain change of
    // the playing state.
    isFirstPlay_ = false;
    tellDelegate([this](DUDurodiVideoPlayerDelegate& d) { d.videoPlayerDidBeginPlay(*this); });
  } else {
    if (avPlayer_) avPlayer_->play();
    tellDelegate([this](DUDurodiVideoPlayerDelegate& d) { d.videoPlayer(*this, true); });
  }
  hideBarView();
}

void DUDurodiVideoPlayer::pause() {
  playerView_->setPlaying(false);
  isPlaying.set(false);
  // Keeps a player that turns ready later from starting against the pause. setSources has to set
  // the flag again for this reason.
  autoPlaying_ = false;
  if (avPlayer_) avPlayer_->pause();
  tellDelegate([this](DUDurodiVideoPlayerDelegate& d) { d.videoPlayer(*this, false); });
}

void DUDurodiVideoPlayer::playAction() {
  // Taps are ignored until the player is ready; before that, autoPlaying_ alone governs the start.
  if (!avPlayer_ || avPlayer_->status.get() != Player::Status::ReadyToPlay) return;
  if (isPlaying.get()) {
    pause();
  } else {
    play();
  }
}

// The order matters: pausing, cancelling the task and removing observers all need the player or
// the item, which are dropped afterwards. A buffering pause still pending finds isPlaying false
// when it ends and merely releases the shared flag.
void DUDurodiVideoPlayer::cancelPlay() {
  pause();
  aa_cancleTask(avPlayerItem_);
  if (avPlayerItem_) stopObservingItem();
  removePlayerTimerObserver();
  avPlayerItem_.reset();
  avPlayer_.reset();
  isSeeking_ = false;
  scrubPending_ = false;
  scrubEndPending_ = false;
  playerObservation_.reset();
  // Forgetting the source makes a later choice of the same one prepare it again instead of calling
  // play without a player.
  currentVideo_.reset();
  stopLoading();
}

// Stops the item's caching task only; the player, the item and their observers stay in place.
void DUDurodiVideoPlayer::cancelPlayerTask() { aa_cancleTask(avPlayerItem_); }

// Holds playback for kBufferingPause seconds, then resumes if isPlaying is still true and repeats
// while the item is unlikely to keep up. With the 2 s pause, a slow stream is checked again every
// two seconds.
void DUDurodiVideoPlayer::bufferingSomeSecond() {
  if (itemFailed()) return;
  startLoading();
  if (gDurodiBufferingPause) return;
  gDurodiBufferingPause = true;
  if (avPlayer_) avPlayer_->pause();
  keptForBuffering().push_back(shared_from_this());
  std::weak_ptr<DUDurodiVideoPlayer> weak = weak_from_this();
  bufferingTimer_ = MainQueue::shared().after(kBufferingPause, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->bufferingTimer_.reset();
    auto& kept = keptForBuffering();
    // The local strong pointer keeps the player alive for the rest of this callback, even if the
    // list held the last other reference.
    if (auto at = std::find(kept.begin(), kept.end(), self); at != kept.end()) kept.erase(at);
    self->stopLoading();
    if (self->isPlaying.get()) {
      if (self->avPlayer_) self->avPlayer_->play();
      // Released before the next round, since bufferingSomeSecond returns early while the flag is
      // set.
      gDurodiBufferingPause = false;
      if (self->avPlayerItem_ && !self->avPlayerItem_->playbackLikelyToKeepUp.get()) {
        self->bufferingSomeSecond();
      }
    } else {
      gDurodiBufferingPause = false;
    }
  });
}

void DUDurodiVideoPlayer::endBuffering() {
  stopLoading();
  // A timer exists only in the player that set the shared flag, so a pause held by another player
  // is left alone.
  if (!bufferingTimer_) return;
  // This player holds the process-wide pause: release it for the others.
  bufferingTimer_->invalidate();
  bufferingTimer_.reset();
  gDurodiBufferingPause = false;
  auto& kept = keptForBuffering();
  if (auto at = std::find(kept.begin(), kept.end(), shared_from_this()); at != kept.end()) {
    kept.erase(at);
  }
}

// NaN stands for "not known yet", while infinity is passed through for endless streams. Callers
// have to test for NaN first and then for a finite value.
double DUDurodiVideoPlayer::playerItemDuration() const {
  if (!avPlayer_ || !avPlayer_->currentItem() ||
      avPlayer_->currentItem()->status.get() != PlayerItem::Status::ReadyToPlay) {
    return std::nan("");
  }
  return avPlayer_->currentItem()->duration();
}

void DUDurodiVideoPlayer::removePlayerTimerObserver() {
  if (!avPlayerObserver_) return;
  // Goes through observerPlayer_ rather than avPlayer_, since an observer must be removed from the
  // player that created it. A second call finds no id and returns.
  if (auto player = observerPlayer_.lock()) player->removeTimeObserver(*avPlayerObserver_);
  avPlayerObserver_.reset();
  observerPlayer_.reset();
}

// The caller removes any earlier observer first, because the stored id is overwritten. The negated
// test for a positive interval also catches NaN, which a length of 0 over a width of 0 gives.
void DUDurodiVideoPlayer::addPlayerTimerObserver(double interval) {
  if (!avPlayer_) return;
  // A width or length of 0 would give no interval at all.
  if (!(interval > 0) || !std::isfinite(interval)) interval = kFallbackInterval;
  std::weak_ptr<DUDurodiVideoPlayer> weak = weak_from_this();
  avPlayerObserver_ = avPlayer_->addPeriodicTimeObserver(interval, [weak](double) {
    if (auto self = weak.lock()) self->syncPlaySlider();
  });
  observerPlayer_ = avPlayer_;
}

void DUDurodiVideoPlayer::initPlaySliderTimer() {
  const double total = playerItemDuration();
  if (std::isnan(total)) return;
  removePlayerTimerObserver();
  const double width = playerView_->playSlider()->frame().width();
  // One tick per half point of slider travel: 600 s on a slider 300 points wide gives 0.5 * 600 /
  // 300 = 1 s, in which the thumb moves half a point.
  addPlayerTimerObserver(std::isfinite(total) ? 0.5 * total / width : kFallbackInterval);
  if (std::isfinite(total)) {
    playerView_->playSlider()->setMaximumValue(total);
    playerView_->durationLabel()->setText(formatStringFromSeconds(total));
  }
  // Stored even for an endless stream, so duration can return infinity.
  duration_ = total;
}

void DUDurodiVideoPlayer::syncPlaySlider() {
  const double total = playerItemDuration();
  if (std::isnan(total)) {
    playerView_->playSlider()->setMinimumValue(0);
    return;
  }
  // An endless stream has no place on the slider, so neither the labels nor currentTime nor the
  // delegate are updated for it.
  if (!std::isfinite(total)) return;
  const double t = avPlayer_->currentTime();
  playerView_->currentTimeLabel()->setText(formatStringFromSeconds(t));
  playerView_->playSlider()->setValue(t, true);
  currentTime.set(t);
  tellDelegate([this, t](DUDurodiVideoPlayerDelegate& d) { d.videoPlayerCurrentTime(*this, t); });
}

void DUDurodiVideoPlayer::playSliderBeginScrubbing() {
  pause();
  // Without this the periodic update would pull the thumb from under the finger. The missing
  // observer also tells finishScrubbing that there is something to restore.
  removePlayerTimerObserver();
}

void DUDurodiVideoPlayer::playSliderScrub() {
  if (!avPlayer_) return;
  // Only the latest position is kept. If the thumb passes 20 and 30 while a seek to 10 runs, the
  // next seek goes straight to 30.
  scrubTarget_ = playerView_->playSlider()->value();
  if (isSeeking_) {
    // The thumb moved on while a seek runs: go where it rests once that seek is done.
    scrubPending_ = true;
    return;
  }
  seekToScrubTarget();
}

void DUDurodiVideoPlayer::seekToScrubTarget() {
  isSeeking_ = true;
  avPlayer_->pause();
  aa_setSeekFlag(avPlayerItem_);
  std::weak_ptr<DUDurodiVideoPlayer> weak = weak_from_this();
  std::weak_ptr<Player> seeking = avPlayer_;
  avPlayer_->seekTo(scrubTarget_, [weak, seeking](bool) {
    // The result is handled in a later turn of the main queue, so a follow-up seek never starts
    // inside the callback of the one before.
    MainQueue::shared().async([weak, seeking] {
      auto self = weak.lock();
      // An answer from a replaced player must not clear isSeeking_, which may already belong to a
      // seek of the new one.
      if (!self || !self->avPlayer_ || self->avPlayer_ != seeking.lock()) return;
      self->isSeeking_ = false;
      // A waiting position goes before a waiting end, so the last place of the thumb is reached
      // before the time observer comes back.
      if (std::exchange(self->scrubPending_, false)) {
        self->seekToScrubTarget();
        return;
      }
      if (std::exchange(self->scrubEndPending_, false)) {
        self->finishScrubbing();
        return;
      }
      // Reached when the thumb rests but has not been released: the picture runs on while
      // isPlaying stays false from the start of the drag.
      self->avPlayer_->play();
    });
  });
}

void DUDurodiVideoPlayer::playSliderEndScrubbing() {
  // A drag that began, moved and ended at once still has its seeks to run: the time observer
  // would move the thumb back meanwhile.
  if (isSeeking_) {
    scrubEndPending_ = true;
    return;
  }
  finishScrubbing();
}

void DUDurodiVideoPlayer::finishScrubbing() {
  // An observer in place means no drag is open, so playback is left as it is.
  if (avPlayerObserver_) return;
  const double total = playerItemDuration();
  if (std::isnan(total)) return;
  // An endless stream resumes without a time observer, as syncPlaySlider would show nothing for
  // it.
  if (!std::isfinite(total)) {
    play();
    return;
  }
  double interval = 0.5 * total / playerView_->playSlider()->frame().width();
  // A slider without width would give an infinite interval. It is replaced here, so the fallback
  // of addPlayerTimerObserver is not reached.
  if (!(interval > 0) || !std::isfinite(interval)) interval = 0.01;
  addPlayerTimerObserver(interval);
  play();
}

void DUDurodiVideoPlayer::playerItemDidReachEnd() {
  // Rewound before the stop, so the position kept for a finished video is its start.
  if (avPlayer_) {
    avPlayer_->seekTo(0);
    syncPlaySlider();
  }
  playerView_->setPlaying(false);
  // Set directly instead of through pause, so autoPlaying_ survives and the delegate hears of an
  // end, not of a pause.
  isPlaying.set(false);
  tellDelegate([this](DUDurodiVideoPlayerDelegate& d) { d.videoPlayerDidEndPlay(*this); });
}

std::string DUDurodiVideoPlayer::formatStringFromSeconds(double seconds) {
  // Negative and non-finite times count as 0. Rounding up turns 59.2 into 60, shown as "01:00".
  const double rounded = std::ceil(std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0);
  const long long s = platform::Numbers::clampedWhole<long long>(rounded);
  char text[32];
  // 3539 is 58:59, the last value in the short form; 3540 already reads "00:59:00".
  if (s <= 3539) {
    std::snprintf(text, sizeof text, "%02lld:%02lld", (s / 60) % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", (s / 3600) % 24, (s / 60) % 60,
                  s % 60);
  }
  return text;
}

// Each call restarts the countdown, so the bars go kHideBarsAfter seconds after the latest play or
// tap that left them visible.
void DUDurodiVideoPlayer::hideBarView() {
  if (playerView_->isHideBottomView()) return;
  if (hideBarsTimer_) hideBarsTimer_->invalidate();
  std::weak_ptr<DUDurodiVideoPlayer> weak = weak_from_this();
  hideBarsTimer_ = MainQueue::shared().after(kHideBarsAfter, [weak] {
    if (auto self = weak.lock()) self->animateHideBarView();
  });
}

void DUDurodiVideoPlayer::animateHideBarView() {
  playerView_->setHideTopView(true);
  playerView_->setHideBottomView(true);
  // Outside full screen the close button stays when the bars go, so a floating player can still be
  // closed.
  if (!hideCloseButton_) playerView_->closeButton()->setHidden(playerView_->isFullScreen());
  if (playerView_->isHideBottomView()) playerView_->setShowSourceView(false);
}

void DUDurodiVideoPlayer::tapGesture() {
  // An open album list takes the tap for itself: it closes and the bars stay as they were.
  if (playerView_->isShowAlbumsViwe()) {
    playerView_->setShowAlbumsView(false);
    return;
  }
  playerView_->setHideTopView(!playerView_->isHideTopView());
  playerView_->setHideBottomView(!playerView_->isHideBottomView());
  if (playerView_->isHideBottomView()) {
    playerView_->setShowSourceView(false);
  } else {
    if (!hideCloseButton_) playerView_->closeButton()->setHidden(playerView_->isFullScreen());
    hideBarView();
  }
  // Further taps are ignored for kTapPause seconds, so a double tap does not show the bars and
  // hide them at once. The job holds the recognizer weakly and may outlive the player.
  tap_->setEnabled(false);
  std::weak_ptr<platform::TapGestureRecognizer> tap = tap_;
  MainQueue::shared().after(kTapPause, [tap] {
    if (auto recognizer = tap.lock()) recognizer->setEnabled(true);
  });
}

void DUDurodiVideoPlayer::changeSourceAction() {
  playerView_->setShowSourceView(!playerView_->isShowSourceView());
}

void DUDurodiVideoPlayer::albumsAction() {
  playerView_->setShowAlbumsView(!playerView_->isShowAlbumsViwe());
}

void DUDurodiVideoPlayer::fullScreenMode() {
  // Asks the overlay, whose flag changes when the animation completes, whereas isFullScreenMode
  // changes as soon as the transition starts.
  if (playerView_->isFullScreen()) {
    exitFullScreen();
  } else {
    enterFullScreen();
  }
}

void DUDurodiVideoPlayer::enterFullScreen() {
  tellDelegate([this](DUDurodiVideoPlayerDelegate& d) { d.videoPlayerWillEnterFullScreen(*this); });
  isFullScreenMode.set(true);
  const auto screen = platform::Display::main().bounds();
  const double W = screen.width();
  const double H = screen.height();
  // The strong reference keeps the player alive until the animation has completed.
  auto self = shared_from_this();
  View::animate(
      kFadeDuration,
      [self, W, H] {
        // Swaps the sides around the screen's centre, so the quarter turn fills it. On a 390 by
        // 844 screen the frame is (-227, 227, 844, 390), with its centre at (195, 422). It is set
        // before the rotation because it describes the unrotated view.
        self->view_->setFrame({(W - H) / 2, (H - W) / 2, H, W});
        self->playerView_->setFrame(self->view_->bounds());
        if (self->isLoading()) self->loadingView_->setCenter(self->playerView_->center());
        self->view_->setTransform(platform::Transform::rotation(std::numbers::pi / 2));
      },
      [self](bool) {
        platform::Application::shared().setStatusBarHidden(true, false);
        auto& overlay = *self->playerView_;
        overlay.topView()->setHidden(false);
        overlay.backButton()->setHidden(false);
        overlay.titleLabel()->setHidden(false);
        overlay.setFullSecreen(true);
        if (!self->hideCloseButton_) overlay.closeButton()->setHidden(true);
        self->view_->setNeedsLayout();
        self->view_->layoutIfNeeded();
        self->tellDelegate(
            [&](DUDurodiVideoPlayerDelegate& d) { d.videoPlayerDidEnterFullScreen(*self); });
      });
}

void DUDurodiVideoPlayer::exitFullScreen() {
  tellDelegate([this](DUDurodiVideoPlayerDelegate& d) { d.videoPlayerWillExitFullScreen(*this); });
  isFullScreenMode.set(false);
  platform::Application::shared().setStatusBarHidden(false, false);
  auto& overlay = *playerView_;
  overlay.topView()->setHidden(true);
  overlay.backButton()->setHidden(true);
  overlay.titleLabel()->setHidden(true);
  if (!hideCloseButton_) overlay.closeButton()->setHidden(false);
  auto self = shared_from_this();
  View::animate(
      kFadeDuration,
      [self] {
        // The rotation is undone first, as frame_ describes the upright view. frame_ comes from
        // the constructor or the latest animateToFrame.
        self->view_->setTransform(platform::Transform::identity());
        self->view_->setFrame(self->frame_);
        self->playerView_->setFrame(self->view_->bounds());
        if (self->isLoading()) self->loadingView_->setCenter(self->playerView_->center());
        self->playerView_->setNeedsUpdateConstraints();
      },
      [self](bool) {
        self->playerView_->setFullSecreen(false);
        self->tellDelegate(
            [&](DUDurodiVideoPlayerDelegate& d) { d.videoPlayerDidExitFullScreen(*self); });
      });
}

void DUDurodiVideoPlayer::showInWindow() {
  auto window = platform::Application::shared().keyWindow();
  // Falls back to the first window when none is key. With no window at all nothing is shown and
  // showInWindowMode_ stays as it was.
  if (!window) {
    auto windows = platform::Application::shared().windows();
    if (!windows.empty()) window = windows.front();
  }
  if (!window) return;
  window->addSubview(view_);
  view_->setAlpha(0);
  auto view = view_;
  View::animate(kFadeDuration, [view] { view->setAlpha(1); });
  showInWindowMode_ = true;
  playerView_->backButton()->setHidden(true);
  playerView_->titleLabel()->setHidden(true);
  playerView_->topView()->setHidden(true);
  if (!hideCloseButton_) playerView_->closeButton()->setHidden(false);
}

void DUDurodiVideoPlayer::showInWindowWithFullScreen() {
  showInWindow();
  // fullScreenMode toggles, so this enters full screen only if the overlay is not in it already.
  fullScreenMode();
}

void DUDurodiVideoPlayer::animateToFrame(const Rect& frame) {
  if (!showInWindowMode_ || isFullScreenMode.get()) return;
  // Remembered so that leaving full screen later returns to this place. Calls made in full screen,
  // or when not floating in a window, are ignored and leave it unchanged.
  frame_ = frame;
  auto self = shared_from_this();
  View::animate(
      0.2,
      [self, frame] {
        self->view_->setFrame(frame);
        self->playerView_->setFrame(self->view_->bounds());
      },
      [self](bool) { self->view_->layoutIfNeeded(); });
}

void DUDurodiVideoPlayer::dismiss() {
  // The download stops in either mode; fading out and removing the view apply only to a floating
  // player.
  aa_cancleTask(avPlayerItem_);
  if (!showInWindowMode_) return;
  // Cleared before the fade, so a second call during it does not start another. The pause waits
  // for the fade to finish.
  showInWindowMode_ = false;
  auto self = shared_from_this();
  View::animate(
      kFadeDuration, [self] { self->view_->setAlpha(0); },
      [self](bool) {
        self->pause();
        self->view_->removeFromSuperview();
      });
}

void DUDurodiVideoPlayer::backAction() {
  // Full screen is left first, so the back action and the delegate are called after the way out
  // has begun.
  if (playerView_->isFullScreen()) fullScreenMode();
  if (backButtonAction_) backButtonAction_();
  tellDelegate([this](DUDurodiVideoPlayerDelegate& d) { d.videoPlayerDidBackButtonPress(*this); });
}

void DUDurodiVideoPlayer::showDamagedFileAlert() {
  auto root = YQTool::keyRootViewController();
  if (!root) return;
  auto alert = platform::AlertController::make("视频文件损坏", "是否立即重新下载视频？");
  std::weak_ptr<DUDurodiVideoPlayer> weak = weak_from_this();
  alert->addAction(platform::AlertAction::make(
      "确定", platform::AlertActionStyle::Default, [weak](platform::AlertAction&) {
        auto self = weak.lock();
        if (!self) return;
        // Playback is torn down before the view fades. cancelPlay leaves sources_ alone, so the
        // address is still there for the redownload below.
        self->cancelPlay();
        self->dismiss();
        if (self->redownloadAction_ && !self->sources_.empty() &&
            self->sources_.front().sourceURL) {
          self->redownloadAction_(*self->sources_.front().sourceURL);
        }
      }));
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel,
                                               [weak](platform::AlertAction&) {
                                                 // Declining closes the player in the same way but
                                                 // asks for no new download.
                                                 if (auto self = weak.lock()) {
                                                   self->cancelPlay();
                                                   self->dismiss();
                                                 }
                                               }));
  root->present(alert, true);
}
