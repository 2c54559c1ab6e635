/*
 * Pins the exact text to_string gives for each listed error. Plain kinds convert to
 * TriangulateError implicitly, while the factory functions add the polygon or vertex numbers that
 * the message must repeat.
 */
#include "core/tools/kernels/triangulate/triangulate_error.hpp"

#include <gtest/gtest.h>

namespace vossic::tools::triangulate {
namespace {

TEST(TriangulateError, Messages) {
  struct Case {
    TriangulateError error;
    const char* message;
  };
  // 4294967295 is the largest 32-bit unsigned value; passed through a signed 32-bit type it would
  // print as -1.
  const Case cases[] = {
      {TriangulateErrorKind::EmptyMesh, "mesh has no vertices or no polygons"},
      {TriangulateError::index_out_of_range(2), "polygon 2 index out of range"},
      {TriangulateError::degenerate_polygon(17), "polygon 17 is degenerate"},
      {TriangulateError::edge_on_many_polygons(3, 8), "edge (3, 8) borders three or more polygons"},
      {TriangulateError::edge_on_one_polygon(0, 4294967295u), "edge (0, 4294967295) borders only one polygon"},
      {TriangulateErrorKind::NonFiniteValue, "non-finite value"},
      {TriangulateErrorKind::NotConverged, "triangulation could not converge"},
      {TriangulateErrorKind::Cancelled, "cancelled"},
      {TriangulateErrorKind::AreaLimitTooSmall, "maximum area too small for the mesh"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_string(c.error), c.message);
}

}  // namespace
}  // namespace vossic::tools::triangulate
