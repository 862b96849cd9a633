#pragma once

#include <memory>

#include "player/YQPlayerModel.h"

class YQVideoPlayerViewController;

// What the videos screen tells the screen that opened it. Every operation is optional.
class YQVideoPlayerViewControllerDelegate {
 public:
  virtual ~YQVideoPlayerViewControllerDelegate() = default;
  // The player's first start of an item.
  virtual void videoPlayerViewControllerBeginPlayItme(YQVideoPlayerViewController&,
                                                      const std::shared_ptr<YQPlayerModel>&) {}
  // Playing stopped: the position in seconds, or the item's duration at its end.
  virtual void videoPlayerViewControllerPausePlayItme(YQVideoPlayerViewController&,
                                                      const std::shared_ptr<YQPlayerModel>&,
                                                      double /*playDuration*/) {}
  // The screen's next-step dialog has counted down and the screen has closed.
  virtual void videoPlayerViewControllerShouldAutoTransform(YQVideoPlayerViewController&) {}
};
