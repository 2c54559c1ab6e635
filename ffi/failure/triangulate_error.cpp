/*
 * Turns a triangulation error into a Failure. The kind alone selects the status, while the message
 * is built from the whole error.
 */
#include "ffi/failure/triangulate_error.hpp"

namespace vossic::ffi::failure {

namespace {

VossicStatus status_of(vossic::tools::triangulate::TriangulateErrorKind kind) {
  using vossic::tools::triangulate::TriangulateErrorKind;
  switch (kind) {
    case TriangulateErrorKind::EmptyMesh: return VOSSIC_STATUS_EMPTY_MESH;
    case TriangulateErrorKind::IndexOutOfRange: return VOSSIC_STATUS_INDEX_OUT_OF_RANGE;
    case TriangulateErrorKind::DegeneratePolygon: return VOSSIC_STATUS_DEGENERATE_POLYGON;
    case TriangulateErrorKind::EdgeOnManyPolygons: return VOSSIC_STATUS_EDGE_ON_MANY_POLYGONS;
    case TriangulateErrorKind::EdgeOnOnePolygon: return VOSSIC_STATUS_EDGE_ON_ONE_POLYGON;
    case TriangulateErrorKind::NonFiniteValue: return VOSSIC_STATUS_NON_FINITE_VALUE;
    case TriangulateErrorKind::NotConverged: return VOSSIC_STATUS_TRIANGULATION_DIVERGED;
    // Cancellation travels as an ordinary failure with the same status as a cancelled
    // tetrahedralization, so a host can test for one value.
    case TriangulateErrorKind::Cancelled: return VOSSIC_STATUS_CANCELLED;
    case TriangulateErrorKind::AreaLimitTooSmall: return VOSSIC_STATUS_SIZE_LIMIT;
  }
  return VOSSIC_STATUS_PANICKED;
}

}  // namespace

Failure from(const vossic::tools::triangulate::TriangulateError& error) {
  // Both details are copied whatever the kind; which of them mean something is decided where the
  // error is made, not here.
  return {status_of(error.kind()), vossic::tools::triangulate::to_string(error), error.first(), error.second()};
}

}  // namespace vossic::ffi::failure
