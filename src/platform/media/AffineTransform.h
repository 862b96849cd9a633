#pragma once

namespace platform {

// A 2-D affine transform as the phone writes it: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
// A movie track's transform tells how its frames are turned for showing.
struct AffineTransform {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;

  static AffineTransform rotation(double radians);
  bool isIdentity() const;
  bool operator==(const AffineTransform&) const = default;
};

// How a picture taken from a track must be turned to stand upright.
enum class ImageOrientation { Up = 0, Down = 1, Left = 2, Right = 3 };

// Up for the identity, Right for a quarter turn (0, 1, −1, 0), Left for (0, −1, 1, 0), Down for
// a half turn; anything else is Up.
ImageOrientation imageOrientationOfTransform(const AffineTransform& transform);

}  // namespace platform
