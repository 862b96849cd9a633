#pragma once

#include <cairo.h>

#include "platform/ui/Geometry.h"

namespace platform {

// What is already drawn behind a rectangle, blurred in place, as a frosted-glass view shows
// what lies behind it: the pixels are read at a quarter of their size (cairo's filter averages
// them), blurred there by a box blur run three times (close to the phone's Gaussian), and drawn
// back stretched smoothly over the rectangle.
class BackdropBlur {
 public:
  // `box` in the current user space (axis-aligned); `radius` in points.
  static void apply(cairo_t* cr, const Rect& box, double radius);
};

}  // namespace platform
