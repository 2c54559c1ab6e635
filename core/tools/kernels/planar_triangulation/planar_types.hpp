#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/parallel/cancel_flag.hpp"

namespace vossic::tools::planar_triangulation {

// Quality limits of a planar triangulation; absent limits are not enforced.
// Either limit present makes the kernel refine.
struct PlanarOptions {
  // Largest allowed triangle area, in squared input units; must be > 0.
  std::optional<double> maximum_area;
  // Smallest allowed angle, in degrees; must lie in [0, 60).
  std::optional<double> minimum_angle;
};

// Where an output vertex came from: 8 bytes, a 32-bit tag and a 32-bit value.
struct VertexOrigin {
  enum class Kind : std::uint32_t {
    Input = 0,      // value: the input point index
    OnSegment = 1,  // value: the input segment index the point was put on
    Interior = 2,   // value: 0
  };
  Kind kind = Kind::Input;
  std::uint32_t value = 0;

  static constexpr VertexOrigin input(std::uint32_t point) { return {Kind::Input, point}; }
  static constexpr VertexOrigin on_segment(std::uint32_t segment) { return {Kind::OnSegment, segment}; }
  static constexpr VertexOrigin interior() { return {Kind::Interior, 0}; }

  constexpr bool operator==(const VertexOrigin&) const = default;
};
static_assert(sizeof(VertexOrigin) == 8);

// A triangle as three vertex indices, counter-clockwise.
using TriangleCorners = std::array<std::uint32_t, 3>;
// An input segment as two point indices, first to second.
using SegmentEnds = std::array<std::uint32_t, 2>;

// The result of triangulate_planar.
struct PlanarTriangulation {
  // Every input point in input order (duplicates and points outside the
  // domain too, unused by any triangle), then the inserted points in the order
  // they were inserted; in input units.
  std::vector<Vector2> vertices;
  // One origin per vertex.
  std::vector<VertexOrigin> origins;
  // Indices into vertices, each triangle counter-clockwise (y up).
  std::vector<TriangleCorners> triangles;
};

// Why the kernel refused or stopped; one byte, numbered as listed.
enum class PlanarError : std::uint8_t {
  NonFiniteValue = 0,         // a point, a hole point or a given option is not finite
  SegmentIndexOutOfRange = 1, // a segment names a point index >= the number of points
  InvalidOptions = 2,         // maximum area not > 0, or minimum angle < 0 or >= 60
  CrossingSegments = 3,       // a segment crosses an earlier segment
  PointOnVertex = 4,          // refinement would place a new point on an existing vertex
  TooManyTriangles = 5,       // domain area / maximum area exceeds 2^32 - 1, or refinement outgrows its budget
  Cancelled = 6,              // the cancellation flag was found set during insertion or refinement
};

using parallel::CancelFlag;

// A flag that is never set, for callers that cannot be cancelled.
inline const CancelFlag& never_cancelled() {
  static const CancelFlag flag{0};
  return flag;
}

// Long loops read the flag once per this many steps: each step is a few
// microseconds at most, so a set flag is seen well within a millisecond,
// and a short run is never interrupted by a flag set before it.
inline constexpr std::uint32_t kCancelPollInterval = 1024;

// Whether step k of a long loop should read the flag, and found it set.
inline bool cancelled_at(std::uint32_t k, const CancelFlag& cancel) {
  return k % kCancelPollInterval == kCancelPollInterval - 1 && cancel.load(std::memory_order_relaxed) != 0;
}

}  // namespace vossic::tools::planar_triangulation
