#pragma once

#include <vector>

#include "core/index/index.hpp"
#include "core/scene/materials.hpp"
#include "ffi/failure/failure.hpp"
#include "vossic.h"

namespace vossic::ffi::scene::material_assignment {

// A host's material assignment copied out of its record: the core value
// borrows the per-tetrahedron list, so both live here together.
class MaterialAssignment {
 public:
  static MaterialAssignment all(MaterialIndex material);
  static MaterialAssignment each(std::vector<MaterialIndex> materials);

  // The core form; valid as long as this value lives and is not moved.
  vossic::scene::materials::TetrahedronMaterials core() const;

 private:
  bool per_tetrahedron_ = false;
  MaterialIndex material_;                // kind ALL
  std::vector<MaterialIndex> materials_;  // kind EACH
};

// Reads a VossicMaterialAssignment, checking in this order: "materials" null
// 1, not aligned to 8 2; kind ALL takes `material` (nothing else is read);
// kind EACH checks and copies the list as the input array "materials"; any
// other kind: 2 "material assignment {kind} is not defined". Whether the
// indices name materials and fit the tetrahedron count is the scene's check.
failure::Checked<MaterialAssignment> read(const VossicMaterialAssignment* materials);

}  // namespace vossic::ffi::scene::material_assignment
