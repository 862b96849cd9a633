#pragma once

#include <memory>

class YQMusicPlayerViewController;
class YQPlayerModel;

// What the audio screen tells the screen that opened it (the course page). Every method is
// optional.
class YQMusicPlayerViewControllerDelegate {
 public:
  virtual ~YQMusicPlayerViewControllerDelegate() = default;
  // An item paused (the position) or ended (its length), in seconds.
  virtual void musicPlayerViewController(YQMusicPlayerViewController&,
                                         const std::shared_ptr<YQPlayerModel>& /*item*/,
                                         double /*playDuration*/) {}
  // The next-step dialog counted down; the screen has closed itself.
  virtual void musicPlayerViewControllerShouldAutoTransform(YQMusicPlayerViewController&) {}
  // Never sent by the audio screen.
  virtual void musicPlayerViewControllerPlayToEnd(YQMusicPlayerViewController&) {}
};
