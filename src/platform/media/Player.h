#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/base/Observable.h"
#include "platform/base/Timer.h"
#include "platform/media/PlayerItem.h"

namespace platform::testing {
class MediaControls;
}

namespace platform {

// Plays one item at a time on the main queue's clock. Time runs while the rate is not 0, the
// player and its item are ready and the item's buffer is not empty; it stops where the bytes
// that have arrived end (the item's buffer runs empty) and at the item's end, where the player
// pauses and posts PlayerItem::kDidPlayToEndNotification. Periodic time observers are called
// while time runs and after each seek.
class Player : public std::enable_shared_from_this<Player> {
 public:
  enum class Status { Unknown, ReadyToPlay, Failed };
  using TimeObserverId = unsigned long long;
  using TimeCallback = std::function<void(double seconds)>;
  using SeekCompletion = std::function<void(bool finished)>;

  static std::shared_ptr<Player> withItem(std::shared_ptr<PlayerItem> item);
  static std::shared_ptr<Player> withURL(const std::string& url);
  Player();
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Turns ready on a later main-queue turn (tests may delay it: MediaControls).
  Observable<Status> status{Status::Unknown};

  void replaceCurrentItem(std::shared_ptr<PlayerItem> item);
  const std::shared_ptr<PlayerItem>& currentItem() const { return item_; }

  // Rate 1 and 0. A rate asked before the item is ready applies once it is.
  void play() { setRate(1); }
  void pause() { setRate(0); }
  void setRate(double rate);
  double rate() const { return rate_; }
  double currentTime() const;
  // Moves the position (clamped to the item) and calls `done` on a later main-queue turn:
  // true, or false when a later seek or another item overrode it first.
  void seekTo(double seconds, SeekCompletion done = {});

  TimeObserverId addPeriodicTimeObserver(double interval, TimeCallback callback);
  void removeTimeObserver(TimeObserverId id);

 private:
  friend class testing::MediaControls;

  void becomeReady();
  void update();
  void updateOnce();
  void boundaryReached();
  void reachEnd();
  void notifyObservers();
  void interruptSeek();
  double clampToItem(double seconds) const;

  std::shared_ptr<PlayerItem> item_;
  unsigned long long itemObservation_ = 0;
  double rate_ = 0;
  bool running_ = false;
  double position_ = 0;  // at anchor_
  double anchor_ = 0;    // main-queue time of the last update
  bool updating_ = false;
  bool updateAgain_ = false;
  TimerPtr boundaryTimer_;
  TimerPtr readyTimer_;
  struct Seek {
    unsigned long long id;
    SeekCompletion done;
  };
  std::optional<Seek> pendingSeek_;
  unsigned long long nextSeek_ = 1;
  struct Observer {
    TimeCallback callback;
    TimerPtr timer;
  };
  std::map<TimeObserverId, Observer> observers_;
  TimeObserverId nextObserverId_ = 1;

  static double readinessDelay_;  // tests
};

}  // namespace platform
