#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Timer.h"

namespace platform {
class ProgressHUD;
class View;
}  // namespace platform

// The 3-2-1 count that opens a practice: a large number over the screen with a line of text
// below, one a second, then the practice begins. Its timer holds it weakly, so a count whose
// screen has gone stops with it.
class YQCourseTestCountDown : public std::enable_shared_from_this<YQCourseTestCountDown> {
 public:
  ~YQCourseTestCountDown();

  // Shows "3" at once with `text`, then "2" and "1"; a second later the overlay goes and `done`
  // runs. Starting again restarts from 3.
  void start(const std::shared_ptr<platform::View>& view, const std::string& text,
             std::function<void()> done);
  void stop();
  const std::shared_ptr<platform::ProgressHUD>& hud() const { return hud_; }

 private:
  void tick();

  std::shared_ptr<platform::ProgressHUD> hud_;
  platform::TimerPtr timer_;
  std::int64_t kCountDown = 0;  // the number shown next
  std::function<void()> done_;
};
