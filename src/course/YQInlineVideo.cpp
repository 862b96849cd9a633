/*
 * Lays a video player over a cover view and passes its state changes on to the owner. makeOver
 * comes first: it creates the player and starts the observations, and until then play and cancel
 * do nothing. After cancel the object is back in that state, and makeOver can be called again.
 */
#include "course/YQInlineVideo.h"

#include "foundation/YQNetMonitor.h"

YQInlineVideo::YQInlineVideo(platform::RoundedCornerMask corners) : corners_(corners) {}

YQInlineVideo::~YQInlineVideo() = default;

void YQInlineVideo::makeOver(platform::View& cover, const platform::ViewPtr& root,
                             std::weak_ptr<DUDurodiVideoPlayerDelegate> delegate, Reports reports) {
  reports_ = std::move(reports);
  player_ = DUDurodiVideoPlayer::initWithFrame(cover.convertRectTo(cover.bounds(), root.get()));
  root->addSubview(player_->view());
  player_->view()->layer().setMask(corners_);
  player_->setHideCloseButton(true);
  player_->setAutoPlaying(true);
  player_->setDelegate(std::move(delegate));
  player_->setHideTopViewWhenOutFullScreen();
  // Comes after reports_ is stored, because observe looks at positionChanged once to decide
  // whether to watch the time.
  observe();
}

void YQInlineVideo::observe() {
  observations_ = std::make_shared<int>(0);
  // The player lives no longer than this object, whose owner keeps it.
  player_->isPlaying.observe(observations_, [this](const bool& playing, const bool&) {
    if (player_ && reports_.playingChanged) reports_.playingChanged(playing);
  });
  player_->isFullScreenMode.observe(observations_, [this](const bool& full, const bool&) {
    if (!player_) return;
    if (reports_.fullScreenChanged) reports_.fullScreenChanged(full);
    // The report above runs the owner's code, which may call cancel and clear player_, so it is
    // tested again.
    if (player_) player_->view()->layer().setMask(full ? std::nullopt : std::optional(corners_));
  });
  if (reports_.positionChanged) {
    player_->currentTime.observe(observations_, [this](const double& seconds, const double&) {
      if (player_) reports_.positionChanged(seconds);
    });
  }
}

void YQInlineVideo::play(const std::optional<std::string>& title,
                         const std::vector<DUDurodiVideoModel>& sources, double seekTime) {
  if (!player_) return;
  player_->setVideoTitle(title);
  player_->setSources(sources);
  // With no sources the Wi-Fi index would be -1. With three, Wi-Fi plays index 2 and other
  // networks index 0.
  if (sources.empty()) return;
  const bool wifi = YQNetMonitor::manager().isReachableViaWiFi();
  const long index = wifi ? static_cast<long>(sources.size()) - 1 : 0;
  player_->playSourceAtIndex(index, seekTime);
}

void YQInlineVideo::cancel() {
  if (!player_) return;
  player_->cancelPlay();
  // The view is reached through player_, so it leaves the screen before the player is released.
  player_->view()->removeFromSuperview();
  observations_.reset();
  player_.reset();
}
