#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/Timer.h"
#include "platform/draw/Renderer.h"
#include "platform/draw/RgbaPicture.h"

class ViewerFeed;

// Keeps the browser viewer's picture current: each time the main queue turns idle after some
// work, it draws the screen if views or layers marked a change since the last picture (or the
// last showed a playing video), and hands the feed a new PNG only when the pixels changed.
// A screen that does not change costs no drawing however busy its timers are. Bursts (an
// animation, a countdown) are drawn at most `kPerSecond` times a second: a look that comes too
// soon is put off to the end of the interval. Two pictures' memory serves every picture.
// Pictures are read in the background and drawn in a later picture once they are ready.
// Main thread only.
class ScreenWatcher {
 public:
  static constexpr double kPerSecond = 30;
  // A fast PNG level: the picture travels over loopback, so time counts more than bytes.
  static constexpr int kPngLevel = 1;

  ScreenWatcher(std::shared_ptr<ViewerFeed> feed, double scale);
  ~ScreenWatcher();
  ScreenWatcher(const ScreenWatcher&) = delete;
  ScreenWatcher& operator=(const ScreenWatcher&) = delete;

  // Watches from now on (the main queue's idle hook); stop() or the destructor ends it.
  void start();
  void stop();
  // Draws now if something changed and the interval allows, else once it has passed.
  void look();

  std::uint64_t drawCount() const { return draws_; }

 private:
  void draw();

  std::shared_ptr<ViewerFeed> feed_;
  double scale_;
  platform::Renderer renderer_;
  platform::RgbaPicture drawn_;  // the newest drawing
  platform::RgbaPicture shown_;  // what the feed shows
  // The screen's change count the last picture showed; nothing drawn yet: none.
  std::uint64_t drawnChanges_ = ~std::uint64_t{0};
  bool moving_ = false;  // the last picture showed a playing video or a running camera
  double lastDrawAt_ = -1e9;
  platform::TimerPtr putOff_;
  std::uint64_t draws_ = 0;
  bool watching_ = false;
};
