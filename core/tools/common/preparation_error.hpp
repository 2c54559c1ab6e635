#pragma once

#include <cstdint>
#include <string_view>

#include "core/error/error.hpp"

namespace vossic::tools::preparation_error {

// Why a render surface could not be embedded in, or deformed with, a
// tetrahedral mesh. Numbered 0..6 in this order; none carries an index.
enum class PreparationError : std::uint8_t {
  IndexOutOfRange,
  ListLengthMismatch,
  NonFiniteValue,
  EmptyRestMesh,
  SharedFace,  // three or more tetrahedrons share a face
  InvalidSplinterCage,
  TransformNotInvertible,
};

// The fixed message, e.g. "list length mismatch".
std::string_view display(PreparationError error);

// A core error met while preparing: the variants of the same meaning keep
// it (length mismatch, non-finite value, empty mesh, non-manifold face);
// every other variant becomes index out of range.
PreparationError from(const Error& error);

}  // namespace vossic::tools::preparation_error

namespace vossic::tools {
using preparation_error::PreparationError;
}
