#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/mesh/face_neighbours.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/kernels/surface_clip/input_polygons.hpp"
#include "core/tools/kernels/surface_clip/preparation.hpp"
#include "core/tools/common/surface_mesh.hpp"

// Small rest meshes and surfaces shared by the clipping tests.
namespace vossic::tools::surface_clip::testing {

// (p1 - p0) . ((p2 - p0) x (p3 - p0)); valid tetrahedra are negative.
inline double orientation(const std::vector<Vector3>& p, const std::array<std::uint32_t, 4>& t) {
  return (p[t[1]] - p[t[0]]).dot((p[t[2]] - p[t[0]]).cross(p[t[3]] - p[t[0]]));
}

// Swaps two nodes of every inverted tetrahedron so that all are valid.
inline void orient_validly(TetrahedralMesh& mesh) {
  for (auto& t : mesh.tetrahedrons) {
    if (orientation(mesh.positions, t) > 0) std::swap(t[1], t[2]);
  }
}

// Two valid tetrahedra sharing the face z = 0 with corners (0,0,0), (1,0,0),
// (0,1,0): tetrahedron 0 above (apex (0,0,1)), tetrahedron 1 below (apex
// (0,0,-1)).
inline TetrahedralMesh two_tetrahedra() {
  TetrahedralMesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
  mesh.tetrahedrons = {{0, 2, 1, 3}, {0, 1, 2, 4}};
  return mesh;
}

inline TetrahedralMesh one_tetrahedron() {
  TetrahedralMesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  mesh.tetrahedrons = {{0, 2, 1, 3}};
  return mesh;
}

// The unit cube cut into 12 tetrahedra: each face's two triangles joined to
// the cube's centre.
inline TetrahedralMesh twelve_tetrahedra_cube() {
  TetrahedralMesh mesh;
  for (int i = 0; i < 8; ++i) mesh.positions.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
  mesh.positions.push_back({0.5, 0.5, 0.5});
  const std::uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& q : faces) {
    mesh.tetrahedrons.push_back({q[0], q[1], q[2], 8});
    mesh.tetrahedrons.push_back({q[0], q[2], q[3], 8});
  }
  orient_validly(mesh);
  return mesh;
}

// A surface of the given polygons over the given positions, without corner
// attributes.
inline SurfaceMesh polygon_surface(std::vector<Vector3> positions,
                                   const std::vector<std::vector<std::uint32_t>>& polygons) {
  SurfaceMesh surface;
  surface.positions = std::move(positions);
  for (const auto& polygon : polygons) {
    surface.polygon_sizes.push_back(static_cast<std::uint32_t>(polygon.size()));
    surface.polygon_vertices.insert(surface.polygon_vertices.end(), polygon.begin(), polygon.end());
  }
  return surface;
}

// A surface of the given polygons over the given positions, with one corner
// attribute of each kind unless asked otherwise.
inline SurfaceMesh surface_of(std::vector<Vector3> positions, const std::vector<std::vector<std::uint32_t>>& polygons,
                              std::size_t uv_channels = 1) {
  SurfaceMesh surface = polygon_surface(std::move(positions), polygons);
  const std::size_t corners = surface.polygon_vertices.size();
  surface.uv_channels.resize(uv_channels);
  for (std::size_t c = 0; c < uv_channels; ++c) {
    for (std::size_t k = 0; k < corners; ++k) surface.uv_channels[c].push_back({0.1 * double(k), 0.5 + double(c)});
  }
  for (std::size_t k = 0; k < corners; ++k) {
    surface.normals.push_back({0, 0, 1});
    surface.colours.push_back({0.25, 0.5, 0.75, 1.0});
  }
  return surface;
}

// A closed octahedron around `centre`, faces turning outwards.
inline SurfaceMesh octahedron(const Vector3& centre, double radius) {
  std::vector<Vector3> p = {centre + Vector3{radius, 0, 0}, centre - Vector3{radius, 0, 0},
                            centre + Vector3{0, radius, 0}, centre - Vector3{0, radius, 0},
                            centre + Vector3{0, 0, radius}, centre - Vector3{0, 0, radius}};
  return surface_of(std::move(p), {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                   {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
}

// What the embedding builds from checked inputs.
inline Preparation prepare(const TetrahedralMesh& mesh, const SurfaceMesh& surface, double uv_scale = 1.0) {
  auto neighbours = mesh::face_neighbours::face_neighbours(mesh.tetrahedrons);
  return Preparation{TetrahedronLocator(mesh), std::move(neighbours.value()), input_polygons(surface),
                     surface.uv_channels.size(), uv_scale};
}

// Every field of a clipped surface as bytes, for exact comparisons.
inline std::vector<unsigned char> bytes_of(const ClippedSurface& s) {
  std::vector<unsigned char> out;
  auto put = [&out](const void* data, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(data);
    out.insert(out.end(), b, b + size);
  };
  put(s.polygon_sizes.data(), s.polygon_sizes.size() * sizeof(std::uint32_t));
  for (const ClipCorner& c : s.corners) {
    put(c.uvs.data(), c.uvs.size() * sizeof(Vector2));
    put(&c.source.kind, sizeof(c.source.kind));
    put(c.source.payload.data(), sizeof(c.source.payload));
    put(&c.position, sizeof(Vector3));
    put(&c.normal, sizeof(Vector3));
    put(c.colour.data(), sizeof(c.colour));
  }
  put(s.flags.data(), s.flags.size() * sizeof(CornerFlags));
  put(s.source_ids.data(), s.source_ids.size() * sizeof(std::int32_t));
  return out;
}

}  // namespace vossic::tools::surface_clip::testing
