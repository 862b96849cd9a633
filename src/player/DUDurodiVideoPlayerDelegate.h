#pragma once

class DUDurodiVideoPlayer;

// What the video player tells its owner. Every method is optional.
class DUDurodiVideoPlayerDelegate {
 public:
  virtual ~DUDurodiVideoPlayerDelegate() = default;
  // The first play after new sources.
  virtual void videoPlayerDidBeginPlay(DUDurodiVideoPlayer&) {}
  // The item reached its end; the player is back at the start and not playing.
  virtual void videoPlayerDidEndPlay(DUDurodiVideoPlayer&) {}
  // True at every later play, false at every pause.
  virtual void videoPlayer(DUDurodiVideoPlayer&, bool /*playingState*/) {}
  virtual void videoPlayerCurrentTime(DUDurodiVideoPlayer&, double /*seconds*/) {}
  virtual void videoPlayerWillEnterFullScreen(DUDurodiVideoPlayer&) {}
  virtual void videoPlayerDidEnterFullScreen(DUDurodiVideoPlayer&) {}
  virtual void videoPlayerWillExitFullScreen(DUDurodiVideoPlayer&) {}
  virtual void videoPlayerDidExitFullScreen(DUDurodiVideoPlayer&) {}
  virtual void videoPlayerDidBackButtonPress(DUDurodiVideoPlayer&) {}
  virtual void videoPlayerDidSelectAlbumsAtIndex(DUDurodiVideoPlayer&, long /*index*/) {}
};
