#pragma once

#include <iosfwd>
#include <string>

namespace platform {

// Points, sizes and rectangles in points, with the origin at the top left.
struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(Point o, Size s) : origin(o), size(s) {}
  Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  Point center() const { return {midX(), midY()}; }

  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  bool contains(Point p) const;
  Rect intersection(const Rect& other) const;  // empty (zero) rectangle when they do not meet
  Rect offsetBy(double dx, double dy) const;
  Rect inset(const EdgeInsets& insets) const;
  // The smallest rectangle of whole points that holds this one.
  Rect integral() const;
  bool operator==(const Rect&) const = default;
};

// An affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  // Depth: a 3-D translation's z, kept for whoever asks (nothing is drawn in depth).
  double tz = 0;

  static Transform identity() { return {}; }
  static Transform translation(double x, double y);
  static Transform translation3D(double x, double y, double z);
  static Transform scale(double sx, double sy);
  static Transform rotation(double radians);

  // This transform followed by `then`.
  Transform concat(const Transform& then) const;
  Transform translated(double x, double y) const { return concat(translation(x, y)); }
  Transform scaled(double sx, double sy) const { return concat(scale(sx, sy)); }
  Transform rotated(double radians) const { return concat(rotation(radians)); }
  Transform inverted() const;
  Point apply(Point p) const;
  bool isIdentity() const { return *this == Transform{}; }
  bool operator==(const Transform&) const = default;
};

std::string describe(Point p);
std::string describe(Size s);
std::string describe(const Rect& r);
std::string describe(const EdgeInsets& e);
std::string describe(const Transform& t);
// Numbers as people write them: 20, 12.5, -0.25.
std::string formatNumber(double value);

std::ostream& operator<<(std::ostream& out, Point p);
std::ostream& operator<<(std::ostream& out, Size s);
std::ostream& operator<<(std::ostream& out, const Rect& r);
std::ostream& operator<<(std::ostream& out, const EdgeInsets& e);
std::ostream& operator<<(std::ostream& out, const Transform& t);

}  // namespace platform
