#pragma once

#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

// An arc stroked around a centre, without fill: the reading-count row's ring. The platform's
// layers stroke no paths yet, so the row keeps its two arcs here and lays them out itself.
class YQBabyArcLayer {
 public:
  platform::Rect frame;
  platform::Point center;  // in the frame
  double radius = 0;
  double startAngle = 0;  // radians, 0 at three o'clock, clockwise
  double endAngle = 0;
  double lineWidth = 0;
  std::optional<platform::Color> strokeColor;
  std::optional<platform::Color> fillColor;

  // The path: an arc from `start` to `end`, clockwise.
  void setArc(platform::Point arcCenter, double arcRadius, double start, double end);
  // The share of the full circle that the stroke covers, 0 to 1.
  double coveredFraction() const;
  std::string describe() const;
};
