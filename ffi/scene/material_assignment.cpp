/*
 * Turns a host's material assignment record into a value the scene can use. read() checks the
 * record, copies what its kind calls for and builds the value through all() or each(); core() then
 * picks the matching core form. The copy means the host's list is no longer needed once read()
 * returns.
 */
#include "ffi/scene/material_assignment.hpp"

#include <cstddef>
#include <utility>

#include "ffi/boundary/checks.hpp"

namespace vossic::ffi::scene::material_assignment {

static_assert(sizeof(VossicMaterialAssignment) == 24 && alignof(VossicMaterialAssignment) == 8);
static_assert(offsetof(VossicMaterialAssignment, kind) == 0);
static_assert(offsetof(VossicMaterialAssignment, material) == 4);
static_assert(offsetof(VossicMaterialAssignment, materials) == 8);
static_assert(offsetof(VossicMaterialAssignment, material_count) == 16);
static_assert(sizeof(MaterialIndex) == sizeof(std::uint32_t));

MaterialAssignment MaterialAssignment::all(MaterialIndex material) {
  // The flag starts false, so setting the material alone is enough to make this the uniform kind.
  MaterialAssignment assignment;
  assignment.material_ = material;
  return assignment;
}

MaterialAssignment MaterialAssignment::each(std::vector<MaterialIndex> materials) {
  MaterialAssignment assignment;
  assignment.per_tetrahedron_ = true;
  assignment.materials_ = std::move(materials);
  return assignment;
}

vossic::scene::materials::TetrahedronMaterials MaterialAssignment::core() const {
  using vossic::scene::materials::TetrahedronMaterials;
  // `material_` keeps its default in this kind and is not consulted.
  if (per_tetrahedron_) return TetrahedronMaterials::per_tetrahedron(materials_);
  return TetrahedronMaterials::uniform(material_);
}

failure::Checked<MaterialAssignment> read(const VossicMaterialAssignment* materials) {
  if (auto failure = boundary::check_pointer(materials, "materials")) return std::unexpected(*failure);
  switch (materials->kind) {
    case VOSSIC_MATERIAL_ASSIGNMENT_ALL:
      return MaterialAssignment::all(MaterialIndex(materials->material));
    case VOSSIC_MATERIAL_ASSIGNMENT_EACH: {
      auto list = boundary::input_slice(materials->materials, materials->material_count, "materials");
      if (!list) return std::unexpected(list.error());
      std::vector<MaterialIndex> indices;
      indices.reserve(list->size());
      // One index per list entry, in order and with repeats kept: {0, 0, 2} gives three indices.
      for (std::uint32_t index : *list) indices.emplace_back(index);
      return MaterialAssignment::each(std::move(indices));
    }
    // The kind is a number from the host, so values other than the two defined codes can arrive
    // and must be answered.
    default:
      return std::unexpected(failure::Failure::undefined_code("material assignment", materials->kind));
  }
}

}  // namespace vossic::ffi::scene::material_assignment
