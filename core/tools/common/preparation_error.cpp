/*
 * Gives preparation errors their fixed texts and translates the general error type into them, so
 * that callers handle a single set of reasons.
 */
#include "core/tools/common/preparation_error.hpp"

namespace vossic::tools::preparation_error {

// The views refer to string literals, so they stay valid for the whole run and need no owner.
std::string_view display(PreparationError error) {
  switch (error) {
    case PreparationError::IndexOutOfRange: return "index out of range";
    case PreparationError::ListLengthMismatch: return "list length mismatch";
    case PreparationError::NonFiniteValue: return "non-finite value";
    case PreparationError::EmptyRestMesh: return "rest mesh has no tetrahedrons";
    case PreparationError::SharedFace: return "three or more tetrahedrons share a face";
    case PreparationError::InvalidSplinterCage: return "invalid splinter cage";
    case PreparationError::TransformNotInvertible: return "world transform has no inverse";
  }
  return "unknown preparation error";
}

PreparationError from(const Error& error) {
  switch (error.kind()) {
    case ErrorKind::LengthMismatch: return PreparationError::ListLengthMismatch;
    case ErrorKind::NonFiniteValue: return PreparationError::NonFiniteValue;
    case ErrorKind::EmptyMesh: return PreparationError::EmptyRestMesh;
    case ErrorKind::NonManifoldFace: return PreparationError::SharedFace;
    // Every kind not listed above ends up here, so a newly added kind is reported as an index
    // error until it gets its own case.
    default: return PreparationError::IndexOutOfRange;
  }
}

}  // namespace vossic::tools::preparation_error
