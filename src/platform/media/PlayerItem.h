#pragma once

#include <memory>

#include "platform/base/Observable.h"
#include "platform/media/MediaAsset.h"

namespace platform {

// One item a player plays. Its status turns ready (or failed, for a file that does not play)
// on a later main-queue turn after a player takes it.
class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
 public:
  enum class Status { Unknown, ReadyToPlay, Failed };
  // Posted on the main queue when an item plays to its end; the object is the item's address.
  static constexpr const char* kDidPlayToEndNotification = "platform.PlayerItemDidPlayToEndTime";

  static std::shared_ptr<PlayerItem> withAsset(std::shared_ptr<MediaAsset> asset);
  static std::shared_ptr<PlayerItem> withURL(const std::string& url);
  explicit PlayerItem(std::shared_ptr<MediaAsset> asset);

  const std::shared_ptr<MediaAsset>& asset() const { return asset_; }
  Observable<Status> status{Status::Unknown};
  // Seconds; NaN (invalid) until the item is ready; infinity for a stream without an end.
  double duration() const;

  // Called by the player that takes the item.
  void prepare();

 private:
  std::shared_ptr<MediaAsset> asset_;
  bool preparing_ = false;
};

}  // namespace platform
