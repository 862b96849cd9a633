/*
 * Appends outlines to the cairo context's current path and sets its source colour; nothing here
 * fills or strokes, so the caller does that afterwards. Shapes add to whatever path is already
 * pending. The path walker hands its rounded rectangles and ovals to the same helpers that callers
 * use directly.
 */
#include "platform/draw/CairoShapes.h"

#include <algorithm>
#include <cmath>

namespace platform {

void CairoShapes::roundedRect(cairo_t* cr, const Rect& r, Size radii, unsigned corners) {
  // Each axis is clamped alone, so a 100 by 40 rectangle with radii of 30 gets corners 30 wide and
  // 20 high.
  const double rx = std::clamp(radii.width, 0.0, r.width() / 2);
  const double ry = std::clamp(radii.height, 0.0, r.height() / 2);
  if (rx <= 0 || ry <= 0 || corners == 0) {
    cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
    return;
  }
  // Each corner: an elliptic quarter, drawn as a unit arc under a scale.
  auto corner = [&](bool rounded, double cx, double cy, double from, double x, double y) {
    if (!rounded) {
      cairo_line_to(cr, x, y);
      return;
    }
    // Restoring brings back the matrix but keeps the path, so a later stroke has an even width.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
    cairo_restore(cr);
  };
  // Keeps the first arc from being joined to an earlier current point; later corners rely on that
  // joining for the straight sides.
  cairo_new_sub_path(cr);
  corner(corners & CornerTopRight, r.maxX() - rx, r.minY() + ry, -M_PI / 2, r.maxX(), r.minY());
  corner(corners & CornerBottomRight, r.maxX() - rx, r.maxY() - ry, 0, r.maxX(), r.maxY());
  corner(corners & CornerBottomLeft, r.minX() + rx, r.maxY() - ry, M_PI / 2, r.minX(), r.maxY());
  corner(corners & CornerTopLeft, r.minX() + rx, r.minY() + ry, M_PI, r.minX(), r.minY());
  cairo_close_path(cr);
}

void CairoShapes::oval(cairo_t* cr, const Rect& r) {
  // A zero scale would put the context into an error state.
  if (r.isEmpty()) return;
  cairo_save(cr);
  cairo_translate(cr, r.midX(), r.midY());
  cairo_scale(cr, r.width() / 2, r.height() / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void CairoShapes::path(cairo_t* cr, const BezierPath& path) {
  for (const auto& e : path.elements()) {
    switch (e.kind) {
      case BezierPath::Kind::Move:
        cairo_move_to(cr, e.point.x, e.point.y);
        break;
      case BezierPath::Kind::Line:
        cairo_line_to(cr, e.point.x, e.point.y);
        break;
      case BezierPath::Kind::Arc:
        // Angles grow clockwise on screen, as cairo's do with y pointing down.
        if (e.clockwise) {
          // Cairo joins the current point to the arc's start with a line.
          cairo_arc(cr, e.center.x, e.center.y, e.radius, e.startAngle, e.endAngle);
        } else {
          cairo_arc_negative(cr, e.center.x, e.center.y, e.radius, e.startAngle, e.endAngle);
        }
        break;
      case BezierPath::Kind::Close:
        cairo_close_path(cr);
        break;
      case BezierPath::Kind::RoundedRect:
        roundedRect(cr, e.rect, e.radii, e.corners);
        break;
      case BezierPath::Kind::Oval:
        oval(cr, e.rect);
        break;
    }
  }
}

void CairoShapes::setColor(cairo_t* cr, const Color& c, double alpha) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

}  // namespace platform
