#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

namespace platform {

class View;

// What became of a touch: who took it, or why nobody did.
struct TouchResult {
  bool delivered = false;
  std::string reason;              // why not delivered (or how it went)
  std::shared_ptr<View> receiver;  // the view whose control or gesture took it
  explicit operator bool() const { return delivered; }
};

// Delivers a person's touches to views through the real hit test: a touch lands on the middle
// of the visible part of the view, the topmost window under it picks the deepest visible,
// interactive view there, and from that view up the first enabled control (touch down, then up
// inside) or matching gesture recogniser takes it. A hidden, disabled, clipped, covered or
// non-interactive view takes nothing, and the result says why; a touch on a view inside one that
// takes no touches goes, as the hit test finds, to the nearest ancestor that takes it.
class TouchDispatcher {
 public:
  static TouchResult tap(const std::shared_ptr<View>& target);
  // A tap at `point` in the target's coordinates (inside its visible part).
  static TouchResult tapAt(const std::shared_ptr<View>& target, Point point);
  static TouchResult longPress(const std::shared_ptr<View>& target);
  // A press held at `point` in the target's coordinates.
  static TouchResult longPressAt(const std::shared_ptr<View>& target, Point point);
  static TouchResult pan(const std::shared_ptr<View>& target, Point translation);
  // A finger put down at `from` and moved to `to` (the target's coordinates): the control under
  // it tracks the touch; without one, a drag gesture takes the movement.
  static TouchResult drag(const std::shared_ptr<View>& target, Point from, Point to);

  // Where a touch on `target` (at `at` in its coordinates, else the middle of its visible part)
  // lands in its window, or why it cannot.
  static TouchResult locate(const std::shared_ptr<View>& target, Point* windowPoint,
                            std::optional<Point> at = std::nullopt);
};

}  // namespace platform
