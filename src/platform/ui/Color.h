#pragma once

#include <iosfwd>
#include <string>

namespace platform {

// An RGBA colour, each component in 0..1.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  // Components in 0..255, as designers give them.
  static Color rgb(double red255, double green255, double blue255, double alpha = 1);
  static Color rgba(double red, double green, double blue, double alpha);
  // A grey: 0 is black, 1 white.
  static Color white(double level = 1, double alpha = 1);
  static Color black() { return white(0); }
  static Color clear() { return white(0, 0); }
  static Color gray() { return white(0.5); }
  static Color lightGray() { return white(2.0 / 3); }
  static Color darkGray() { return white(1.0 / 3); }

  Color withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }
  bool isClear() const { return alpha <= 0; }
  // "#E94D4D", with the alpha appended ("#00000066") when not opaque.
  std::string hex() const;
  bool operator==(const Color&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Color& color);

}  // namespace platform
