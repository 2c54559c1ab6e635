#pragma once

#include <expected>
#include <span>

#include "core/math/vector3.hpp"
#include "core/tools/common/layer_error.hpp"

namespace vossic::tools::layer_span {

// NonFiniteValue when any component of any position is infinite or NaN,
// whether or not a face uses the position: the layer tools copy every
// position into their result.
std::expected<void, LayerError> check_finite(std::span<const Vector3> positions);

}  // namespace vossic::tools::layer_span
