#pragma once

#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

enum Corner : unsigned {
  CornerTopLeft = 1,
  CornerTopRight = 2,
  CornerBottomLeft = 4,
  CornerBottomRight = 8,
  CornerAll = 15,
};

// A path of lines, arcs and rounded rectangles, kept as the elements it was built from so that
// tests and the dump can read it; it answers its bounds and whether it holds a point (the
// filled area, for masks and hit tests).
class BezierPath {
 public:
  enum class Kind { Move, Line, Arc, Close, RoundedRect, Oval };
  struct Element {
    Kind kind = Kind::Move;
    Point point;   // Move, Line
    Point center;  // Arc
    double radius = 0;
    double startAngle = 0;  // radians, 0 along +x, growing clockwise on screen
    double endAngle = 0;
    bool clockwise = true;
    Rect rect;                     // RoundedRect, Oval
    unsigned corners = CornerAll;  // RoundedRect
    Size radii;                    // RoundedRect
    bool operator==(const Element&) const = default;
  };

  BezierPath() = default;
  static BezierPath rect(const Rect& rect);
  static BezierPath roundedRect(const Rect& rect, double radius);
  static BezierPath roundedRect(const Rect& rect, unsigned corners, Size radii);
  static BezierPath oval(const Rect& rect);
  static BezierPath arc(Point center, double radius, double startAngle, double endAngle,
                        bool clockwise);

  void moveTo(Point point);
  void lineTo(Point point);
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void close();

  const std::vector<Element>& elements() const { return elements_; }
  bool empty() const { return elements_.empty(); }
  // The smallest rectangle around every point (arcs as their whole circle's box).
  Rect bounds() const;
  // Inside a rectangle, rounded rectangle or oval of the path, or inside its polygon of
  // straight lines (even-odd), or within an arc's circle.
  bool contains(Point point) const;
  std::string describe() const;
  bool operator==(const BezierPath&) const = default;

 private:
  std::vector<Element> elements_;
};

}  // namespace platform
