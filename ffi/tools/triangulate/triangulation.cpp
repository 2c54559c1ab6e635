// The triangulation handle, its view and its release.

#include "ffi/tools/triangulate/triangulation.hpp"

#include <cstddef>
#include <utility>

#include "ffi/boundary/handle.hpp"
#include "ffi/boundary/lent_array.hpp"
#include "ffi/math/vectors.hpp"

// Three pairs of an 8-byte pointer and an 8-byte count give 3 * 16 = 48 bytes, so these checks
// hold only where pointers have 64 bits.
static_assert(sizeof(VossicTriangulationView) == 48 && alignof(VossicTriangulationView) == 8);
static_assert(offsetof(VossicTriangulationView, vertices) == 0);
static_assert(offsetof(VossicTriangulationView, vertex_count) == 8);
static_assert(offsetof(VossicTriangulationView, triangles) == 16);
static_assert(offsetof(VossicTriangulationView, triangle_count) == 24);
static_assert(offsetof(VossicTriangulationView, triangle_polygons) == 32);
static_assert(offsetof(VossicTriangulationView, triangle_polygon_count) == 40);

using namespace vossic;
using namespace vossic::ffi;

// Members are initialised in declaration order, so the vertices are converted from the member that
// has already taken over the data, not from the moved-from parameter. Declaring vertices first in
// the struct would break this.
VossicTriangulation::VossicTriangulation(vossic::tools::triangulate::Triangulation core_triangulation)
    : triangulation(std::move(core_triangulation)), vertices(ffi::math::to_c(triangulation.vertices)) {}

// The view owns nothing: its pointers lead into this handle's vectors and end with the handle.
VossicTriangulationView VossicTriangulation::view() const {
  return {
      boundary::lent_data<VossicVector3>(std::span(vertices)),
      vertices.size(),
      boundary::lent_data<std::uint32_t>(std::span(triangulation.triangles)),
      triangulation.triangles.size(),
      boundary::lent_data<std::uint32_t>(std::span(triangulation.triangle_polygons)),
      triangulation.triangle_polygons.size(),
  };
}

extern "C" VOSSIC_API VossicStatus vossic_triangulation_view(const VossicTriangulation* triangulation,
                                                             VossicTriangulationView* view) noexcept {
  return boundary::write_view(triangulation, "triangulation", view,
                              [](const VossicTriangulation& handle) { return handle.view(); });
}

// Deleting a null pointer does nothing. Any view taken from the handle dangles afterwards.
extern "C" VOSSIC_API void vossic_triangulation_destroy(VossicTriangulation* triangulation) noexcept {
  boundary::run_release([&] { delete triangulation; });
}
