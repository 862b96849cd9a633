#include "platform/media/Player.h"

#include <algorithm>
#include <cmath>

#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"

namespace platform {

std::shared_ptr<Player> Player::withItem(std::shared_ptr<PlayerItem> item) {
  auto player = std::make_shared<Player>();
  player->replaceCurrentItem(std::move(item));
  return player;
}

Player::~Player() {
  if (endTimer_) endTimer_->invalidate();
  for (auto& [id, observer] : observers_) observer.timer->invalidate();
  if (item_ && itemObservation_) item_->status.removeObservation(itemObservation_);
}

void Player::replaceCurrentItem(std::shared_ptr<PlayerItem> item) {
  stopClock();
  if (item_ && itemObservation_) item_->status.removeObservation(itemObservation_);
  item_ = std::move(item);
  position_ = 0;
  itemObservation_ = 0;
  if (!item_) return;
  std::weak_ptr<Player> weakSelf = weak_from_this();
  itemObservation_ =
      item_->status.observe([weakSelf](const PlayerItem::Status& now, const PlayerItem::Status&) {
        auto self = weakSelf.lock();
        if (self && now == PlayerItem::Status::ReadyToPlay && self->wantsPlay_) self->startClock();
      });
  item_->prepare();
}

void Player::play() {
  wantsPlay_ = true;
  if (item_ && item_->status.get() == PlayerItem::Status::ReadyToPlay) startClock();
}

void Player::pause() {
  wantsPlay_ = false;
  stopClock();
}

double Player::currentTime() const {
  double t = position_;
  if (playing_) t += MainQueue::shared().now() - anchor_;
  if (item_) {
    const double d = item_->duration();
    if (std::isfinite(d) && d > 0) t = std::min(t, d);
  }
  return t;
}

void Player::seekTo(double seconds, std::function<void(bool)> done) {
  const bool wasPlaying = playing_;
  stopClock();
  position_ = std::max(0.0, seconds);
  if (wasPlaying) startClock();
  notifyObservers();
  if (done) MainQueue::shared().async([done] { done(true); });
}

void Player::startClock() {
  if (playing_ || !item_) return;
  playing_ = true;
  anchor_ = MainQueue::shared().now();
  scheduleEnd();
}

void Player::stopClock() {
  if (!playing_) return;
  position_ = currentTime();
  playing_ = false;
  if (endTimer_) endTimer_->invalidate();
  endTimer_.reset();
}

void Player::scheduleEnd() {
  const double d = item_ ? item_->duration() : 0;
  if (!std::isfinite(d) || d <= 0) return;
  std::weak_ptr<Player> weakSelf = weak_from_this();
  endTimer_ = MainQueue::shared().after(d - position_, [weakSelf] {
    if (auto self = weakSelf.lock()) self->reachEnd();
  });
}

void Player::reachEnd() {
  stopClock();
  wantsPlay_ = false;
  position_ = item_->duration();
  notifyObservers();
  NotificationCenter::defaultCenter().post(PlayerItem::kDidPlayToEndNotification, nullptr,
                                           static_cast<const void*>(item_.get()));
}

Player::TimeObserverId Player::addPeriodicTimeObserver(double interval, TimeCallback callback) {
  const TimeObserverId id = nextObserverId_++;
  std::weak_ptr<Player> weakSelf = weak_from_this();
  auto timer = MainQueue::shared().every(interval, [weakSelf, id] {
    auto self = weakSelf.lock();
    if (!self || !self->playing_) return;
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

void Player::notifyObservers() {
  std::vector<TimeCallback> callbacks;
  for (auto& [id, observer] : observers_) callbacks.push_back(observer.callback);
  const double t = currentTime();
  for (auto& callback : callbacks) callback(t);
}

}  // namespace platform
