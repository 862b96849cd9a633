#pragma once

#include <array>
#include <string>

namespace platform {

// A 3-D transform of a layer: a 4 x 4 matrix applied to row vectors (x, y, z, 1), as on the
// phone, so m34 is the perspective entry (−1 / the eye's distance). Nothing is drawn in depth
// here: layouts compute it, views keep it, and dumps show it.
struct Transform3D {
  double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
  double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
  double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
  double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

  static Transform3D identity() { return {}; }
  static Transform3D scale(double sx, double sy, double sz);
  static Transform3D translation(double tx, double ty, double tz);
  // A turn of `radians` about the axis (x, y, z).
  static Transform3D rotation(double radians, double x, double y, double z);

  // This transform followed by `then`.
  Transform3D concat(const Transform3D& then) const;
  // `scale` applied first, then this transform (as the phone's scaling of a transform does).
  Transform3D scaled(double sx, double sy, double sz) const {
    return scale(sx, sy, sz).concat(*this);
  }
  bool isIdentity() const { return *this == Transform3D{}; }
  bool operator==(const Transform3D&) const = default;
};

// Only the entries that differ from the identity: "[m22=0.75,m34=-0.002]".
std::string describe(const Transform3D& t);

}  // namespace platform
