/*
 * Turns a tetrahedralization failure into a Failure. The status and the message both derive from
 * its error field, while its two details pass through unchanged.
 */
#include "ffi/failure/tetrahedralize_error.hpp"

#include <string>

namespace vossic::ffi::failure {

namespace {

VossicStatus status_of(vossic::tools::tetrahedralize::cage_meshing::TetrahedralizeError error) {
  using vossic::tools::tetrahedralize::cage_meshing::TetrahedralizeError;
  switch (error) {
    case TetrahedralizeError::BadScales: return VOSSIC_STATUS_BAD_SCALES;
    case TetrahedralizeError::Cancelled: return VOSSIC_STATUS_CANCELLED;
    case TetrahedralizeError::MeshingFailed: return VOSSIC_STATUS_MESHING_FAILED;
    case TetrahedralizeError::NoTetrahedrons: return VOSSIC_STATUS_NO_TETRAHEDRONS;
    case TetrahedralizeError::InvalidCage: return VOSSIC_STATUS_INVALID_CAGE;
    // An edge length that is too small is reported as a size limit, the same status the
    // triangulation errors use for AreaLimitTooSmall.
    case TetrahedralizeError::EdgeLengthTooSmall: return VOSSIC_STATUS_SIZE_LIMIT;
  }
  // Catches values outside the enumerators; without a default, compilers can still warn about an
  // unhandled variant.
  return VOSSIC_STATUS_PANICKED;
}

}  // namespace

Failure from(const vossic::tools::tetrahedralize::cage_meshing::TetrahedralizeFailure& failure) {
  return {status_of(failure.error), std::string(vossic::tools::tetrahedralize::cage_meshing::message(failure.error)),
          failure.first_detail, failure.second_detail};
}

}  // namespace vossic::ffi::failure
