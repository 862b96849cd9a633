#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Timer.h"
#include "platform/draw/Renderer.h"

class ViewerFeed;

// Keeps the browser viewer's picture current: each time the main queue turns idle after some
// work, it draws the screen and hands the feed a new PNG only when the pixels changed. Bursts
// (an animation, a countdown) are drawn at most `kPerSecond` times a second: a look that comes too
// soon is put off to the end of the interval. While the program sleeps it draws nothing.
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
  // Draws now if the interval allows, else once it has passed.
  void look();

  std::uint64_t drawCount() const { return draws_; }

 private:
  void draw();

  std::shared_ptr<ViewerFeed> feed_;
  double scale_;
  platform::Renderer renderer_;
  std::vector<std::uint8_t> lastPixels_;
  int lastWidth_ = 0;
  double lastDrawAt_ = -1e9;
  platform::TimerPtr putOff_;
  std::uint64_t draws_ = 0;
  bool watching_ = false;
};
