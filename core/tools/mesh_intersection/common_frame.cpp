#include "core/tools/mesh_intersection/common_frame.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/math/power_of_two_scaling.hpp"

namespace vossic::tools::mesh_intersection {

namespace {

// Coordinates stay below 2^(this + 1): cubes of their differences (volumes,
// fan terms) then stay far below the largest double.
constexpr int kLargestGrowth = 250;

// A total order on tetrahedra: the bit patterns of their coordinates, corner
// by corner. Identical bits are the only tie, and then the order is moot.
std::array<std::uint64_t, 12> corner_bits(const Tetrahedron& t) {
  std::array<std::uint64_t, 12> bits{};
  for (std::size_t i = 0; i < 4; ++i) {
    bits[3 * i] = std::bit_cast<std::uint64_t>(t.corners[i].x);
    bits[3 * i + 1] = std::bit_cast<std::uint64_t>(t.corners[i].y);
    bits[3 * i + 2] = std::bit_cast<std::uint64_t>(t.corners[i].z);
  }
  return bits;
}

double widest_extent(const Tetrahedron& t) {
  const AxisAlignedBoundingBox box = AxisAlignedBoundingBox::of_points(t.corners);
  const Vector3 size = box.maximum - box.minimum;
  return std::max({size.x, size.y, size.z});
}

void move_and_scale(TetrahedronPair& pair, const Vector3& origin, int exponent) {
  for (Tetrahedron* t : {&pair.first, &pair.second}) {
    for (Vector3& corner : t->corners) corner = math::scaled_by_power_of_two(corner - origin, exponent);
  }
}

}  // namespace

TetrahedronPair in_common_frame(const Tetrahedron& a, const Tetrahedron& b) {
  const bool swapped = corner_bits(b) < corner_bits(a);
  TetrahedronPair pair{swapped ? b : a, swapped ? a : b};

  // Every coordinate below 1 first, so the move cannot overflow.
  std::array<Vector3, 8> corners;
  std::ranges::copy(pair.first.corners, corners.begin());
  std::ranges::copy(pair.second.corners, corners.begin() + 4);
  move_and_scale(pair, Vector3{0, 0, 0}, math::normalising_exponent(corners) - 1);

  const bool second_is_narrower = widest_extent(pair.second) < widest_extent(pair.first);
  const Tetrahedron& narrower = second_is_narrower ? pair.second : pair.first;
  const Vector3 origin = narrower[0];
  move_and_scale(pair, origin, 0);

  const double extent = widest_extent(narrower);
  const int growth = extent > 0.0 ? std::min(kLargestGrowth, -std::ilogb(extent)) : 0;
  move_and_scale(pair, Vector3{0, 0, 0}, growth);
  return pair;
}

}  // namespace vossic::tools::mesh_intersection
