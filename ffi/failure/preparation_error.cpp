/*
 * Turns a surface preparation error into the Failure handed towards the host. The switch in
 * status_of picks the status, the core's display function supplies the text, and the conversion at
 * the end joins the two.
 */
#include "ffi/failure/preparation_error.hpp"

#include <string>

namespace vossic::ffi::failure {

namespace {

VossicStatus status_of(vossic::tools::PreparationError error) {
  using vossic::tools::PreparationError;
  switch (error) {
    case PreparationError::IndexOutOfRange: return VOSSIC_STATUS_INDEX_OUT_OF_RANGE;
    case PreparationError::ListLengthMismatch: return VOSSIC_STATUS_LENGTH_MISMATCH;
    case PreparationError::NonFiniteValue: return VOSSIC_STATUS_NON_FINITE_VALUE;
    case PreparationError::EmptyRestMesh: return VOSSIC_STATUS_EMPTY_MESH;
    case PreparationError::SharedFace: return VOSSIC_STATUS_NON_MANIFOLD_FACE;
    case PreparationError::InvalidSplinterCage: return VOSSIC_STATUS_INVALID_SPLINTER_CAGE;
    case PreparationError::TransformNotInvertible: return VOSSIC_STATUS_TRANSFORM_NOT_INVERTIBLE;
  }
  // The switch has no default, so a compiler can warn about a variant without a case; a value
  // outside the enumerators ends here.
  return VOSSIC_STATUS_PANICKED;
}

}  // namespace

Failure from(vossic::tools::PreparationError error) {
  return {status_of(error), std::string(vossic::tools::preparation_error::display(error))};
}

}  // namespace vossic::ffi::failure
