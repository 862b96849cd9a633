/*
 * Builds colours from 0..255 or 0..1 components and prints them as hex text.
 */
#include "platform/ui/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace platform {

// Alpha is not divided: it stays in 0..1.
Color Color::rgb(double r, double g, double b, double a) { return {r / 255, g / 255, b / 255, a}; }
Color Color::rgba(double r, double g, double b, double a) { return {r, g, b, a}; }
Color Color::white(double level, double a) { return {level, level, level, a}; }

std::string Color::hex() const {
  // Clamping keeps each component to two digits; 0.5 scales to 127.5 and rounds to 128, printed as
  // 80.
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  char buffer[16];
  if (alpha >= 1) {
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", byte(red), byte(green), byte(blue));
  } else {
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue),
                  byte(alpha));
  }
  return buffer;
}

std::ostream& operator<<(std::ostream& out, const Color& color) { return out << color.hex(); }

}  // namespace platform
