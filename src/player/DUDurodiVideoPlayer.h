#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Observable.h"
#include "platform/base/Timer.h"
#include "platform/media/Player.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/GestureRecognizer.h"
#include "player/DUDurodiAVURLAssetResourceLoaderDelegate.h"
#include "player/DUDurodiAlbumsModel.h"
#include "player/DUDurodiPlayerLayerView.h"
#include "player/DUDurodiVideoModel.h"
#include "player/DUDurodiVideoPlayerDelegate.h"

// The video player that the course, book, offline, content and offered-course screens share:
// a plain object owning a root view that callers embed in a page or float in the key window.
// It plays one video in several definitions on the platform player, with items from the
// caching item factory, and drives its overlay.
class DUDurodiVideoPlayer : public DUDurodiAVURLAssetResourceLoaderDelegate,
                            public std::enable_shared_from_this<DUDurodiVideoPlayer> {
 public:
  static constexpr double kFadeDuration = 0.3;
  static constexpr double kBufferingPause = 2;
  static constexpr double kHideBarsAfter = 6;
  static constexpr double kTapPause = 1;
  using RedownloadAction = std::function<void(const std::string& url)>;

  static std::shared_ptr<DUDurodiVideoPlayer> initWithFrame(const platform::Rect& frame);
  explicit DUDurodiVideoPlayer(const platform::Rect& frame);
  ~DUDurodiVideoPlayer() override;
  DUDurodiVideoPlayer(const DUDurodiVideoPlayer&) = delete;
  DUDurodiVideoPlayer& operator=(const DUDurodiVideoPlayer&) = delete;

  const std::shared_ptr<platform::View>& view() const { return view_; }
  const std::shared_ptr<DUDurodiPlayerLayerView>& playerView() const { return playerView_; }
  void setDelegate(std::weak_ptr<DUDurodiVideoPlayerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::optional<std::string>& videoTitle() const { return videoTitle_; }
  void setVideoTitle(const std::optional<std::string>& title);
  const std::vector<DUDurodiVideoModel>& sources() const { return sources_; }
  void setSources(const std::vector<DUDurodiVideoModel>& sources);
  const DUDurodiAlbumsList& albums() const { return albums_; }
  void setAlbums(const DUDurodiAlbumsList& albums);
  long currentAlbumIndex() const { return currentAlbumIndex_; }
  void setCurrentAlbumIndex(long index);
  bool isHideCloseButton() const { return hideCloseButton_; }
  void setHideCloseButton(bool hide);
  void setHideTopViewWhenOutFullScreen();
  bool isAutoPlaying() const { return autoPlaying_; }
  void setAutoPlaying(bool autoPlaying) { autoPlaying_ = autoPlaying; }
  void setRedownloadAction(RedownloadAction action) { redownloadAction_ = std::move(action); }
  void setBackButtonAction(std::function<void()> action) { backButtonAction_ = std::move(action); }
  const platform::Rect& frame() const { return frame_; }

  // Observable state, changed on the main thread; every assignment notifies.
  platform::Observable<bool> isPlaying{false};
  platform::Observable<bool> isFullScreenMode{false};
  platform::Observable<double> currentTime{0};
  double duration() const { return duration_; }

  void playSourceAtIndex(long index) { playSourceAtIndex(index, -1); }
  void playSourceAtIndex(long index, double seekTime);
  void play();
  void pause();
  void cancelPlay();
  void cancelPlayerTask();
  void fullScreenMode();
  bool isShowInWindowMode() const { return showInWindowMode_; }
  void showInWindow();
  void showInWindowWithFullScreen();
  void animateToFrame(const platform::Rect& frame);
  void dismiss();

  // The definition chosen in the overlay (or by a source index).
  void prepareForPlaySource(const DUDurodiVideoModel& source);

  // Overlay actions.
  void playAction();
  void backAction();
  void changeSourceAction();
  void albumsAction();
  void tapGesture();
  void playSliderBeginScrubbing();
  void playSliderScrub();
  void playSliderEndScrubbing();
  // Seeks to where the thumb was last moved; one seek at a time.
  void seekToScrubTarget();
  // The current item failed: it never plays.
  bool itemFailed() const;
  // Lets the player's time move the slider again and plays.
  void finishScrubbing();

  void resourceLoader(DUDurodiAVURLAssetResourceLoader&, double) override {}

  // "mm:ss" up to 3539 s, else "hh:mm:ss", of the seconds rounded up.
  static std::string formatStringFromSeconds(double seconds);

  const std::shared_ptr<platform::Player>& player() const { return avPlayer_; }
  const std::shared_ptr<platform::PlayerItem>& playerItem() const { return avPlayerItem_; }
  const std::optional<DUDurodiVideoModel>& currentVideo() const { return currentVideo_; }
  const std::shared_ptr<platform::ActivityIndicator>& loadingView() const { return loadingView_; }
  bool isLoading() const { return loadingView_ && loadingView_->superview() != nullptr; }
  const std::shared_ptr<platform::TapGestureRecognizer>& tapRecognizer() const { return tap_; }
  // One buffering pause at a time in the whole process.
  static bool isBufferingPauseRunning();
  static void resetBufferingPause();

 private:
  void setupPlayerView();
  void startLoading();
  void stopLoading();
  void setControlsEnabled(bool enabled);
  void stopObservingItem();
  void observeItem();
  void removePlayerTimerObserver();
  void addPlayerTimerObserver(double interval);
  void playerStatusChanged(platform::Player::Status status);
  void itemStatusChanged(platform::PlayerItem::Status status);
  void playerItemDidReachEnd();
  void bufferingSomeSecond();
  // Stops the spinner and a pending buffering step of this player, releasing the shared pause.
  void endBuffering();
  double playerItemDuration() const;
  void initPlaySliderTimer();
  void syncPlaySlider();
  void hideBarView();
  void animateHideBarView();
  void showDamagedFileAlert();
  void enterFullScreen();
  void exitFullScreen();
  void tellDelegate(const std::function<void(DUDurodiVideoPlayerDelegate&)>& message);

  platform::Rect frame_;
  std::shared_ptr<platform::View> view_;
  std::shared_ptr<DUDurodiPlayerLayerView> playerView_;
  std::shared_ptr<platform::ActivityIndicator> loadingView_;
  std::shared_ptr<platform::TapGestureRecognizer> tap_;
  std::weak_ptr<DUDurodiVideoPlayerDelegate> delegate_;
  std::optional<std::string> videoTitle_;
  std::vector<DUDurodiVideoModel> sources_;
  DUDurodiAlbumsList albums_;
  long currentAlbumIndex_ = 0;
  bool hideCloseButton_ = true;
  bool autoPlaying_ = true;
  bool showInWindowMode_ = false;
  RedownloadAction redownloadAction_;
  std::function<void()> backButtonAction_;
  double duration_ = 0;

  std::shared_ptr<platform::Player> avPlayer_;
  std::shared_ptr<platform::PlayerItem> avPlayerItem_;
  std::optional<DUDurodiVideoModel> currentVideo_;
  // The periodic observer belongs to the platform player that made it.
  std::weak_ptr<platform::Player> observerPlayer_;
  std::optional<platform::Player::TimeObserverId> avPlayerObserver_;
  std::shared_ptr<int> itemObservation_;
  std::shared_ptr<int> playerObservation_;
  bool isSeeking_ = false;
  bool scrubPending_ = false;
  // Where the thumb was last moved: the slider itself follows the player again once the finger
  // is lifted, so a seek still to come must not read it.
  double scrubTarget_ = 0;
  // The finger was lifted while a seek was under way: the end waits for the last seek.
  bool scrubEndPending_ = false;
  double lastSeconds_ = -1;
  bool isFirstPlay_ = false;
  platform::TimerPtr hideBarsTimer_;
  platform::TimerPtr bufferingTimer_;
};
