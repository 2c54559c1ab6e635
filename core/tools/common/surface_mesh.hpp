#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/math/vector3.hpp"
#include "core/mesh/polygon_mesh.hpp"
#include "core/tools/common/preparation_error.hpp"

namespace vossic::tools::surface_mesh {

// A render surface handed in by the host: polygons with per-corner
// attributes. A corner's index k is its place in polygon_vertices; every
// per-corner list below is indexed by k. Nothing is assumed valid until
// validate() has passed.
struct SurfaceMesh {
  // One position per vertex.
  std::vector<Vector3> positions;
  // The corner count of each polygon.
  std::vector<std::uint32_t> polygon_sizes;
  // The vertex index of every corner, polygons concatenated in order.
  std::vector<std::uint32_t> polygon_vertices;
  // Empty (no normals) or one normal per corner; not necessarily unit length.
  std::vector<Vector3> normals;
  // Any number of UV channels (also none), each with one value per corner.
  std::vector<std::vector<Vector2>> uv_channels;
  // Empty (no colours) or one colour of four components per corner.
  std::vector<std::array<double, 4>> colours;

  std::size_t corner_count() const { return polygon_vertices.size(); }

  // Each polygon's slice of polygon_vertices, in order.
  mesh::polygon_mesh::PolygonRange polygons() const {
    return mesh::polygon_mesh::PolygonRange(polygon_sizes, polygon_vertices);
  }

  // Checks, first failure wins: the polygon sizes add up to the corner count;
  // normals, colours and every UV channel are empty or per corner (a UV
  // channel must be per corner even when empty); at most 2^31 - 1 polygons
  // (all list length mismatch); every corner's vertex exists (index out of
  // range); positions, normals, UVs and colours are finite, in that order
  // (non-finite value). Polygons of fewer than three corners pass.
  std::expected<void, PreparationError> validate() const;
};

}  // namespace vossic::tools::surface_mesh

namespace vossic::tools {
using surface_mesh::SurfaceMesh;
}
