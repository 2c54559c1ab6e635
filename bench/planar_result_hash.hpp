#pragma once

// FNV-1a 64 hashes of planar triangulations, to check that a change keeps
// the planar kernel's and the triangulation tool's results bit for bit.

#include <cstddef>
#include <cstdint>

#include "core/tools/kernels/planar_triangulation/planar_types.hpp"
#include "vossic.h"

namespace vossic_bench {

inline std::uint64_t fnv1a(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

inline constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;

// Over the vertices, their origins and the triangles, in order.
inline std::uint64_t planar_result_hash(const vossic::tools::planar_triangulation::PlanarTriangulation& result) {
  std::uint64_t hash = kFnvOffset;
  hash = fnv1a(hash, result.vertices.data(), result.vertices.size() * sizeof(result.vertices[0]));
  hash = fnv1a(hash, result.origins.data(), result.origins.size() * sizeof(result.origins[0]));
  return fnv1a(hash, result.triangles.data(), result.triangles.size() * sizeof(result.triangles[0]));
}

// Over the vertices, the triangles and their polygons, in order.
inline std::uint64_t triangulation_view_hash(const VossicTriangulationView& view) {
  std::uint64_t hash = kFnvOffset;
  hash = fnv1a(hash, view.vertices, view.vertex_count * sizeof(VossicVector3));
  hash = fnv1a(hash, view.triangles, 3 * view.triangle_count * sizeof(std::uint32_t));
  return fnv1a(hash, view.triangle_polygons, view.triangle_polygon_count * sizeof(std::uint32_t));
}

}  // namespace vossic_bench
