#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "core/scene/scene.hpp"

namespace vossic::scene {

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
