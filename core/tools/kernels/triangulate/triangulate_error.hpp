#pragma once

#include <cstdint>
#include <string>

namespace vossic::tools::triangulate {

// The variants of a triangulation failure, in declaration order (the C
// interface maps each onto its own status).
enum class TriangulateErrorKind : std::uint8_t {
  EmptyMesh,
  IndexOutOfRange,     // polygon
  DegeneratePolygon,   // polygon
  EdgeOnManyPolygons,  // smaller and larger vertex index
  EdgeOnOnePolygon,    // smaller and larger vertex index
  NonFiniteValue,
  NotConverged,
  Cancelled,
  AreaLimitTooSmall,
};

// Why a triangulation failed: a small copyable value carrying the polygon or
// the edge it names.
class TriangulateError {
 public:
  // The variants that name nothing.
  constexpr TriangulateError(TriangulateErrorKind kind) : kind_(kind) {}  // NOLINT: implicit on purpose

  static constexpr TriangulateError index_out_of_range(std::uint32_t polygon) {
    return {TriangulateErrorKind::IndexOutOfRange, polygon, 0};
  }
  static constexpr TriangulateError degenerate_polygon(std::uint32_t polygon) {
    return {TriangulateErrorKind::DegeneratePolygon, polygon, 0};
  }
  static constexpr TriangulateError edge_on_many_polygons(std::uint32_t smaller, std::uint32_t larger) {
    return {TriangulateErrorKind::EdgeOnManyPolygons, smaller, larger};
  }
  static constexpr TriangulateError edge_on_one_polygon(std::uint32_t smaller, std::uint32_t larger) {
    return {TriangulateErrorKind::EdgeOnOnePolygon, smaller, larger};
  }

  constexpr TriangulateErrorKind kind() const { return kind_; }
  // The values the message shows, first placeholder first; 0 where none.
  constexpr std::uint32_t first() const { return first_; }
  constexpr std::uint32_t second() const { return second_; }

  constexpr bool operator==(const TriangulateError&) const = default;

 private:
  constexpr TriangulateError(TriangulateErrorKind kind, std::uint32_t first, std::uint32_t second)
      : kind_(kind), first_(first), second_(second) {}

  TriangulateErrorKind kind_;
  std::uint32_t first_ = 0;
  std::uint32_t second_ = 0;
};

// The fixed message with the carried values in place, e.g.
// "edge (3, 8) borders three or more polygons".
std::string to_string(const TriangulateError& error);

}  // namespace vossic::tools::triangulate
