#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Observable.h"
#include "platform/media/MediaAsset.h"
#include "platform/net/Error.h"

namespace platform::testing {
class MediaControls;
}

namespace platform {

// One item a player plays. Its status turns ready (or failed, with an error) on the main queue
// once its asset has been read; its buffer flags follow how far the bytes have arrived
// against the play position of the player that has it.
class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
 public:
  enum class Status { Unknown, ReadyToPlay, Failed };
  // Posted on the main queue when an item plays to its end; the object is the item's address.
  static constexpr const char* kDidPlayToEndNotification = "platform.PlayerItemDidPlayToEndTime";
  // Posted when an item that was ready fails (a stream cut off); the object is its address.
  static constexpr const char* kFailedToPlayToEndNotification =
      "platform.PlayerItemFailedToPlayToEndTime";
  // Play-ahead the item needs before it is likely to keep up, in seconds.
  static constexpr double kKeepUpSeconds = 2;

  static std::shared_ptr<PlayerItem> withAsset(std::shared_ptr<MediaAsset> asset);
  static std::shared_ptr<PlayerItem> withURL(const std::string& url);
  explicit PlayerItem(std::shared_ptr<MediaAsset> asset);
  ~PlayerItem();
  PlayerItem(const PlayerItem&) = delete;
  PlayerItem& operator=(const PlayerItem&) = delete;

  const std::shared_ptr<MediaAsset>& asset() const { return asset_; }
  Observable<Status> status{Status::Unknown};
  Observable<bool> playbackBufferEmpty{true};
  Observable<bool> playbackLikelyToKeepUp{false};
  // Why the item failed.
  const std::optional<Error>& error() const { return error_; }
  // Seconds; NaN (invalid) until the item is ready; infinity for a stream without an end.
  double duration() const;
  // Where the bytes that have arrived around the play position end, in seconds.
  double loadedDuration() const;

  // An object that lives as long as the item (a loader that feeds its asset).
  void setAttachedObject(const std::string& key, std::shared_ptr<void> object);
  std::shared_ptr<void> attachedObject(const std::string& key) const;

  // The player's side: starts loading, and hears of every change of what has arrived.
  void prepare();
  void setLoadHandler(std::function<void()> handler) { loadHandler_ = std::move(handler); }
  // Sets the buffer flags for a play position.
  void refreshBuffer(double position);
  // The player jumped: bytes there are wanted first.
  void seekedTo(double position);

 private:
  friend class testing::MediaControls;

  void assetChanged();
  void fail(const Error& error);

  std::shared_ptr<MediaAsset> asset_;
  MediaAsset::ChangeId assetHandler_ = 0;
  std::optional<Error> error_;
  std::optional<double> stalledAt_;
  double position_ =
      0;  // the play position the player last told  // tests: no more bytes count beyond this time
  std::map<std::string, std::shared_ptr<void>> attached_;
  std::function<void()> loadHandler_;
};

}  // namespace platform
