#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform::testing {
class MediaControls;
}

namespace platform {

// What the lock screen shows of the sound that plays.
struct NowPlayingInfo {
  std::string title;
  // The cover picture (a platform::Image, kept opaque so that media does not depend on the
  // UI kit); empty for none.
  std::shared_ptr<const void> artwork;
  double playbackDuration = 0;     // seconds
  double elapsedPlaybackTime = 0;  // seconds
  double playbackRate = 1;
};

// The process's now-playing information, kept for tests (nothing is shown). Main thread.
class NowPlayingInfoCenter {
 public:
  static NowPlayingInfoCenter& shared();

  void setNowPlayingInfo(std::optional<NowPlayingInfo> info) {
    info_ = std::move(info);
    ++updates_;
  }
  const std::optional<NowPlayingInfo>& nowPlayingInfo() const { return info_; }
  // How many times it was set.
  int updateCount() const { return updates_; }

 private:
  friend class testing::MediaControls;
  void reset() {
    info_.reset();
    updates_ = 0;
  }

  std::optional<NowPlayingInfo> info_;
  int updates_ = 0;
};

}  // namespace platform
