#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/base/Timer.h"
#include "platform/media/PlayerItem.h"

namespace platform {

// Plays one item on the main queue's clock: time runs while the rate is 1, stops at the item's
// end (posting PlayerItem::kDidPlayToEndNotification and pausing there), and periodic time
// observers are called on the main queue while playing and after each seek.
class Player : public std::enable_shared_from_this<Player> {
 public:
  using TimeObserverId = unsigned long long;
  using TimeCallback = std::function<void(double seconds)>;

  static std::shared_ptr<Player> withItem(std::shared_ptr<PlayerItem> item);
  Player() = default;
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void replaceCurrentItem(std::shared_ptr<PlayerItem> item);
  const std::shared_ptr<PlayerItem>& currentItem() const { return item_; }

  // Playing asked before the item is ready starts once it is.
  void play();
  void pause();
  double rate() const { return playing_ ? 1.0 : 0.0; }
  double currentTime() const;
  void seekTo(double seconds, std::function<void(bool finished)> done = {});

  TimeObserverId addPeriodicTimeObserver(double interval, TimeCallback callback);
  void removeTimeObserver(TimeObserverId id);

 private:
  void startClock();
  void stopClock();
  void scheduleEnd();
  void reachEnd();
  void notifyObservers();

  std::shared_ptr<PlayerItem> item_;
  bool wantsPlay_ = false;
  bool playing_ = false;
  double position_ = 0;  // at anchor_
  double anchor_ = 0;    // main-queue time when playing last started
  TimerPtr endTimer_;
  struct Observer {
    TimeCallback callback;
    TimerPtr timer;
  };
  std::map<TimeObserverId, Observer> observers_;
  TimeObserverId nextObserverId_ = 1;
  unsigned long long itemObservation_ = 0;
};

}  // namespace platform
