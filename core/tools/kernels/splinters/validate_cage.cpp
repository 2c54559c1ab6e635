/*
 * Checks a cage mesh in passes that run from its list lengths to its polygon sizes and return at
 * the first failure, so the order of the passes decides which error is reported.
 */
#include "core/tools/kernels/splinters/validate_cage.hpp"

#include <cstdint>

namespace vossic::tools::splinters {

std::expected<void, PreparationError> validate_cage(const PolygonMesh& cage) {
  // Summed in 64 bits so that many large sizes cannot wrap into a match.
  std::uint64_t corner_total = 0;
  for (std::uint32_t size : cage.polygon_sizes) corner_total += size;
  if (corner_total != cage.polygon_vertices.size()) return std::unexpected(PreparationError::ListLengthMismatch);
  for (std::uint32_t vertex : cage.polygon_vertices) {
    if (vertex >= cage.positions.size()) return std::unexpected(PreparationError::IndexOutOfRange);
  }
  for (const Vector3& position : cage.positions) {
    if (!position.is_finite()) return std::unexpected(PreparationError::NonFiniteValue);
  }
  // Comes last, so a cage with both a two-vertex polygon and a NaN position reports the NaN.
  for (std::uint32_t size : cage.polygon_sizes) {
    if (size < 3) return std::unexpected(PreparationError::InvalidSplinterCage);
  }
  return {};
}

}  // namespace vossic::tools::splinters
