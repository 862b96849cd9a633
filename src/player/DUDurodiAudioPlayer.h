#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "player/DUDurodiAudioPlayerDelegate.h"

// The audio player of the audio screen and the practice screens: plays one address at a time
// on the platform player, with items from the caching item factory, and reports a fixed set of
// numbered states and the position to one delegate. Main thread only.
class DUDurodiAudioPlayer : public std::enable_shared_from_this<DUDurodiAudioPlayer> {
 public:
  // The numbers cross to every caller.
  static constexpr long kStateLoading = 0;
  static constexpr long kStateReady = 1;
  static constexpr long kStatePlaying = 2;  // started from ready, or by auto-play
  static constexpr long kStateResumed = 3;
  static constexpr long kStatePaused = 4;
  static constexpr long kStateEnded = 5;
  static constexpr long kStateFailed = 6;

  static constexpr double kPositionInterval = 0.2;
  static constexpr double kScrubPositionInterval = 0.5;
  static constexpr double kBufferingPause = 2;
  static constexpr double kAutoPlayCheck = 1;

  using SeekDone = std::function<void()>;

  static std::shared_ptr<DUDurodiAudioPlayer> initWithDelegate(
      std::weak_ptr<DUDurodiAudioPlayerDelegate> delegate);
  static std::shared_ptr<DUDurodiAudioPlayer> init() { return initWithDelegate({}); }
  DUDurodiAudioPlayer() = default;
  ~DUDurodiAudioPlayer();
  DUDurodiAudioPlayer(const DUDurodiAudioPlayer&) = delete;
  DUDurodiAudioPlayer& operator=(const DUDurodiAudioPlayer&) = delete;

  // Prepares the address (nothing without one). Set auto-play first for the sound to start.
  void replacePlayerItemURL(const std::optional<std::string>& url);
  bool isAutoPlay() const { return autoPlay_; }
  void setAutoPlay(bool autoPlay) { autoPlay_ = autoPlay; }

  void play();
  void pause();
  // Ends playing for good: no item, no platform player, no more state reports.
  void cancelPlay();
  // Seeks (to 0 at the least) and plays; `done` runs after the seek, only when one was made.
  // False when no seek was made (no item ready).
  bool seekToTime(double seconds, SeekDone done = {});
  // Bracket a slider drag: the first pauses and stops position reports, the second restarts
  // them (every 0.5 s) and plays.
  void willSeekToTime();
  void endSeekToTime();

  // The ready item's length as "mm:ss"; nothing while no item is ready.
  std::optional<std::string> durationFormatString() const;
  // "mm:ss" of the seconds rounded up; hours are dropped.
  static std::string formatStringFromSeconds(double seconds);

  bool isPlaying() const { return avPlayer_ && avPlayer_->rate() != 0; }
  long state() const { return state_; }
  double duration() const { return duration_; }
  double currentTime() const { return currentTime_; }
  const std::shared_ptr<platform::Player>& avPlayer() const { return avPlayer_; }
  const std::shared_ptr<platform::PlayerItem>& avPlayerItem() const { return avPlayerItem_; }
  const std::optional<std::string>& playerItemURL() const { return playerItemURL_; }
  std::weak_ptr<DUDurodiAudioPlayerDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<DUDurodiAudioPlayerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  bool hasPositionObserver() const { return positionObserver_.has_value(); }

  // One buffering pause at a time for every audio player of the process.
  static bool isBufferingPauseRunning();
  static void resetBufferingPause();  // tests

 private:
  void setState(long state);
  void tellDelegate(const std::function<void(DUDurodiAudioPlayerDelegate&)>& message);
  void observeInterruptions();
  void interrupted(bool began);
  void itemStatusChanged(platform::PlayerItem::Status status);
  void playerStatusChanged(platform::Player::Status status);
  void itemDidReachEnd();
  void bufferingSomeSecond();
  void bufferingPauseEnded();
  double readyItemDuration() const;
  void addPositionObserver(double interval);
  void removePositionObserver();
  void positionTick();

  std::weak_ptr<DUDurodiAudioPlayerDelegate> delegate_;
  std::shared_ptr<platform::Player> avPlayer_;
  std::shared_ptr<platform::PlayerItem> avPlayerItem_;
  std::optional<std::string> playerItemURL_;
  bool autoPlay_ = false;
  long state_ = kStateLoading;
  double duration_ = 0;
  double currentTime_ = 0;
  bool reportsStates_ = true;

  // Owners of observations: the current item's status, every item's buffer flag (a late
  // report of an earlier item acts on the current one), the platform player's status.
  std::shared_ptr<int> itemStatusObservation_;
  std::shared_ptr<int> bufferObservation_ = std::make_shared<int>(0);
  std::shared_ptr<int> playerObservation_;
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
  std::optional<platform::Player::TimeObserverId> positionObserver_;
  // This player's buffering pause holds the platform player paused.
  bool holdsBufferingPause_ = false;
  // Whether the sound ran when the current interruption began.
  bool playingBeforeInterruption_ = false;
};
