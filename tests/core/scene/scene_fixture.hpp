#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "core/scene/scene.hpp"

namespace vossic::scene {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Readable failure messages for step reports.
inline void PrintTo(const StepReport& report, std::ostream* out) {
  *out << "{" << report.substeps_completed << " substeps, reason " << static_cast<int>(report.reason) << "}";
}

}  // namespace vossic::scene

namespace vossic::scene::testing {

// One validly oriented tetrahedron with its right angle at the origin.
inline TetrahedralMesh one_tetrahedron(const Vector3& offset = {}) {
  TetrahedralMesh mesh;
  mesh.positions = {Vector3{0, 0, 0} + offset, Vector3{1, 0, 0} + offset, Vector3{0, 0, 1} + offset,
                    Vector3{0, 1, 0} + offset};
  mesh.tetrahedrons = {{0, 1, 2, 3}};
  return mesh;
}

// Two validly oriented tetrahedra sharing face 0 (nodes 1, 2, 3) of both.
inline TetrahedralMesh two_tetrahedra() {
  TetrahedralMesh mesh = one_tetrahedron();
  mesh.positions.push_back({1, 1, 1});
  mesh.tetrahedrons.push_back({4, 1, 3, 2});
  return mesh;
}

// A bar of unit cubes along x, each cut into six tetrahedra around its
// diagonal from (x, 0, 0) to (x + 1, 1, 1). Node (x, y, z) has index 4x + 2y + z.
inline TetrahedralMesh bar_of_cubes(int cubes) {
  TetrahedralMesh mesh;
  for (int x = 0; x <= cubes; ++x) {
    for (int y = 0; y < 2; ++y) {
      for (int z = 0; z < 2; ++z) mesh.positions.push_back({double(x), double(y), double(z)});
    }
  }
  const auto node = [](const int (&c)[3]) { return static_cast<std::uint32_t>(4 * c[0] + 2 * c[1] + c[2]); };
  const int axis_orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int cube = 0; cube < cubes; ++cube) {
    for (const auto& order : axis_orders) {
      int corner[3] = {cube, 0, 0};
      std::array<std::uint32_t, 4> t{};
      t[0] = node(corner);
      for (int k = 0; k < 3; ++k) {
        corner[order[k]] += 1;
        t[k + 1] = node(corner);
      }
      // Half of the walks turn the other way round; swapping two corners orients them validly.
      const Vector3& p0 = mesh.positions[t[0]];
      const double v = (mesh.positions[t[1]] - p0).dot((mesh.positions[t[2]] - p0).cross(mesh.positions[t[3]] - p0));
      if (v > 0) std::swap(t[1], t[2]);
      mesh.tetrahedrons.push_back(t);
    }
  }
  return mesh;
}

// A scene with the default material as material 0.
inline Scene scene_with_default_material() {
  Scene scene;
  const Result<MaterialIndex> material = scene.add_material(MaterialParameters{});
  EXPECT_TRUE(material.has_value());
  return scene;
}

inline ObjectIndex add(Scene& scene, const TetrahedralMesh& mesh, bool start_disabled = false) {
  const Result<ObjectIndex> object =
      scene.add_object(mesh, materials::TetrahedronMaterials::uniform(MaterialIndex(0)), true, start_disabled);
  EXPECT_TRUE(object.has_value());
  return object.value_or(ObjectIndex(0));
}

}  // namespace vossic::scene::testing
