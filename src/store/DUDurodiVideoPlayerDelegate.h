#pragma once

class DUDurodiVideoPlayer;

// What a video player tells its owner; every report is optional.
class DUDurodiVideoPlayerDelegate {
 public:
  virtual ~DUDurodiVideoPlayerDelegate() = default;
  // The first play after new sources.
  virtual void videoPlayerDidBeginPlay(DUDurodiVideoPlayer&) {}
  // true by later plays, false by every pause.
  virtual void videoPlayerPlayingState(DUDurodiVideoPlayer&, bool) {}
  // The item reached its end; the player is back at the start and no longer playing.
  virtual void videoPlayerDidEndPlay(DUDurodiVideoPlayer&) {}
};
