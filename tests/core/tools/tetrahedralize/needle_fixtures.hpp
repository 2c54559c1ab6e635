#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/common/triangle_mesh.hpp"

// Cages with needles (one angle near 0°) and caps (one angle near 180°) side
// by side, the class of CAD surfaces that trips the tetrahedral mesher, and
// the checks a mesh of such a cage must pass.
namespace vossic::tools::tetrahedralize::test_fixtures {

// A prism of `sides` sides (radius 50, height 30) around the z axis. Every
// top rim edge carries a point `gap` from its first corner, pushed `bulge`
// outward from the axis: the top fan gets a needle at the centre beside each
// corner, each side a needle and a cap beside it, along the rim's crease.
inline triangle_mesh::TriangleMesh needle_prism(int sides, double gap, double bulge = 0.0) {
  constexpr double kRadius = 50.0;
  constexpr double kHeight = 30.0;
  triangle_mesh::TriangleMesh cage;
  const auto add = [&](const Vector3& p) {
    cage.positions.push_back(p);
    return static_cast<std::uint32_t>(cage.positions.size() - 1);
  };
  std::vector<std::uint32_t> bottom, top, rim;
  for (int i = 0; i < sides; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / sides;
    bottom.push_back(add({kRadius * std::cos(angle), kRadius * std::sin(angle), 0.0}));
  }
  for (int i = 0; i < sides; ++i) {
    const Vector3& p = cage.positions[bottom[i]];
    top.push_back(add({p.x, p.y, kHeight}));
  }
  for (int i = 0; i < sides; ++i) {
    const Vector3 a = cage.positions[top[i]];
    const Vector3 b = cage.positions[top[(i + 1) % sides]];
    Vector3 q = a + (b - a) * (gap / (b - a).length());
    const double r = std::hypot(q.x, q.y);
    q.x += bulge * q.x / r;
    q.y += bulge * q.y / r;
    rim.push_back(add(q));
  }
  const std::uint32_t top_centre = add({0.0, 0.0, kHeight});
  const std::uint32_t bottom_centre = add({0.0, 0.0, 0.0});
  for (int i = 0; i < sides; ++i) {
    const int j = (i + 1) % sides;
    cage.triangles.push_back({top_centre, top[i], rim[i]});
    cage.triangles.push_back({top_centre, rim[i], top[j]});
    cage.triangles.push_back({bottom[i], bottom[j], top[j]});
    cage.triangles.push_back({bottom[i], top[j], rim[i]});
    cage.triangles.push_back({bottom[i], rim[i], top[i]});
    cage.triangles.push_back({bottom_centre, bottom[j], bottom[i]});
  }
  return cage;
}

// The cage moved by `shift` along `axis`.
inline triangle_mesh::TriangleMesh shifted(triangle_mesh::TriangleMesh cage, int axis, double shift) {
  for (Vector3& p : cage.positions) p[axis] += shift;
  return cage;
}

// What a mesh of a closed cage must be, empty when it is: every tetrahedron
// validly oriented (below −1e-9 at unit size, judged at the tetrahedron's
// own size when smaller), the cage's volume within 1e-9 and the boundary
// exactly the cage's triangles, reversed as tetrahedron faces run.
inline std::string mesh_fault(const triangle_mesh::TriangleMesh& cage, const TetrahedralMesh& mesh) {
  double volume = 0.0;
  std::map<std::array<std::uint32_t, 3>, int> faces;
  static constexpr int kFaces[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
  for (const auto& t : mesh.tetrahedrons) {
    const Vector3& p0 = mesh.positions[t[0]];
    const double v = (mesh.positions[t[1]] - p0).dot((mesh.positions[t[2]] - p0).cross(mesh.positions[t[3]] - p0));
    double longest = 0.0;
    for (int i = 0; i < 4; ++i) {
      for (int j = i + 1; j < 4; ++j) longest = std::max(longest, (mesh.positions[t[i]] - mesh.positions[t[j]]).length());
    }
    if (!(v < -1e-9 * std::min(1.0, longest * longest * longest))) return "a tetrahedron is not valid";
    volume -= v / 6.0;
    for (const auto& f : kFaces) {
      std::array<std::uint32_t, 3> key{t[f[0]], t[f[1]], t[f[2]]};
      std::sort(key.begin(), key.end());
      ++faces[key];
    }
  }
  double cage_volume = 0.0;
  for (const auto& [a, b, c] : cage.triangles) {
    cage_volume += cage.positions[a].dot(cage.positions[b].cross(cage.positions[c])) / 6.0;
  }
  if (!(std::abs(volume - cage_volume) <= 1e-9 * cage_volume)) return "the volume differs from the cage's";
  std::size_t boundary = 0;
  for (const auto& [key, count] : faces) {
    if (count > 2) return "a face on three tetrahedra";
    boundary += count == 1 ? 1 : 0;
  }
  if (boundary != cage.triangles.size()) return "the boundary has another face count than the cage";
  // Every cage point is used here, so the cage's indices are the mesh's.
  for (const auto& t : cage.triangles) {
    std::array<std::uint32_t, 3> key = t;
    std::sort(key.begin(), key.end());
    const auto found = faces.find(key);
    if (found == faces.end() || found->second != 1) return "a cage triangle is not on the boundary";
    for (int k = 0; k < 3; ++k) {
      if (mesh.positions[t[k]] != cage.positions[t[k]]) return "a cage point moved";
    }
  }
  return {};
}

}  // namespace vossic::tools::tetrahedralize::test_fixtures
