/*
 * Expands a material choice into one entry per tetrahedron, either by repeating the single
 * material or by copying the borrowed list, whose length must match the count exactly.
 */
#include "core/scene/materials.hpp"

namespace vossic::scene::materials {

Result<std::vector<MaterialIndex>> TetrahedronMaterials::resolve(std::size_t tetrahedron_count) const {
  if (const MaterialIndex* one = std::get_if<MaterialIndex>(&choice_)) {
    return std::vector<MaterialIndex>(tetrahedron_count, *one);
  }
  const auto list = std::get<std::span<const MaterialIndex>>(choice_);
  if (list.size() != tetrahedron_count) return std::unexpected(Error(ErrorKind::LengthMismatch));
  return std::vector<MaterialIndex>(list.begin(), list.end());
}

}  // namespace vossic::scene::materials
