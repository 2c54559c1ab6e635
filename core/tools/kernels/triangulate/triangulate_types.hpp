#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/common/anisotropy.hpp"

namespace vossic::tools::triangulate {

// A hole loop of one polygon: positions start .. start + count − 1 of that
// polygon's own index run.
struct FaceHole {
  std::uint32_t polygon = 0;
  std::uint32_t start = 0;
  std::uint32_t count = 0;
};

// What the tool is asked for.
struct TriangulateParameters {
  // Largest triangle area in working space; absent or not > 0: no limit.
  std::optional<double> max_area = 1.0;
  // Smallest angle in degrees; 0 or less means 2; clamped to [1, 20].
  double min_angle = 20.0;
  // Stretches of the working space (clamped before use).
  std::pair<Anisotropy, Anisotropy> anisotropy;
  // When set, every edge must border two polygons.
  bool closed = true;
};

// The triangulation of a polygon mesh, in the caller's space.
struct Triangulation {
  std::vector<Vector3> vertices;
  // Three vertex indices each, turned by the normal of their polygon.
  std::vector<std::array<std::uint32_t, 3>> triangles;
  // For each triangle, the input polygon it came from.
  std::vector<std::uint32_t> triangle_polygons;
};

// A point of a cavity triangulation: an input vertex kept by identity, or a
// new point.
struct CavityPoint {
  enum class Tag : std::uint32_t { InputVertex = 0, NewPoint = 1 };
  Tag tag = Tag::NewPoint;
  // The input vertex index (tag InputVertex); 0 for a new point.
  std::uint32_t index = 0;
  // The new point's position in the caller's space (tag NewPoint).
  Vector3 position;

  bool operator==(const CavityPoint&) const = default;
};

// The triangulation of a cavity's boundary polygons.
struct CavityTriangulation {
  std::vector<CavityPoint> points;
  // Three indices into points each, turned by the normal of their polygon.
  std::vector<std::array<std::uint32_t, 3>> triangles;
};

}  // namespace vossic::tools::triangulate
