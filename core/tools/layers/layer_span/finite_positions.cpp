/*
 * Rejects a position list if one position has a non-finite component; an empty list passes, and
 * the error names no vertex.
 */
#include "core/tools/layers/layer_span/finite_positions.hpp"

#include <algorithm>

namespace vossic::tools::layer_span {

std::expected<void, LayerError> check_finite(std::span<const Vector3> positions) {
  const bool finite = std::ranges::all_of(positions, [](const Vector3& p) { return p.is_finite(); });
  if (!finite) return std::unexpected(LayerError(LayerErrorKind::NonFiniteValue));
  return {};
}

}  // namespace vossic::tools::layer_span
