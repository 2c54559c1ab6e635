#pragma once

#include "core/math/matrix3.hpp"

namespace vossic::math {

// The six independent values of a symmetric 3×3 matrix in the order
// xx, yy, zz, yz, xz, xy. Strains keep engineering shear values (twice the
// tensor value) in the last three; stresses keep tensor values.
struct SymmetricMatrix3 {
  double xx = 0.0;
  double yy = 0.0;
  double zz = 0.0;
  double yz = 0.0;
  double xz = 0.0;
  double xy = 0.0;

  constexpr double operator[](int i) const {
    switch (i) {
      case 0: return xx;
      case 1: return yy;
      case 2: return zz;
      case 3: return yz;
      case 4: return xz;
      default: return xy;
    }
  }
  constexpr double& operator[](int i) {
    switch (i) {
      case 0: return xx;
      case 1: return yy;
      case 2: return zz;
      case 3: return yz;
      case 4: return xz;
      default: return xy;
    }
  }

  constexpr SymmetricMatrix3 operator+(const SymmetricMatrix3& o) const {
    return {xx + o.xx, yy + o.yy, zz + o.zz, yz + o.yz, xz + o.xz, xy + o.xy};
  }
  constexpr SymmetricMatrix3 operator-(const SymmetricMatrix3& o) const {
    return {xx - o.xx, yy - o.yy, zz - o.zz, yz - o.yz, xz - o.xz, xy - o.xy};
  }
  constexpr SymmetricMatrix3 operator*(double s) const {
    return {xx * s, yy * s, zz * s, yz * s, xz * s, xy * s};
  }
  constexpr bool operator==(const SymmetricMatrix3&) const = default;

  // The full matrix with these values as tensor entries.
  constexpr Matrix3 to_matrix() const {
    return Matrix3::from_rows({xx, xy, xz}, {xy, yy, yz}, {xz, yz, zz});
  }
};

}  // namespace vossic::math

namespace vossic {
using math::SymmetricMatrix3;
}
