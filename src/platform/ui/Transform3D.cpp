/*
 * Builds 3-D transforms, combines them and prints them for dumps. The builders start from the
 * identity and fill in the entries they need; concat and describe go through a 4 x 4 array so that
 * they can loop over the entries.
 */
#include "platform/ui/Transform3D.h"

#include <cmath>

#include "platform/ui/Geometry.h"

namespace platform {

namespace {
using Matrix = std::array<std::array<double, 4>, 4>;

Matrix toMatrix(const Transform3D& t) {
  return {{{t.m11, t.m12, t.m13, t.m14},
           {t.m21, t.m22, t.m23, t.m24},
           {t.m31, t.m32, t.m33, t.m34},
           {t.m41, t.m42, t.m43, t.m44}}};
}

Transform3D fromMatrix(const Matrix& m) {
  return {m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3],
          m[2][0], m[2][1], m[2][2], m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]};
}
}  // namespace

Transform3D Transform3D::scale(double sx, double sy, double sz) {
  Transform3D t;
  t.m11 = sx;
  t.m22 = sy;
  t.m33 = sz;
  return t;
}

Transform3D Transform3D::translation(double tx, double ty, double tz) {
  Transform3D t;
  // Points are row vectors, so the offsets belong in the fourth row, where the trailing 1 of (x,
  // y, z, 1) picks them up.
  t.m41 = tx;
  t.m42 = ty;
  t.m43 = tz;
  return t;
}

// A quarter turn about z has c = 0, s = 1 and k = 1, so m12 = 1 and m21 = -1, and (1, 0, 0) goes
// to (0, 1, 0).
Transform3D Transform3D::rotation(double radians, double x, double y, double z) {
  double length = std::sqrt(x * x + y * y + z * z);
  // An axis of length 0 has no direction and would divide by zero, so the result is the identity.
  if (length == 0) return {};
  x /= length, y /= length, z /= length;
  double c = std::cos(radians), s = std::sin(radians), k = 1 - c;
  Transform3D t;
  t.m11 = x * x * k + c, t.m12 = x * y * k + z * s, t.m13 = x * z * k - y * s;
  t.m21 = y * x * k - z * s, t.m22 = y * y * k + c, t.m23 = y * z * k + x * s;
  t.m31 = z * x * k + y * s, t.m32 = z * y * k - x * s, t.m33 = z * z * k + c;
  return t;
}

// Row vectors meet the left matrix first, hence this times `then`. Scaling by 2 and then moving by
// 10 takes x = 3 to 16; the other order gives 26.
Transform3D Transform3D::concat(const Transform3D& then) const {
  Matrix a = toMatrix(*this), b = toMatrix(then), r{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
    }
  }
  return fromMatrix(r);
}

std::string describe(const Transform3D& t) {
  Matrix m = toMatrix(t);
  std::string text;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double identity = i == j ? 1 : 0;
      // Drops rounding noise, such as the tiny cosine of a quarter turn. The identity prints as
      // "[]".
      if (std::abs(m[i][j] - identity) < 5e-7) continue;
      text += (text.empty() ? "m" : ",m") + std::to_string(i + 1) + std::to_string(j + 1) + "=" +
              formatNumber(m[i][j]);
    }
  }
  return "[" + text + "]";
}

}  // namespace platform
