/*
 * Turns what an asset reports into the status, error and buffer flags of one item. prepare()
 * subscribes to the asset, and each change runs through assetChanged(), which settles the status
 * and then calls the load handler. The position told through seekedTo() or refreshBuffer() is kept
 * in position_, the point loadedDuration() measures from. No method here leaves Failed once it is
 * set.
 */
#include "platform/media/PlayerItem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/MediaError.h"

namespace platform {

std::shared_ptr<PlayerItem> PlayerItem::withAsset(std::shared_ptr<MediaAsset> asset) {
  return std::make_shared<PlayerItem>(std::move(asset));
}

std::shared_ptr<PlayerItem> PlayerItem::withURL(const std::string& url) {
  return withAsset(MediaAsset::withURL(url));
}

PlayerItem::PlayerItem(std::shared_ptr<MediaAsset> asset) : asset_(std::move(asset)) {}

PlayerItem::~PlayerItem() {
  if (assetHandler_) asset_->removeChangeHandler(assetHandler_);
}

double PlayerItem::duration() const {
  if (status.get() != Status::ReadyToPlay) return std::numeric_limits<double>::quiet_NaN();
  return asset_->duration();
}

double PlayerItem::loadedDuration() const {
  if (status.get() != Status::ReadyToPlay) return 0;
  const double loaded = asset_->loadedDuration(position_);
  return stalledAt_ ? std::min(loaded, *stalledAt_) : loaded;
}

void PlayerItem::setAttachedObject(const std::string& key, std::shared_ptr<void> object) {
  if (object) {
    attached_[key] = std::move(object);
  } else {
    attached_.erase(key);
  }
}

std::shared_ptr<void> PlayerItem::attachedObject(const std::string& key) const {
  auto it = attached_.find(key);
  return it == attached_.end() ? nullptr : it->second;
}

void PlayerItem::prepare() {
  // The handler id doubles as the mark that loading has begun, so a second call does nothing.
  if (assetHandler_) return;
  // A strong pointer would make a cycle (item, asset, handler, item) and keep the item alive.
  std::weak_ptr<PlayerItem> weak = weak_from_this();
  assetHandler_ = asset_->addChangeHandler([weak] {
    if (auto self = weak.lock()) self->assetChanged();
  });
  asset_->load();
  // An asset loaded before still makes the item ready on a later turn, as a fresh one does.
  MainQueue::shared().async([weak] {
    if (auto self = weak.lock()) self->assetChanged();
  });
}

void PlayerItem::assetChanged() {
  if (status.get() == Status::Failed) return;
  // Checked before isPlayable(), so an asset with an error can't turn the item ready.
  const auto& assetError = asset_->error();
  if (assetError) {
    fail(*assetError);
    return;
  }
  if (status.get() == Status::Unknown && asset_->isPlayable()) status = Status::ReadyToPlay;
  if (loadHandler_) loadHandler_();
}

void PlayerItem::fail(const Error& error) {
  if (status.get() == Status::Failed) return;
  const bool wasReady = status.get() == Status::ReadyToPlay;
  // Set before the status, so whoever reacts to Failed finds error() filled.
  error_ = error;
  status = Status::Failed;
  if (wasReady) {
    NotificationCenter::defaultCenter().post(kFailedToPlayToEndNotification, nullptr,
                                             static_cast<const void*>(this));
  }
  if (loadHandler_) loadHandler_();
}

void PlayerItem::seekedTo(double position) {
  position_ = position;
  if (status.get() == Status::ReadyToPlay) asset_->requestFrom(position);
}

void PlayerItem::refreshBuffer(double position) {
  // Must come first: loadedDuration() below reads it.
  position_ = position;
  if (status.get() != Status::ReadyToPlay) return;
  const double d = duration();
  const double loaded = loadedDuration();
  // With 10 s in all and 9 loaded, position 8 is neither empty nor keeping up (1 s ahead, 2
  // needed); once all 10 are loaded, even position 9.5 keeps up.
  const bool all = loaded >= d;
  const bool empty = !all && loaded - position <= 1e-9;
  const bool keepsUp = all || loaded - position >= kKeepUpSeconds;
  if (playbackBufferEmpty.get() != empty) playbackBufferEmpty = empty;
  if (playbackLikelyToKeepUp.get() != keepsUp) playbackLikelyToKeepUp = keepsUp;
}

}  // namespace platform
