/*
 * Holds the geometry and colours of one arc and reports how much of the circle it covers.
 */
#include "account/YQBabyArcLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

void YQBabyArcLayer::setArc(platform::Point arcCenter, double arcRadius, double start, double end) {
  center = arcCenter;
  radius = arcRadius;
  startAngle = start;
  endAngle = end;
}

// From 0 to 1.5π this gives 0.75; an end before the start gives 0, and more than a full turn gives
// 1.
double YQBabyArcLayer::coveredFraction() const {
  return std::clamp((endAngle - startAngle) / (2 * std::numbers::pi), 0.0, 1.0);
}

std::string YQBabyArcLayer::describe() const {
  std::ostringstream out;
  out << "arc " << std::lround(coveredFraction() * 100) << "% r=" << radius;
  return out.str();
}
