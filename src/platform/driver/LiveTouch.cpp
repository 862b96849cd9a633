/*
 * Turns the phases of one finger into a tap, a long press or a drag for the views under it. down()
 * picks the window and starts a timer, move() decides when the touch has become a drag and what
 * follows it, and up() finishes whichever it became. The window chosen at the start keeps the
 * touch until reset(), and positions are stored in that window's coordinates. The first move past
 * the drag distance cancels the timer, and a delivered long press makes later moves do nothing, so
 * one touch is never both.
 */
#include "platform/driver/LiveTouch.h"

#include <cmath>

#include "platform/base/MainQueue.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// With the window's origin at (0, 100), the screen point (50, 130) becomes (50, 30).
Point windowPointOf(const Window& window, Point point) {
  return {point.x - window.frame().origin.x, point.y - window.frame().origin.y};
}

TouchResult refusal(std::string reason) { return {false, std::move(reason), nullptr}; }

}  // namespace

LiveTouch& LiveTouch::shared() {
  static LiveTouch touch;
  return touch;
}

TouchResult LiveTouch::down(Point point) {
  // A touch whose end never came (a page closed mid-drag) ends before the next.
  if (down_) up({last_.x + window_->frame().origin.x, last_.y + window_->frame().origin.y});
  auto driver = ScreenDriver::attached();
  window_ = driver.windowAt(point);
  if (!window_) return refusal("nothing is under the finger");
  down_ = true;
  start_ = last_ = windowPointOf(*window_, point);
  lastAt_ = MainQueue::shared().now();
  pressTimer_ = MainQueue::shared().after(kPressSeconds, [this] { pressIfStill(); });
  return {true, "", window_};
}

TouchResult LiveTouch::move(Point point) {
  if (!down_) return refusal("no finger is down");
  if (pressed_) return {true, "", window_};
  const Point at = windowPointOf(*window_, point);
  const double now = MainQueue::shared().now();
  // Two moves at the same clock time keep the previous velocity, which avoids dividing by zero.
  // Otherwise 10 points in 0.1 seconds give 100 points a second.
  if (now > lastAt_)
    velocity_ = {(at.x - last_.x) / (now - lastAt_), (at.y - last_.y) / (now - lastAt_)};
  last_ = at;
  lastAt_ = now;
  const Point moved = {at.x - start_.x, at.y - start_.y};
  // A drag that found nothing to follow it when it began stays refused until the lift; the views
  // are not searched again.
  if (dragged_ && !control_ && !pan_) return refusal("nothing under the finger follows a drag");
  if (!dragged_) {
    if (std::hypot(moved.x, moved.y) < kDragDistance) return {true, "", window_};
    dragged_ = true;
    if (pressTimer_) pressTimer_->invalidate();
    // The drag begins: the control under the finger tracks it, else the first drag gesture
    // that takes this direction (as a whole drag is delivered).
    auto hit = window_->hitTest(start_);
    // The search climbs from the innermost view and passes over disabled controls, so an enabled
    // one further out can still take the drag.
    for (auto view = hit; view && !control_; view = view->superview()) {
      auto control = std::dynamic_pointer_cast<Control>(view);
      if (control && control->isEnabled()) control_ = control;
    }
    if (control_) {
      control_->beginTouch(control_->convertPointFrom(start_, window_.get()));
    } else {
      for (auto view = hit; view && !pan_; view = view->superview()) {
        for (const auto& g : std::vector(view->gestureRecognizers())) {
          auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(g);
          if (!pan || !pan->isEnabled() || !pan->shouldBegin(moved)) continue;
          pan_ = pan;
          // The gesture begins at the starting point with no movement; the same call then goes on
          // to report the whole distance as Changed, so the points before the threshold are not
          // lost.
          pan_->setMovement({0, 0}, {0, 0});
          pan_->recognize(start_, GestureState::Began);
          break;
        }
      }
    }
    if (!control_ && !pan_) {
      ScreenDriver::attached().layout();
      return refusal("nothing under the finger follows a drag");
    }
  }
  if (control_) {
    control_->moveTouch(control_->convertPointFrom(at, window_.get()));
  } else {
    pan_->setMovement(moved, velocity_);
    pan_->recognize(at, GestureState::Changed);
  }
  ScreenDriver::attached().layout();
  return {true, "", control_ ? std::static_pointer_cast<View>(control_) : pan_->view()};
}

TouchResult LiveTouch::up(Point point) {
  if (!down_) return refusal("no finger is down");
  // The lift counts as a last move: a finger lifted 10 points away with no move in between still
  // makes a drag, not a tap.
  if (!pressed_) move(point);
  TouchResult result{true, "", window_};
  if (control_) {
    control_->endTouch(control_->convertPointFrom(last_, window_.get()));
  } else if (pan_) {
    pan_->setMovement({last_.x - start_.x, last_.y - start_.y}, velocity_);
    pan_->recognize(last_, GestureState::Ended);
  } else if (!pressed_ && !dragged_) {
    // Lifted still: a tap where the finger went down.
    result = TouchDispatcher::tapAt(window_, start_);
  }
  reset();
  ScreenDriver::attached().layout();
  return result;
}

void LiveTouch::pressIfStill() {
  pressTimer_.reset();
  if (!down_ || dragged_) return;
  // Nothing that takes a long press: lifting it later is still a tap.
  pressed_ = static_cast<bool>(TouchDispatcher::longPressAt(window_, start_));
  ScreenDriver::attached().layout();
}

void LiveTouch::reset() {
  if (pressTimer_) pressTimer_->invalidate();
  pressTimer_.reset();
  down_ = pressed_ = dragged_ = false;
  window_.reset();
  control_.reset();
  pan_.reset();
  velocity_ = {};
}

}  // namespace platform
