#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Observable.h"
#include "platform/media/Player.h"
#include "platform/ui/Geometry.h"
#include "store/DUDurodiVideoModel.h"
#include "store/DUDurodiVideoPlayerDelegate.h"

namespace platform {
class View;
}

// The floating video player as the offline list uses it: a view that fades into the key
// window, plays one of its sources, and offers to download a local file again when it does not
// play.
class DUDurodiVideoPlayer : public std::enable_shared_from_this<DUDurodiVideoPlayer> {
 public:
  static constexpr double kFadeDuration = 0.3;
  using RedownloadAction = std::function<void(const std::string& url)>;

  static std::shared_ptr<DUDurodiVideoPlayer> initWithFrame(const platform::Rect& frame);
  explicit DUDurodiVideoPlayer(const platform::Rect& frame);
  ~DUDurodiVideoPlayer();

  const std::shared_ptr<platform::View>& view() const { return view_; }
  bool hideCloseButton() const { return hideCloseButton_; }
  void setHideCloseButton(bool hide) { hideCloseButton_ = hide; }
  const std::optional<std::string>& videoTitle() const { return videoTitle_; }
  void setVideoTitle(const std::optional<std::string>& title) { videoTitle_ = title; }
  const std::vector<DUDurodiVideoModel>& sources() const { return sources_; }
  // A different list stops what plays; the next play is a first play.
  void setSources(const std::vector<DUDurodiVideoModel>& sources);
  void setRedownloadAction(RedownloadAction action) { redownloadAction_ = std::move(action); }

  bool isShowInWindowMode() const { return windowMode_; }
  void showInWindow();
  // Plays the source from its start (index outside the list: the first).
  void playSourceAtIndex(std::size_t index);
  // The same, from `seekTime` seconds into the item.
  void playSourceAtIndex(std::size_t index, double seekTime);
  std::optional<std::size_t> currentSourceIndex() const { return currentIndex_; }
  void dismiss();

  const std::shared_ptr<platform::Player>& player() const { return player_; }
  bool autoplay() const { return autoPlaying_; }
  void setAutoPlaying(bool autoPlaying) { autoPlaying_ = autoPlaying; }
  bool hideTopViewWhenOutFullScreen() const { return hideTopViewWhenOutFullScreen_; }
  void setHideTopViewWhenOutFullScreen(bool hide) { hideTopViewWhenOutFullScreen_ = hide; }
  void setDelegate(const std::shared_ptr<DUDurodiVideoPlayerDelegate>& delegate) {
    delegate_ = delegate;
  }

  // Play and pause the current item (nothing without one).
  void play();
  void pause();
  // Stops and drops the item (one more pause is reported).
  void cancelPlay();
  // Enters full screen, or leaves it when in it.
  void fullScreenMode();
  // The current item reached its end.
  void itemDidReachEnd();
  // Moves the position of a playing item (the player's clock in tests).
  void setPlayingTime(double seconds);

  platform::Observable<bool> isPlaying{false};
  platform::Observable<bool> isFullScreenMode{false};
  platform::Observable<double> currentTime{0.0};
  platform::Observable<double> duration{0.0};

 private:
  void stop();
  void showDamagedFileAlert();

  std::shared_ptr<platform::View> view_;
  bool hideCloseButton_ = true;
  std::optional<std::string> videoTitle_;
  std::vector<DUDurodiVideoModel> sources_;
  RedownloadAction redownloadAction_;
  bool windowMode_ = false;
  std::shared_ptr<platform::Player> player_;
  std::shared_ptr<platform::PlayerItem> item_;
  bool autoPlaying_ = true;
  bool hideTopViewWhenOutFullScreen_ = false;
  bool begun_ = false;
  std::optional<std::size_t> currentIndex_;
  std::weak_ptr<DUDurodiVideoPlayerDelegate> delegate_;
};
