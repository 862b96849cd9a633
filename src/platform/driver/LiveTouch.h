#pragma once

#include <memory>

#include "platform/base/Timer.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TouchDispatcher.h"

namespace platform {

class Control;
class PanGestureRecognizer;
class View;
class Window;

// One finger on the screen as it moves, phase by phase (the browser viewer sends each as it
// happens): put down, moved, lifted. Moved past a few points it is a drag that the control
// under it tracks (a slider's thumb follows) or that a drag gesture follows (a list scrolls, a
// page turns) move by move; held still for half a second it is a long press, decided while
// still held; lifted soon and still, a tap. Points are the screen's. Main thread only.
class LiveTouch {
 public:
  // Held this long without moving, a touch is a long press.
  static constexpr double kPressSeconds = 0.5;
  // Moved this far (points), a touch is a drag.
  static constexpr double kDragDistance = 4;

  static LiveTouch& shared();

  TouchResult down(Point point);
  TouchResult move(Point point);
  TouchResult up(Point point);
  bool isDown() const { return down_; }

 private:
  void pressIfStill();
  void reset();

  bool down_ = false;
  bool pressed_ = false;  // the long press was delivered
  bool dragged_ = false;  // moved past the drag distance
  std::shared_ptr<Window> window_;
  Point start_;  // in the window
  Point last_;
  double lastAt_ = 0;
  Point velocity_;
  std::shared_ptr<Control> control_;           // tracking the drag, or
  std::shared_ptr<PanGestureRecognizer> pan_;  // following it
  TimerPtr pressTimer_;
};

}  // namespace platform
