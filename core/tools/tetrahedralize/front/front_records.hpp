#pragma once

#include <array>
#include <cstdint>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/kernel/elements.hpp"

namespace vossic::tools::tetrahedralize::advancing_front {

// Front numbers of new points: far from every starting front.
inline constexpr std::uint32_t kUnreachedFrontNumber = 1000;
// The class a face takes when it is deleted.
inline constexpr std::uint32_t kDeletedFaceClass = 1000;

// A point of the meshing front, standing for one mesh point.
struct FrontPoint {
  Vector3 position;
  // The mesh point this front point stands for.
  PointIndex point = 0;
  // Live faces at the point; 0 for an unused inner point, −1 for a free slot.
  std::int32_t face_count = 0;
  // Faces away from the starting front (0 on it, 1000 when added).
  std::uint32_t front_number = kUnreachedFrontNumber;
  // Connected group; 0 means none.
  std::uint32_t group = 0;
};

// A front point's position (a copy of its point's, which never moves while
// the front lives; `AdvancingFront::add_point` writes both) and wanted size,
// kept in rows of their own beside the points: a base face's gathering reads
// both for every point near it, and two rows fit one cache line.
struct PointPlace {
  Vector3 position;
  // The wanted size at the point once asked (the local mesh size does not
  // change during a pass); negative until then.
  double wanted_size = -1.0;
};

// An oriented triangle of the front. Its corners number front points (not
// mesh points); the right-hand normal points away from the part of the
// domain still to be filled.
struct FrontFace {
  std::array<std::uint32_t, 3> corners{};
  // 1 when added, raised by each failed attempt to close it, 1000 once deleted.
  std::uint32_t face_class = 1;
  std::uint32_t group = 0;
  bool deleted = false;
};

// A face's corner box (per-axis minimum and maximum of its corners) and its
// centroid.
struct FaceExtent {
  Vector3 lower;
  Vector3 upper;
  Vector3 centroid;
};

}  // namespace vossic::tools::tetrahedralize::advancing_front
