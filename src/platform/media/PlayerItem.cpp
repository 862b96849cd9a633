#include "platform/media/PlayerItem.h"

#include <cmath>
#include <limits>

#include "platform/base/MainQueue.h"

namespace platform {

std::shared_ptr<PlayerItem> PlayerItem::withAsset(std::shared_ptr<MediaAsset> asset) {
  return std::make_shared<PlayerItem>(std::move(asset));
}

std::shared_ptr<PlayerItem> PlayerItem::withURL(const std::string& url) {
  return withAsset(MediaAsset::withURL(url));
}

PlayerItem::PlayerItem(std::shared_ptr<MediaAsset> asset) : asset_(std::move(asset)) {}

double PlayerItem::duration() const {
  if (status.get() != Status::ReadyToPlay) return std::numeric_limits<double>::quiet_NaN();
  return asset_->duration();
}

void PlayerItem::prepare() {
  if (preparing_ || status.get() != Status::Unknown) return;
  preparing_ = true;
  // A dropped item is not revived by a late answer.
  std::weak_ptr<PlayerItem> weakSelf = weak_from_this();
  auto asset = asset_;
  asset->loadValuesAsynchronously({"playable", "duration"}, [weakSelf, asset]() {
    MainQueue::shared().async([weakSelf, asset] {
      if (auto self = weakSelf.lock()) {
        self->status = asset->isPlayable() ? Status::ReadyToPlay : Status::Failed;
      }
    });
  });
}

}  // namespace platform
