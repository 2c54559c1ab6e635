/*
 * Turns a core error into the status code the host sees, through a switch on the error's kind. A
 * degenerate tetrahedron alone needs a second switch, on its degenerate kind.
 */
#include "ffi/status/status.hpp"

namespace vossic::ffi::status {

VossicStatus of(const Error& error) {
  // There is no default label, so compilers that warn about unhandled enumerators can point out a
  // new kind that has no status yet.
  switch (error.kind()) {
    case ErrorKind::IndexOutOfRange: return VOSSIC_STATUS_INDEX_OUT_OF_RANGE;
    case ErrorKind::UnknownMaterial: return VOSSIC_STATUS_UNKNOWN_MATERIAL;
    case ErrorKind::UnknownObject: return VOSSIC_STATUS_UNKNOWN_OBJECT;
    case ErrorKind::LengthMismatch: return VOSSIC_STATUS_LENGTH_MISMATCH;
    case ErrorKind::NonFiniteValue: return VOSSIC_STATUS_NON_FINITE_VALUE;
    case ErrorKind::EmptyMesh: return VOSSIC_STATUS_EMPTY_MESH;
    case ErrorKind::NonManifoldFace: return VOSSIC_STATUS_NON_MANIFOLD_FACE;
    case ErrorKind::DegenerateTetrahedron:
      switch (error.degenerate_kind()) {
        case error::DegenerateKind::TooSmall: return VOSSIC_STATUS_TETRAHEDRON_TOO_SMALL;
        case error::DegenerateKind::Flat: return VOSSIC_STATUS_TETRAHEDRON_FLAT;
        case error::DegenerateKind::Inverted: return VOSSIC_STATUS_TETRAHEDRON_INVERTED;
      }
      // Reached only when the degenerate kind is none of the three. It leads to the fallback
      // return instead of falling into the scale case.
      break;
    case ErrorKind::ScaleOutOfRange: return VOSSIC_STATUS_SCALE_OUT_OF_RANGE;
    case ErrorKind::DegenerateRegion: return VOSSIC_STATUS_DEGENERATE_REGION;
    case ErrorKind::TimeWentBackwards: return VOSSIC_STATUS_TIME_WENT_BACKWARDS;
    case ErrorKind::InvalidWorkerCount: return VOSSIC_STATUS_INVALID_WORKER_COUNT;
  }
  // Only an enumerator outside the declared ones gets here.
  return VOSSIC_STATUS_PANICKED;
}

}  // namespace vossic::ffi::status
