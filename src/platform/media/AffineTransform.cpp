/*
 * Builds rotations and sorts a transform into one of four turns.
 */
#include "platform/media/AffineTransform.h"

#include <cmath>

namespace platform {

AffineTransform AffineTransform::rotation(double radians) {
  const double cosine = std::cos(radians);
  const double sine = std::sin(radians);
  return {cosine, sine, -sine, cosine, 0, 0};
}

bool AffineTransform::isIdentity() const { return *this == AffineTransform{}; }

ImageOrientation imageOrientationOfTransform(const AffineTransform& t) {
  // The four numbers must match exactly, and tx and ty play no part: a half turn moved by (100,
  // 50) is still Down, while a mirrored picture matches nothing and gives Up.
  auto is = [&t](double a, double b, double c, double d) {
    return t.a == a && t.b == b && t.c == c && t.d == d;
  };
  if (is(0, 1, -1, 0)) return ImageOrientation::Right;
  if (is(0, -1, 1, 0)) return ImageOrientation::Left;
  if (is(-1, 0, 0, -1)) return ImageOrientation::Down;
  return ImageOrientation::Up;
}

}  // namespace platform
