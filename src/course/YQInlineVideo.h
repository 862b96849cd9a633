#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "player/DUDurodiVideoModel.h"
#include "player/DUDurodiVideoPlayer.h"
#include "player/DUDurodiVideoPlayerDelegate.h"

// A video that plays in place of its cover picture, as a course section and a channel's
// introduction show theirs: the player is made over the cover with its corners rounded (not in
// full screen), without a close button or, outside full screen, a top bar, and plays the best
// definition on Wi-Fi, else the plainest. Its owner hears when it starts or stops playing and
// when it enters or leaves full screen, and, when it asks, of the play position.
class YQInlineVideo {
 public:
  struct Reports {
    std::function<void(bool playing)> playingChanged;
    std::function<void(bool full)> fullScreenChanged;
    std::function<void(double seconds)> positionChanged;  // observed only when set
  };

  explicit YQInlineVideo(platform::RoundedCornerMask corners);
  ~YQInlineVideo();
  YQInlineVideo(const YQInlineVideo&) = delete;
  YQInlineVideo& operator=(const YQInlineVideo&) = delete;

  const std::shared_ptr<DUDurodiVideoPlayer>& player() const { return player_; }
  // Makes the player at the place of `cover` in `root`, reporting its end to `delegate` and
  // the rest through `reports`.
  void makeOver(platform::View& cover, const platform::ViewPtr& root,
                std::weak_ptr<DUDurodiVideoPlayerDelegate> delegate, Reports reports);
  // Plays `sources` (plainest first) under `title`, from `seekTime` when it is not negative.
  void play(const std::optional<std::string>& title, const std::vector<DUDurodiVideoModel>& sources,
            double seekTime = -1);
  // Ends the reports of this player; a new player reports again.
  void stopReports() { observations_.reset(); }
  // Stops the player and takes it off the screen.
  void cancel();

 private:
  void observe();

  platform::RoundedCornerMask corners_;
  Reports reports_;
  std::shared_ptr<DUDurodiVideoPlayer> player_;
  // The observations of the current player end with this token.
  std::shared_ptr<int> observations_;
};
