/*
 * Records a path as a list of elements and answers questions by walking that list, without turning
 * curves into points. Rectangles, ovals and arcs are each tested on their own, while moves and
 * lines are gathered into a polygon as the walk goes on. The factories return a path with one
 * element, and more can be added to it afterwards.
 */
#include "platform/ui/BezierPath.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Finds whether the point is in the rectangle, then rejects it only if it lies in a rounded
// corner's box but outside that corner's ellipse.
bool inRoundedRect(const BezierPath::Element& e, Point p) {
  const Rect& r = e.rect;
  if (!r.contains(p)) return false;
  // Radii are cut to half of each side so that opposite corners cannot overlap: a 100 by 20
  // rectangle with radii of 30 gets rx 30 and ry 10.
  double rx = std::min(e.radii.width, r.width() / 2), ry = std::min(e.radii.height, r.height() / 2);
  // A zero radius means square corners, and leaving here also keeps the division below from
  // dividing by zero.
  if (rx <= 0 || ry <= 0) return true;
  struct CornerBox {
    unsigned bit;
    Point center;
    bool applies;
  };
  // Each box spans from a corner to its ellipse's centre. The comparisons are strict and the radii
  // at most half a side, so a point falls in one box at most.
  const CornerBox boxes[] = {
      {CornerTopLeft, {r.minX() + rx, r.minY() + ry}, p.x < r.minX() + rx && p.y < r.minY() + ry},
      {CornerTopRight, {r.maxX() - rx, r.minY() + ry}, p.x > r.maxX() - rx && p.y < r.minY() + ry},
      {CornerBottomLeft,
       {r.minX() + rx, r.maxY() - ry},
       p.x < r.minX() + rx && p.y > r.maxY() - ry},
      {CornerBottomRight,
       {r.maxX() - rx, r.maxY() - ry},
       p.x > r.maxX() - rx && p.y > r.maxY() - ry},
  };
  for (const auto& box : boxes) {
    if (!(e.corners & box.bit) || !box.applies) continue;
    // Dividing by the radii turns the ellipse into a unit circle. In a 100 by 100 rectangle at the
    // origin with radius 10, the point (2,2) gives -0.8 twice, sum 1.28, outside; (4,4) gives -0.6
    // twice, sum 0.72, inside.
    double dx = (p.x - box.center.x) / rx, dy = (p.y - box.center.y) / ry;
    return dx * dx + dy * dy <= 1;
  }
  return true;
}

// Casts a ray from the point towards larger x and flips the answer at each edge it crosses, so an
// odd count means inside. j starts at the last vertex, which brings in the closing edge from last
// to first.
bool inPolygon(const std::vector<Point>& polygon, Point p) {
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point &a = polygon[i], &b = polygon[j];
    // The first test passes only if the ends lie on different sides of p.y, so b.y - a.y is never
    // zero in the division. For p (5,5) and an edge from (10,0) to (10,10), the crossing is at x
    // 10, and 5 < 10 flips the answer.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

}  // namespace

// A plain rectangle is a rounded one with zero radii, so both share one kind and one set of code.
BezierPath BezierPath::rect(const Rect& rect) { return roundedRect(rect, CornerAll, {0, 0}); }

BezierPath BezierPath::roundedRect(const Rect& rect, double radius) {
  return roundedRect(rect, CornerAll, {radius, radius});
}

BezierPath BezierPath::roundedRect(const Rect& rect, unsigned corners, Size radii) {
  BezierPath path;
  Element e;
  e.kind = Kind::RoundedRect;
  e.rect = rect;
  e.corners = corners;
  e.radii = radii;
  path.elements_.push_back(e);
  return path;
}

BezierPath BezierPath::oval(const Rect& rect) {
  BezierPath path;
  Element e;
  e.kind = Kind::Oval;
  e.rect = rect;
  path.elements_.push_back(e);
  return path;
}

BezierPath BezierPath::arc(Point center, double radius, double startAngle, double endAngle,
                           bool clockwise) {
  BezierPath path;
  path.addArc(center, radius, startAngle, endAngle, clockwise);
  return path;
}

void BezierPath::moveTo(Point point) {
  Element e;
  e.kind = Kind::Move;
  e.point = point;
  elements_.push_back(e);
}

void BezierPath::lineTo(Point point) {
  Element e;
  e.kind = Kind::Line;
  e.point = point;
  elements_.push_back(e);
}

