/*
 * Keeps a playback clock for one item at a time. The time is a stored position plus, while the
 * clock runs, the seconds since an anchor multiplied by the rate. Changes of rate, item, item
 * status or loaded data, as well as seeks, lead to update(), which folds the elapsed time into the
 * position, decides again whether the clock runs and arms one timer for the next point where it
 * must stop. Timers and deferred callbacks go through the main queue, and no lock guards the
 * state.
 */
#include "platform/media/Player.h"

#include <algorithm>
#include <cmath>

#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"

namespace platform {

double Player::readinessDelay_ = 0;

std::shared_ptr<Player> Player::withItem(std::shared_ptr<PlayerItem> item) {
  auto player = std::make_shared<Player>();
  player->replaceCurrentItem(std::move(item));
  return player;
}

std::shared_ptr<Player> Player::withURL(const std::string& url) {
  return withItem(PlayerItem::withURL(url));
}

Player::Player() {
  // The weak reference is not there yet in the constructor; the timer finds the player through
  // a raw pointer it cancels in the destructor.
  readyTimer_ = MainQueue::shared().after(readinessDelay_, [this] { becomeReady(); });
}

// The item is shared and may outlive the player, so the player's observation and load handler are
// taken off it here.
Player::~Player() {
  if (readyTimer_) readyTimer_->invalidate();
  if (boundaryTimer_) boundaryTimer_->invalidate();
  for (auto& [id, observer] : observers_) observer.timer->invalidate();
  if (item_) {
    if (itemObservation_) item_->status.removeObservation(itemObservation_);
    item_->setLoadHandler(nullptr);
  }
}

void Player::becomeReady() {
  readyTimer_.reset();
  if (status.get() != Status::Unknown) return;
  status = Status::ReadyToPlay;
  // A rate or item set earlier was only stored; this pass can start the clock for it.
  update();
}

void Player::replaceCurrentItem(std::shared_ptr<PlayerItem> item) {
  interruptSeek();
  if (item_) {
    if (itemObservation_) item_->status.removeObservation(itemObservation_);
    item_->setLoadHandler(nullptr);
  }
  item_ = std::move(item);
  itemObservation_ = 0;
  position_ = 0;
  anchor_ = MainQueue::shared().now();
  // rate_ is kept, so a player that was playing goes on with the new item once that is ready.
  running_ = false;
  if (item_) {
    std::weak_ptr<Player> weak = weak_from_this();
    itemObservation_ =
        item_->status.observe([weak](const PlayerItem::Status&, const PlayerItem::Status&) {
          if (auto self = weak.lock()) self->update();
        });
    item_->setLoadHandler([weak] {
      if (auto self = weak.lock()) self->update();
    });
    item_->prepare();
  }
  update();
}

void Player::setRate(double rate) {
  if (rate < 0) rate = 0;  // this stand-in does not play backwards
  // Time played so far is fixed at the old rate first. After 10 s at rate 1, switching to 2
  // without this would read 20 instead of 10.
  position_ = currentTime();
  anchor_ = MainQueue::shared().now();
  rate_ = rate;
  update();
}

double Player::clampToItem(double seconds) const {
  seconds = std::max(0.0, seconds);
  if (item_) {
    const double d = item_->duration();
    // An item whose duration is not finite sets no upper limit.
    if (std::isfinite(d)) seconds = std::min(seconds, d);
  }
  return seconds;
}

double Player::currentTime() const {
  double t = position_;
  if (running_) t += (MainQueue::shared().now() - anchor_) * rate_;
  return clampToItem(t);
}

void Player::seekTo(double seconds, SeekCompletion done) {
  interruptSeek();
  position_ = clampToItem(seconds);
  anchor_ = MainQueue::shared().now();
  const auto id = nextSeek_++;
  pendingSeek_ = Seek{id, std::move(done)};
  if (item_) item_->seekedTo(position_);
  update();
  notifyObservers();
  std::weak_ptr<Player> weak = weak_from_this();
  MainQueue::shared().async([weak, id] {
    auto self = weak.lock();
    // A later seek or a change of item has already answered this one with false, so a missing or
    // different id means there is nothing left to do.
    if (!self || !self->pendingSeek_ || self->pendingSeek_->id != id) return;
    // Taken out and cleared before the call, so that the completion may itself start a seek.
    auto finished = std::move(self->pendingSeek_->done);
    self->pendingSeek_.reset();
    if (finished) finished(true);
  });
}

void Player::interruptSeek() {
  if (!pendingSeek_) return;
  auto done = std::move(pendingSeek_->done);
  pendingSeek_.reset();
  if (done) MainQueue::shared().async([done] { done(false); });
}

void Player::update() {
  // Observers of the item's flags may call back into the player; their changes are taken in
  // a second pass instead of inside the first.
  if (updating_) {
    updateAgain_ = true;
    return;
  }
  updating_ = true;
  do {
    updateAgain_ = false;
    updateOnce();
  } while (updateAgain_);
  updating_ = false;
}

void Player::updateOnce() {
  // Must come before running_ is decided again, since currentTime() counts the elapsed stretch by
  // the old value.
  position_ = currentTime();
  anchor_ = MainQueue::shared().now();
  if (item_) item_->refreshBuffer(position_);
  const bool ready = status.get() == Status::ReadyToPlay && item_ &&
                     item_->status.get() == PlayerItem::Status::ReadyToPlay;
  running_ = ready && rate_ > 0 && !item_->playbackBufferEmpty.get();
  if (boundaryTimer_) boundaryTimer_->invalidate();
  boundaryTimer_.reset();
  if (!running_) return;
  const double boundary = std::min(item_->duration(), item_->loadedDuration());
  if (!std::isfinite(boundary)) return;
  std::weak_ptr<Player> weak = weak_from_this();
  // With 20 s loaded of 60, position 5 and rate 2, the timer fires after 7.5 s. running_
  // guarantees a rate above zero for the division.
  boundaryTimer_ = MainQueue::shared().after(std::max(0.0, boundary - position_) / rate_, [weak] {
    if (auto self = weak.lock()) self->boundaryReached();
  });
}

void Player::boundaryReached() {
  boundaryTimer_.reset();
  if (!item_) return;
  const double d = item_->duration();
  // currentTime() never exceeds the duration, and the small tolerance absorbs rounding in the
  // clock's arithmetic.
  if (std::isfinite(d) && currentTime() >= d - 1e-9) {
    reachEnd();
  } else {
    update();  // the bytes ran out: the buffer is empty now
  }
}

void Player::reachEnd() {
  position_ = item_->duration();
  anchor_ = MainQueue::shared().now();
  // With the rate at zero, update() stops the clock and arms no further timer at the end.
  rate_ = 0;
  update();
  notifyObservers();
  NotificationCenter::defaultCenter().post(PlayerItem::kDidPlayToEndNotification, nullptr,
                                           static_cast<const void*>(item_.get()));
}

Player::TimeObserverId Player::addPeriodicTimeObserver(double interval, TimeCallback callback) {
  const TimeObserverId id = nextObserverId_++;
  std::weak_ptr<Player> weak = weak_from_this();
  auto timer = MainQueue::shared().every(interval, [weak, id] {
    auto self = weak.lock();
    // Ticks that fall while the clock stands still are dropped, not delivered later.
    if (!self || !self->running_) return;
    auto it = self->observers_.find(id);
    if (it != self->observers_.end()) {
      auto callback = it->second.callback;  // it may remove itself
      callback(self->currentTime());
    }
  });
  observers_[id] = Observer{std::move(callback), timer};
  return id;
}

void Player::removeTimeObserver(TimeObserverId id) {
  auto it = observers_.find(id);
  if (it == observers_.end()) return;
  it->second.timer->invalidate();
  observers_.erase(it);
}

// Works on copies, so a callback may add or remove observers; one removed during the round is
// still called in it. All get the same time.
void Player::notifyObservers() {
  std::vector<TimeCallback> callbacks;
  for (auto& [id, observer] : observers_) callbacks.push_back(observer.callback);
  const double t = currentTime();
  for (auto& callback : callbacks) callback(t);
}

}  // namespace platform
