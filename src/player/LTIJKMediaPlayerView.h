#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/NetworkVideoPlayer.h"
#include "platform/ui/View.h"
#include "player/DUDurodiVideoModel.h"
#include "player/LTIJKMediaPlayerControl.h"

// The video view of published contents: the caller adds it at a frame, gives it sources and a
// title and plays one source on the network video player (never cached). It lays its overlay
// over the picture, handles the overlay's buttons and slider, goes to full screen and back,
// turns with the device only in full screen, can pause in the background and fades out when
// dismissed.
class LTIJKMediaPlayerView : public platform::View {
 public:
  static constexpr double kFullScreenDuration = 0.3;
  static constexpr double kTurnDuration = 0.5;
  static constexpr double kDismissDuration = 0.3;
  static constexpr const char* kReadingCircleScreen = "YQReaderClubViewController";

  static std::shared_ptr<LTIJKMediaPlayerView> initWithFrame(const platform::Rect& frame);
  explicit LTIJKMediaPlayerView(const platform::Rect& frame);
  ~LTIJKMediaPlayerView() override;

  const std::vector<DUDurodiVideoModel>& sources() const { return sources_; }
  void setSources(std::vector<DUDurodiVideoModel> sources) { sources_ = std::move(sources); }
  const std::optional<std::string>& videoTitle() const { return videoTitle_; }
  void setVideoTitle(std::optional<std::string> title);
  // The source address the current player plays.
  const std::optional<std::string>& url() const { return url_; }
  bool hideTopPanel() const { return hideTopPanel_; }
  void setHideTopPanel(bool hide);
  bool hideBottomPanel() const { return hideBottomPanel_; }
  void setHideBottomPanel(bool hide);
  bool hideCloseButton() const { return hideCloseButton_; }
  void setHideCloseButton(bool hide);
  bool fullScreenMode() const { return fullScreenMode_; }
  // Enters or leaves full screen as the full-screen and back buttons do.
  void setFullScreenMode(bool fullScreen);
  bool shouldAutoplay() const { return shouldAutoplay_; }
  void setShouldAutoplay(bool autoplay) { shouldAutoplay_ = autoplay; }
  bool pauseInBackground() const { return pauseInBackground_; }
  void setPauseInBackground(bool pause) { pauseInBackground_ = pause; }
  // Runs when full screen is left by the back button (or by dismissal).
  void setBackButtonAction(std::function<void()> action) { backButtonAction_ = std::move(action); }
  const std::shared_ptr<platform::NetworkVideoPlayer>& player() const { return player_; }
  // Made on first read.
  const std::shared_ptr<LTIJKMediaPlayerControl>& mediaControl();
  const platform::Rect& origenalBounds() const { return origenalBounds_; }
  platform::Point origenalCenter() const { return origenalCenter_; }

  // Plays the source at `index` unless it has no address or its address already plays.
  void playSourceAtIndex(long index);
  // Leaves full screen first; fades out, then shuts the player down and leaves the superview.
  void dismiss();

 private:
  void setUp();
  void setUpMediaControl();
  void enterFullScreen();
  void leaveFullScreen();
  void playAction();
  void seekAction();
  void dropPlayer();
  void observePlayer();
  void loadStateDidChange();
  void playbackDidFinish(const platform::Notification& notification);
  void orientationDidChange();
  // The player's view and the overlay follow the view's bounds.
  void fitContentToBounds();

  std::vector<DUDurodiVideoModel> sources_;
  std::optional<std::string> videoTitle_;
  std::optional<std::string> url_;
  bool hideTopPanel_ = false;
  bool hideBottomPanel_ = false;
  bool hideCloseButton_ = false;
  bool fullScreenMode_ = false;
  bool shouldAutoplay_ = false;
  bool pauseInBackground_ = false;
  std::function<void()> backButtonAction_;
  std::shared_ptr<platform::NetworkVideoPlayer> player_;
  std::vector<platform::NotificationCenter::ObserverId> playerObservers_;
  std::shared_ptr<LTIJKMediaPlayerControl> mediaControl_;
  platform::Rect origenalBounds_;
  platform::Point origenalCenter_;
};
