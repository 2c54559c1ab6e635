#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "core/error/error.hpp"
#include "core/index/index.hpp"

namespace vossic::scene::materials {

// Which material each tetrahedron of an object gets: one material for all,
// or one per tetrahedron (a list borrowed from the caller, in tetrahedron order).
class TetrahedronMaterials {
 public:
  // Every tetrahedron gets `material`.
  static TetrahedronMaterials uniform(MaterialIndex material) { return TetrahedronMaterials(material); }
  // Tetrahedron i gets materials[i]; the list must outlive this value.
  static TetrahedronMaterials per_tetrahedron(std::span<const MaterialIndex> materials) {
    return TetrahedronMaterials(materials);
  }

  // One material index per tetrahedron, in tetrahedron order; LengthMismatch
  // when a per-tetrahedron list has another length than `tetrahedron_count`.
  // Whether the indices name existing materials is the caller's check.
  Result<std::vector<MaterialIndex>> resolve(std::size_t tetrahedron_count) const;

 private:
  explicit TetrahedronMaterials(std::variant<MaterialIndex, std::span<const MaterialIndex>> choice)
      : choice_(choice) {}

  std::variant<MaterialIndex, std::span<const MaterialIndex>> choice_;
};

}  // namespace vossic::scene::materials