void BezierPath::addArc(Point center, double radius, double startAngle, double endAngle,
                        bool clockwise) {
  Element e;
  e.kind = Kind::Arc;
  e.center = center;
  e.radius = radius;
  e.startAngle = startAngle;
  e.endAngle = endAngle;
  e.clockwise = clockwise;
  elements_.push_back(e);
}

void BezierPath::close() {
  Element e;
  e.kind = Kind::Close;
  elements_.push_back(e);
}

Rect BezierPath::bounds() const {
  bool any = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  auto take = [&](const Rect& r) {
    // The first box replaces the starting zeros; merging with them would stretch the bounds of a
    // path far from the origin back to (0,0).
    if (!any) {
      minX = r.minX(), minY = r.minY(), maxX = r.maxX(), maxY = r.maxY(), any = true;
      return;
    }
    minX = std::min(minX, r.minX()), minY = std::min(minY, r.minY());
    maxX = std::max(maxX, r.maxX()), maxY = std::max(maxY, r.maxY());
  };
  for (const auto& e : elements_) {
    switch (e.kind) {
      case Kind::Move:
      case Kind::Line:
        // A point counts as a box of no size: a move to (10,10) and a line to (30,50) give origin
        // (10,10) and size 20 by 40.
        take({e.point, {0, 0}});
        break;
      case Kind::Arc:
        take({e.center.x - e.radius, e.center.y - e.radius, 2 * e.radius, 2 * e.radius});
        break;
      case Kind::RoundedRect:
      case Kind::Oval:
        take(e.rect);
        break;
      case Kind::Close:
        break;
    }
  }
  return any ? Rect{minX, minY, maxX - minX, maxY - minY} : Rect{};
}

// Returns true at the first shape that holds the point, so the shapes add up: a second polygon
// drawn inside the first does not cut a hole in it. Even-odd counting applies only within one
// polygon.
bool BezierPath::contains(Point p) const {
  std::vector<Point> polygon;
  // Fewer than three points enclose no area.
  auto polygonHolds = [&] { return polygon.size() >= 3 && inPolygon(polygon, p); };
  for (const auto& e : elements_) {
    switch (e.kind) {
      case Kind::RoundedRect:
        if (inRoundedRect(e, p)) return true;
        break;
      case Kind::Oval: {
        double rx = e.rect.width() / 2, ry = e.rect.height() / 2;
        if (rx > 0 && ry > 0) {
          double dx = (p.x - e.rect.midX()) / rx, dy = (p.y - e.rect.midY()) / ry;
          if (dx * dx + dy * dy <= 1) return true;
        }
        break;
      }
      case Kind::Arc: {
        double dx = p.x - e.center.x, dy = p.y - e.center.y;
        if (dx * dx + dy * dy <= e.radius * e.radius) return true;
        break;
      }
      case Kind::Move:
        // A move ends the polygon gathered so far, so that one is tested before its points are
        // replaced.
        if (polygonHolds()) return true;
        polygon = {e.point};
        break;
      case Kind::Line:
        polygon.push_back(e.point);
        break;
      // Nothing to add, since inPolygon already joins the last point to the first.
      case Kind::Close:
        break;
    }
  }
  // No move follows the last polygon, so it is tested here.
  return polygonHolds();
}

std::string BezierPath::describe() const {
  std::string text;
  for (const auto& e : elements_) {
    if (!text.empty()) text += " ";
    switch (e.kind) {
      case Kind::Move:
        text += "move" + platform::describe(e.point);
        break;
      case Kind::Line:
        text += "line" + platform::describe(e.point);
        break;
      case Kind::Arc:
        text += "arc(" + formatNumber(e.center.x) + "," + formatNumber(e.center.y) + " r" +
                formatNumber(e.radius) + " " + formatNumber(e.startAngle) + ">" +
                formatNumber(e.endAngle) + (e.clockwise ? " cw" : " ccw") + ")";
        break;
      case Kind::Close:
        text += "close";
        break;
      case Kind::RoundedRect:
        text += "rect" + platform::describe(e.rect);
        // Square corners add nothing. A corner mask is written only when some corner is left out:
        // the two top corners, 1 + 2, add "@3".
        if (e.radii.width > 0 || e.radii.height > 0)
          text += "~" + formatNumber(e.radii.width) +
                  (e.corners == CornerAll ? "" : "@" + std::to_string(e.corners));
        break;
      case Kind::Oval:
        text += "oval" + platform::describe(e.rect);
        break;
    }
  }
  return text;
}

}  // namespace platform
