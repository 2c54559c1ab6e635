/*
 * Turns a layer tool error into the failure the host reads back. The kind selects the status
 * through a switch, and the message and index come straight from the error.
 */
#include "ffi/failure/layer_error.hpp"

namespace vossic::ffi::failure {

namespace {

VossicStatus status_of(vossic::tools::LayerErrorKind kind) {
  using vossic::tools::LayerErrorKind;
  switch (kind) {
    case LayerErrorKind::NonPositiveThickness: return VOSSIC_STATUS_NON_POSITIVE_THICKNESS;
    case LayerErrorKind::MeshesNotIsomorphic: return VOSSIC_STATUS_MESHES_NOT_ISOMORPHIC;
    case LayerErrorKind::UnknownVertex: return VOSSIC_STATUS_UNKNOWN_VERTEX;
    case LayerErrorKind::DuplicateVertex: return VOSSIC_STATUS_DUPLICATE_VERTEX;
    case LayerErrorKind::MultipleBoundaries: return VOSSIC_STATUS_MULTIPLE_BOUNDARIES;
    case LayerErrorKind::DegenerateFace: return VOSSIC_STATUS_DEGENERATE_FACE;
    case LayerErrorKind::NullVertexNormal: return VOSSIC_STATUS_NULL_VERTEX_NORMAL;
    case LayerErrorKind::NonFiniteValue: return VOSSIC_STATUS_NON_FINITE_VALUE;
  }
  // Fallback for a value outside the listed kinds, so the function still returns a failing status.
  return VOSSIC_STATUS_PANICKED;
}

}  // namespace

Failure from(const vossic::tools::LayerError& error) {
  // The index is copied whatever the kind, so its meaning depends on the status; the second detail
  // is always 0.
  return {status_of(error.kind()), vossic::tools::layer_error::to_string(error), error.index(), 0u};
}

}  // namespace vossic::ffi::failure
