#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "core/mesh/polygon_mesh.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/kernels/surface_clip/clipped_surface.hpp"
#include "core/tools/common/surface_mesh.hpp"
#include "tests/core/tools/kernels/splinters/cage_fixtures.hpp"

// A rest mesh, a render surface and a cage that cut the surface into two
// splinters; shared by the splinter-preparation and embedding tests.
namespace vossic::tools::splinters::scene {

// The outward sides of a box, corner i taking x, y, z from bits 0, 1, 2.
inline constexpr std::array<std::array<int, 4>, 6> kBoxSides{
    {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};

// [0,2]^3 as two boxes split at x = 1, each cut into 6 tetrahedra around its
// lo-hi diagonal (the shared wall is cut the same way from both sides).
inline TetrahedralMesh two_box_rest_mesh() {
  TetrahedralMesh mesh;
  for (int i = 0; i < 12; ++i) mesh.positions.push_back({double(i % 3), 2.0 * ((i / 3) % 2), 2.0 * (i / 6)});
  auto node = [](int x, int y, int z) { return static_cast<std::uint32_t>(x + 3 * y + 6 * z); };
  const int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int box = 0; box < 2; ++box) {
    for (const auto& axes : permutations) {
      std::array<int, 3> at{box, 0, 0};
      std::array<std::uint32_t, 4> tet{node(at[0], at[1], at[2]), 0, 0, 0};
      for (int k = 0; k < 3; ++k) {
        at[axes[k]] += 1;
        tet[k + 1] = node(at[0], at[1], at[2]);
      }
      const Vector3 p0 = mesh.positions[tet[0]];
      // Valid tetrahedra have a negative triple product in this library.
      if ((mesh.positions[tet[1]] - p0).cross(mesh.positions[tet[2]] - p0).dot(mesh.positions[tet[3]] - p0) > 0) {
        std::swap(tet[1], tet[2]);
      }
      mesh.tetrahedrons.push_back(tet);
    }
  }
  return mesh;
}

// The closed box [lo, hi]^3 as 6 outward quads with per-corner face normals
// and one UV channel; `leading_segment` puts a 2-corner polygon first.
inline SurfaceMesh box_surface(double lo, double hi, bool leading_segment = false) {
  SurfaceMesh surface;
  surface.positions = testing::box_corners({lo, lo, lo}, {hi, hi, hi});
  surface.uv_channels.resize(1);
  if (leading_segment) {
    surface.polygon_sizes.push_back(2);
    for (std::uint32_t v : {0u, 7u}) {
      surface.polygon_vertices.push_back(v);
      surface.normals.push_back({1, 0, 0});
      surface.uv_channels[0].push_back({0, 0});
    }
  }
  const Vector3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int s = 0; s < 6; ++s) {
    surface.polygon_sizes.push_back(4);
    for (int k = 0; k < 4; ++k) {
      surface.polygon_vertices.push_back(static_cast<std::uint32_t>(kBoxSides[s][k]));
      surface.normals.push_back(normals[s]);
      surface.uv_channels[0].push_back({0.25 * k, 0.1 * s});
    }
  }
  return surface;
}

// Boxes [-0.5,1]x[-0.5,2.5]^2 and [1,2.5]x[-0.5,2.5]^2, outer walls outward,
// the shared wall given once.
inline PolygonMesh two_box_cage() {
  PolygonMesh cage = testing::two_boxes();
  const double xs[3] = {-0.5, 1.0, 2.5};
  for (Vector3& p : cage.positions) p = {xs[int(p.x)], p.y == 0 ? -0.5 : 2.5, p.z == 0 ? -0.5 : 2.5};
  return cage;
}

// The polygons of a clipped surface grouped by the tetrahedron bits of their
// first corner's flags: per group, each polygon's corner positions.
using Polygon = std::vector<Vector3>;
inline std::map<std::uint32_t, std::vector<Polygon>> groups_of(const surface_clip::ClippedSurface& clipped) {
  std::map<std::uint32_t, std::vector<Polygon>> groups;
  std::size_t first = 0;
  for (std::uint32_t size : clipped.polygon_sizes) {
    Polygon polygon;
    for (std::size_t k = first; k < first + size; ++k) polygon.push_back(clipped.corners[k].position);
    groups[clipped.flags[first] & 0x1FFF'FFFFu].push_back(polygon);
    first += size;
  }
  return groups;
}

// Each directed edge, keyed by its ends' position bits, appears once and
// meets its reverse once.
inline bool closed_and_oriented(const std::vector<Polygon>& polygons) {
  std::map<std::pair<surface_clip::PositionBits, surface_clip::PositionBits>, int> edges;
  for (const Polygon& polygon : polygons) {
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      ++edges[{surface_clip::position_bits(polygon[i]), surface_clip::position_bits(polygon[(i + 1) % polygon.size()])}];
    }
  }
  for (const auto& [edge, count] : edges) {
    const auto reverse = edges.find({edge.second, edge.first});
    if (count != 1 || reverse == edges.end() || reverse->second != 1) return false;
  }
  return true;
}

// The signed volume enclosed by fans of the polygons.
inline double signed_volume(const std::vector<Polygon>& polygons) {
  double six_volume = 0;
  for (const Polygon& p : polygons) {
    for (std::size_t k = 1; k + 1 < p.size(); ++k) six_volume += p[0].dot(p[k].cross(p[k + 1]));
  }
  return six_volume / 6.0;
}

inline double area(const Polygon& p) {
  Vector3 twice{0, 0, 0};
  for (std::size_t k = 1; k + 1 < p.size(); ++k) twice = twice + (p[k] - p[0]).cross(p[k + 1] - p[0]);
  return 0.5 * twice.length();
}

}  // namespace vossic::tools::splinters::scene
