#pragma once

#include <cairo.h>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform {

// The platform's shapes as cairo paths, and its colours as cairo sources.
class CairoShapes {
 public:
  // A rectangle whose chosen corners are rounded by `radii` (clamped to half its sides).
  static void roundedRect(cairo_t* cr, const Rect& rect, Size radii, unsigned corners = CornerAll);
  static void roundedRect(cairo_t* cr, const Rect& rect, double radius) {
    roundedRect(cr, rect, {radius, radius});
  }
  static void oval(cairo_t* cr, const Rect& rect);
  // Every element of the path, as built.
  static void path(cairo_t* cr, const BezierPath& path);
  static void setColor(cairo_t* cr, const Color& color, double alpha = 1);
};

}  // namespace platform
