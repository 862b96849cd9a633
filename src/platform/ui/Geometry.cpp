/*
 * Does the arithmetic of rectangles and affine transforms and writes geometry as short text.
 * Operations return new values and leave their operands alone, so calls can be chained. The
 * describe overloads all pass their numbers through formatNumber, and the stream operators pass on
 * what describe returns, so a change to the number format shows everywhere.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace platform {

bool Rect::contains(Point p) const {
  // The right and bottom edges are outside, so a point on the border between two adjoining
  // rectangles belongs to one of them only.
  return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

Rect Rect::intersection(const Rect& other) const {
  double x0 = std::max(minX(), other.minX());
  double y0 = std::max(minY(), other.minY());
  double x1 = std::min(maxX(), other.maxX());
  double y1 = std::min(maxY(), other.maxY());
  // Rectangles that only share an edge do not meet; the result is then all zero, origin included.
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::offsetBy(double dx, double dy) const {
  return {origin.x + dx, origin.y + dy, size.width, size.height};
}

Rect Rect::inset(const EdgeInsets& e) const {
  // Nothing is clamped: insets wider than the rectangle give a negative width, which isEmpty()
  // counts as empty.
  return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right,
          size.height - e.top - e.bottom};
}

Rect Rect::integral() const {
  // The edges are rounded, not the size: x 0.5 with width 10 spans 0.5 to 10.5 and becomes 0 to
  // 11, width 11.
  double x0 = std::floor(minX()), y0 = std::floor(minY());
  double x1 = std::ceil(maxX()), y1 = std::ceil(maxY());
  return {x0, y0, x1 - x0, y1 - y0};
}

Transform Transform::translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
Transform Transform::translation3D(double x, double y, double z) { return {1, 0, 0, 1, x, y, z}; }
Transform Transform::scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
Transform Transform::rotation(double r) {
  return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}

Transform Transform::concat(const Transform& t) const {
  // Order matters: a translation by 10 followed by a scale of 2 has tx 20, as the scale also acts
  // on the shift. Depth is just added, untouched by scale or rotation.
  return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
          c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty,
          tz + t.tz};
}

Transform Transform::inverted() const {
  double det = a * d - b * c;
  if (std::abs(det) < 1e-12) return *this;  // not invertible: the platform leaves it as is
  return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det,
          -tz};
}

Point Transform::apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

std::string formatNumber(double value) {
  // Tiny values would print as zero anyway; setting them to 0 first keeps a small negative one
  // from reading "-0".
  if (std::abs(value) < 5e-7) value = 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  std::string text = buffer;
  // The decimal point stops the trimming, so 20.000000 becomes "20." and then "20", keeping its
  // own zero.
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string describe(Point p) { return "(" + formatNumber(p.x) + "," + formatNumber(p.y) + ")"; }
std::string describe(Size s) {
  return "(" + formatNumber(s.width) + "," + formatNumber(s.height) + ")";
}
std::string describe(const Rect& r) {
  return "(" + formatNumber(r.minX()) + "," + formatNumber(r.minY()) + "," +
         formatNumber(r.width()) + "," + formatNumber(r.height()) + ")";
}
std::string describe(const EdgeInsets& e) {
  return "{" + formatNumber(e.top) + "," + formatNumber(e.left) + "," + formatNumber(e.bottom) +
         "," + formatNumber(e.right) + "}";
}
std::string describe(const Transform& t) {
  return "[" + formatNumber(t.a) + "," + formatNumber(t.b) + "," + formatNumber(t.c) + "," +
         formatNumber(t.d) + "," + formatNumber(t.tx) + "," + formatNumber(t.ty) +
         (t.tz != 0 ? ",z" + formatNumber(t.tz) : "") + "]";
}

std::ostream& operator<<(std::ostream& out, Point p) { return out << describe(p); }
std::ostream& operator<<(std::ostream& out, Size s) { return out << describe(s); }
std::ostream& operator<<(std::ostream& out, const Rect& r) { return out << describe(r); }
std::ostream& operator<<(std::ostream& out, const EdgeInsets& e) { return out << describe(e); }
std::ostream& operator<<(std::ostream& out, const Transform& t) { return out << describe(t); }

}  // namespace platform
