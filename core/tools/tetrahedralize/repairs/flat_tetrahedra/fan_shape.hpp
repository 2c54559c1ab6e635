#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/repairs/flat_tetrahedra/refill_point.hpp"

// A fan's shape from a point that a search moves, and how far below its last
// judgement the shape can be near there.
namespace vossic::tools::tetrahedralize::flat_tetrahedra {

// The shape as `shape` computes it: the longest of the three edges that do
// not move is measured once (the longest edge is a maximum, whatever the
// order its edges are read in), and so are the edges from corner 0 that do
// not move, which the orientation value reads, and their cross product where
// both of its edges stay.
class FanShape {
 public:
  explicit FanShape(const Fan& fan) : corners_(fan.corners), replaced_(fan.replaced) {
    for (int i = 0; i < 4; ++i) {
      for (int j = i + 1; j < 4; ++j) {
        if (i != replaced_ && j != replaced_) {
          fixed_longest_ = std::max(fixed_longest_, (corners_[i] - corners_[j]).length_squared());
        }
      }
    }
    for (int k = 1; k < 4; ++k) edges_[k - 1] = corners_[k] - corners_[0];
    fixed_cross_ = edges_[1].cross(edges_[2]);
    const Vector3& a = corners_[(replaced_ + 1) % 4];
    twice_area_ = (corners_[(replaced_ + 2) % 4] - a).cross(corners_[(replaced_ + 3) % 4] - a).length();
  }

  // The shape at p, from where the bound below then holds; `gap` bounds the
  // distance from p to the search's best point, `call` names the judgement.
  double judge(const Vector3& p, double gap, unsigned call) {
    double longest = 0.0;
    const double v = at(p, longest);
    gap_ = gap;
    judged_in_ = call;
    // The computed shape lies far closer than 1e-12 to the exact one (its
    // triple product and cube are of edges no longer than the longest, and
    // the shape is at most 1), here and wherever the bound is used.
    floor_ = v - 2e-12;
    // The bound below holds only for a positive shape.
    if (!(floor_ > 0.0)) floor_ = -std::numeric_limits<double>::infinity();
    // Moving the point by d moves the triple product by at most twice the
    // fixed face's area times d and the longest edge by at most d, so a
    // positive shape s falls by at most (3 s / longest + twice the area /
    // longest cubed) d; 1e-12 more covers the rounding of the area, the
    // factor the rest.
    const double length = std::sqrt(longest);
    fall_ = ((3.0 * floor_ + 1e-12) / length + twice_area_ / (longest * length)) * (1.0 + 1e-6);
    return v;
  }

  // A lower bound of the shape as computed at any point within `move` of the
  // search's best point, where it is positive (never before a judgement).
  double least_within(double move) const { return floor_ - fall_ * ((gap_ + move) * (1.0 + 1e-9)); }

  // The search's best point moved by `move` to the point judged in `call`.
  void best_moved(double move, unsigned call) { gap_ = judged_in_ == call ? 0.0 : gap_ + move; }

  // The call of the last judgement (none is 0).
  unsigned judged_in() const { return judged_in_; }

  // No bound until the next judgement.
  void forget() { floor_ = -std::numeric_limits<double>::infinity(); }

 private:
  double at(const Vector3& p, double& longest) const {
    longest = fixed_longest_;
    // The orientation value's triple product of the corners with p in place.
    double triple = 0.0;
    if (replaced_ == 0) {
      // Every edge from corner 0 moves; they are the moving edges too.
      const Vector3 e0 = corners_[1] - p;
      const Vector3 e1 = corners_[2] - p;
      const Vector3 e2 = corners_[3] - p;
      longest = std::max(longest, e0.length_squared());
      longest = std::max(longest, e1.length_squared());
      longest = std::max(longest, e2.length_squared());
      triple = e0.dot(e1.cross(e2));
    } else {
      for (int k = 0; k < 4; ++k) {
        if (k != replaced_) longest = std::max(longest, (corners_[k] - p).length_squared());
      }
      const Vector3 moved = p - corners_[0];
      switch (replaced_) {
        case 1: triple = moved.dot(fixed_cross_); break;
        case 2: triple = edges_[0].dot(moved.cross(edges_[2])); break;
        default: triple = edges_[0].dot(edges_[1].cross(moved)); break;
      }
    }
    const double cubed = longest * std::sqrt(longest);
    return cubed > 0.0 ? -triple / cubed : -std::numeric_limits<double>::infinity();
  }

  std::array<Vector3, 4> corners_;
  int replaced_;
  std::array<Vector3, 3> edges_;  // corner k minus corner 0, for k = 1, 2, 3
  Vector3 fixed_cross_;           // edges 2 and 3 crossed, the product when corner 1 moves
  double fixed_longest_ = 0.0;
  double twice_area_ = 0.0;  // of the face that does not move
  // Below the shape at the last judgement, how fast it can fall with the
  // distance from there, and a bound of that distance to the best point.
  double floor_ = -std::numeric_limits<double>::infinity();
  double fall_ = 0.0;
  double gap_ = 0.0;
  unsigned judged_in_ = 0;
};

}  // namespace vossic::tools::tetrahedralize::flat_tetrahedra
