/*
 * Turns a splinter-image error into a Failure by pairing a status from a switch with the core's
 * own message text.
 */
#include "ffi/failure/splinter_image_error.hpp"

#include <string>

namespace vossic::ffi::failure {

namespace {

VossicStatus status_of(vossic::tools::SplinterImageError error) {
  using vossic::tools::SplinterImageError;
  switch (error) {
    case SplinterImageError::NoPixels: return VOSSIC_STATUS_NO_PIXELS;
    // Shares its status with preparation's ListLengthMismatch, so the host tells the two apart by
    // the message and by the call it made.
    case SplinterImageError::PixelCountMismatch: return VOSSIC_STATUS_LENGTH_MISMATCH;
    case SplinterImageError::NonFiniteValue: return VOSSIC_STATUS_NON_FINITE_VALUE;
    case SplinterImageError::EmptyLayer: return VOSSIC_STATUS_EMPTY_LAYER;
    case SplinterImageError::NoClosedCell: return VOSSIC_STATUS_NO_CLOSED_CELL;
    case SplinterImageError::EndlessCycle: return VOSSIC_STATUS_ENDLESS_CYCLE;
    case SplinterImageError::EdgeFaceAlreadySet: return VOSSIC_STATUS_EDGE_FACE_ALREADY_SET;
  }
  // Reached when the value matches no enumerator, for example after an invalid cast.
  return VOSSIC_STATUS_PANICKED;
}

}  // namespace

Failure from(vossic::tools::SplinterImageError error) {
  return {status_of(error), std::string(vossic::tools::splinter_image::error::display(error))};
}

}  // namespace vossic::ffi::failure
