/*
 * Plays one URL and turns the player item's state into notifications. play() or prepareToPlay()
 * creates the item and player, whose property changes all arrive in itemChanged; that starts
 * pending playback, reports load state and passes failures to finish. Reaching the end also leads
 * to finish, which reports once per play. shutdown() is final: later calls to prepare or play do
 * nothing.
 */
#include "platform/ui/NetworkVideoPlayer.h"

#include <cmath>

#include "platform/base/NotificationCenter.h"
#include "platform/base/ScreenChanges.h"

namespace platform {

std::shared_ptr<NetworkVideoPlayer> NetworkVideoPlayer::withContentURL(const std::string& url) {
  return std::make_shared<NetworkVideoPlayer>(url);
}

NetworkVideoPlayer::NetworkVideoPlayer(std::string url)
    : url_(std::move(url)), view_(std::make_shared<PlayerView>()) {
  view_->setVideoGravity(VideoGravity::ResizeAspect);
}

NetworkVideoPlayer::~NetworkVideoPlayer() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
}

void NetworkVideoPlayer::prepareToPlay() {
  // Item and player are created once; a second call, or one after shutdown, returns here.
  if (player_ || shutDown_) return;
  item_ = PlayerItem::withURL(url_);
  player_ = Player::withItem(item_);
  view_->setPlayer(player_);
  // Callbacks hold the player weakly, so a pending observation does not keep it alive.
  std::weak_ptr<NetworkVideoPlayer> weak = weak_from_this();
  auto changed = [weak](const auto&, const auto&) {
    if (auto self = weak.lock()) self->itemChanged();
  };
  item_->status.observe(weak_from_this().lock(), changed);
  item_->playbackBufferEmpty.observe(weak_from_this().lock(), changed);
  item_->playbackLikelyToKeepUp.observe(weak_from_this().lock(), changed);
  // Used only to compare identity. The observer is registered by name alone, so the end of another
  // item must be filtered out.
  const void* item = item_.get();
  NotificationCenter::defaultCenter().addObserver(PlayerItem::kDidPlayToEndNotification, this,
                                                  [weak, item](const Notification& n) {
                                                    auto self = weak.lock();
                                                    if (self && n.objectPointer() == item)
                                                      self->finish(FinishReason::PlaybackEnded);
                                                  });
}

void NetworkVideoPlayer::play() {
  if (shutDown_) return;
  // Before the item is ready this only records the wish, and itemChanged starts playback later.
  // Clearing finished_ lets a replay report its own end.
  wantsPlay_ = true;
  finished_ = false;
  prepareToPlay();
  if (prepared_) player_->play();
}

void NetworkVideoPlayer::pause() {
  // Unless autoplay_ is set, this also cancels a start still waiting for the item to become ready.
  wantsPlay_ = false;
  if (player_) player_->pause();
}

bool NetworkVideoPlayer::isPlaying() const { return player_ && player_->rate() != 0 && prepared_; }

void NetworkVideoPlayer::shutdown() {
  if (shutDown_) return;
  // Set first, so item changes triggered by the steps below are ignored.
  shutDown_ = true;
  NotificationCenter::defaultCenter().removeObserversOf(this);
  if (player_) player_->pause();
  if (item_) item_->asset()->cancelLoading();
  view_->setPlayer(nullptr);
  player_.reset();
  item_.reset();
}

double NetworkVideoPlayer::currentPlaybackTime() const {
  return player_ ? player_->currentTime() : 0;
}

void NetworkVideoPlayer::setCurrentPlaybackTime(double seconds) {
  ScreenChanges::mark();
  if (player_) player_->seekTo(seconds);
}

double NetworkVideoPlayer::duration() const {
  if (!prepared_) return 0;
  const double d = item_->duration();
  // An infinite or NaN length is reported as 0.
  return std::isfinite(d) ? d : 0;
}

double NetworkVideoPlayer::playableDuration() const {
  return prepared_ ? item_->loadedDuration() : 0;
}

unsigned NetworkVideoPlayer::computeLoadState() const {
  if (!prepared_ || item_->status.get() != PlayerItem::Status::ReadyToPlay) {
    return LoadStateUnknown;
  }
  unsigned state = 0;
  // An empty buffer decides between playable and stalled, so these two never appear together. A
  // filled buffer that is likely to keep up gives Playable and PlaythroughOK.
  if (!item_->playbackBufferEmpty.get()) state |= LoadStatePlayable;
  if (item_->playbackLikelyToKeepUp.get()) state |= LoadStatePlaythroughOK;
  if (item_->playbackBufferEmpty.get()) state |= LoadStateStalled;
  return state;
}

void NetworkVideoPlayer::itemChanged() {
  if (shutDown_ || !item_) return;
  // Must come before the load state, which stays unknown until prepared_ is set. On the first
  // ready change, listeners thus hear of preparation before any load state.
  if (!prepared_ && item_->status.get() == PlayerItem::Status::ReadyToPlay) {
    prepared_ = true;
    post(kPreparedToPlayDidChangeNotification);
    if (autoplay_ || wantsPlay_) {
      wantsPlay_ = true;
      player_->play();
    }
  }
  const unsigned state = computeLoadState();
  // Three properties share this callback, so an unchanged state is not posted again.
  if (state != loadState_) {
    loadState_ = state;
    post(kLoadStateDidChangeNotification);
  }
  if (item_->status.get() == PlayerItem::Status::Failed) finish(FinishReason::PlaybackError);
}

void NetworkVideoPlayer::finish(FinishReason reason) {
  if (finished_ || shutDown_) return;
  // Set before posting, so a listener that calls play() to start over is not overwritten
  // afterwards.
  finished_ = true;
  wantsPlay_ = false;
  post(kPlaybackDidFinishNotification, {{kFinishReasonKey, static_cast<int>(reason)}});
}

void NetworkVideoPlayer::post(const char* name, nlohmann::json userInfo) {
  // The player itself is the notification's object, which lets listeners tell several players
  // apart.
  NotificationCenter::defaultCenter().post(name, std::move(userInfo),
                                           static_cast<const void*>(this));
}

}  // namespace platform
