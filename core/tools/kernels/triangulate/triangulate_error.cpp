/*
 * Turns an error into its message, choosing the text by kind and filling in the carried polygon or
 * edge where the kind has one.
 */
#include "core/tools/kernels/triangulate/triangulate_error.hpp"

namespace vossic::tools::triangulate {

namespace {

std::string polygon_text(std::uint32_t polygon, const char* after) {
  return "polygon " + std::to_string(polygon) + after;
}

// Prints the two indices in stored order, so an edge built from 3 and 8 starts with "edge (3, 8)".
std::string edge_text(const TriangulateError& error, const char* after) {
  return "edge (" + std::to_string(error.first()) + ", " + std::to_string(error.second()) + ")" + after;
}

}  // namespace

std::string to_string(const TriangulateError& error) {
  switch (error.kind()) {
    case TriangulateErrorKind::EmptyMesh: return "mesh has no vertices or no polygons";
    // The number can equal the polygon count, one past the last polygon, when index_runs finds
    // indices left over.
    case TriangulateErrorKind::IndexOutOfRange: return polygon_text(error.first(), " index out of range");
    case TriangulateErrorKind::DegeneratePolygon: return polygon_text(error.first(), " is degenerate");
    case TriangulateErrorKind::EdgeOnManyPolygons: return edge_text(error, " borders three or more polygons");
    case TriangulateErrorKind::EdgeOnOnePolygon: return edge_text(error, " borders only one polygon");
    case TriangulateErrorKind::NonFiniteValue: return "non-finite value";
    case TriangulateErrorKind::NotConverged: return "triangulation could not converge";
    case TriangulateErrorKind::Cancelled: return "cancelled";
    case TriangulateErrorKind::AreaLimitTooSmall: return "maximum area too small for the mesh";
  }
  // Reached only by a kind value outside the enumerators, as every case above returns.
  return "unknown triangulation error";
}

}  // namespace vossic::tools::triangulate
