/*
 * Copies a host's surface view into a core SurfaceMesh. The polygon part goes through
 * read_polygon_mesh, so a surface and a plain polygon mesh report bad arrays under the same names
 * and in the same order. Normals, UVs and colours follow, and the surface is assembled only after
 * these reads have succeeded. The UV array arrives flat and is cut into channels by corner count.
 */
#include "ffi/mesh/surface_mesh.hpp"

#include <cstddef>
#include <utility>

#include "ffi/boundary/checks.hpp"
#include "ffi/math/vectors.hpp"
#include "ffi/mesh/polygon_mesh.hpp"
#include "ffi/mesh/read_arrays.hpp"

static_assert(sizeof(VossicSurfaceMeshView) == 96 && alignof(VossicSurfaceMeshView) == 8);
static_assert(offsetof(VossicSurfaceMeshView, positions) == 0);
static_assert(offsetof(VossicSurfaceMeshView, position_count) == 8);
static_assert(offsetof(VossicSurfaceMeshView, polygon_sizes) == 16);
static_assert(offsetof(VossicSurfaceMeshView, polygon_size_count) == 24);
static_assert(offsetof(VossicSurfaceMeshView, polygon_vertices) == 32);
static_assert(offsetof(VossicSurfaceMeshView, polygon_vertex_count) == 40);
static_assert(offsetof(VossicSurfaceMeshView, normals) == 48);
static_assert(offsetof(VossicSurfaceMeshView, normal_count) == 56);
static_assert(offsetof(VossicSurfaceMeshView, uvs) == 64);
static_assert(offsetof(VossicSurfaceMeshView, uv_set_count) == 72);
static_assert(offsetof(VossicSurfaceMeshView, colours) == 80);
static_assert(offsetof(VossicSurfaceMeshView, colour_count) == 88);

namespace vossic::ffi::mesh {

failure::Checked<vossic::tools::SurfaceMesh> read_surface(const VossicSurfaceMeshView& view) {
  const std::size_t corners = view.polygon_vertex_count;
  std::size_t uv_count = 0;
  // The product sizes the UV slice below, so a wrapped value would make the checked range too
  // short for the channels cut from it. With 8 corners, a set count of 2^61 gives 2^64, which
  // wraps to 0 in 64 bits.
  if (__builtin_mul_overflow(view.uv_set_count, corners, &uv_count)) {
    return std::unexpected(failure::Failure::invalid_argument(
        "uv_set_count times corner_count exceeds the address space"));
  }

  auto polygons = read_polygon_mesh({view.positions, view.position_count, view.polygon_sizes,
                                     view.polygon_size_count, view.polygon_vertices,
                                     view.polygon_vertex_count});
  if (!polygons) return std::unexpected(polygons.error());
  auto normals = read_vectors(view.normals, view.normal_count, "normals");
  if (!normals) return std::unexpected(normals.error());
  // Still a view of the host's memory, unlike the other reads: the copy happens once, when the
  // channels are cut.
  auto uvs = boundary::input_slice(view.uvs, uv_count, "uvs");
  if (!uvs) return std::unexpected(uvs.error());
  // The colour count is in colours, with four doubles behind each one.
  auto colours = read_records<double, 4>(view.colours, view.colour_count, "colours");
  if (!colours) return std::unexpected(colours.error());

  vossic::tools::SurfaceMesh surface;
  surface.positions = std::move(polygons->positions);
  surface.polygon_sizes = std::move(polygons->polygon_sizes);
  surface.polygon_vertices = std::move(polygons->polygon_vertices);
  surface.normals = std::move(*normals);
  // Channels are made only from the UV data behind them: without corners a
  // channel holds nothing, and the host's set count alone (which may be any
  // number) never decides how much memory we take.
  const std::size_t backed_sets = corners > 0 ? view.uv_set_count : 0;
  surface.uv_channels.resize(backed_sets);
  for (std::size_t set = 0; set < backed_sets; ++set) {
    // With 2 sets and 5 corners, set 0 takes pairs 0 to 4 and set 1 takes pairs 5 to 9, exactly
    // filling the 10 checked above.
    surface.uv_channels[set] = math::to_core(uvs->subspan(set * corners, corners));
  }
  surface.colours = std::move(*colours);
  return surface;
}

}  // namespace vossic::ffi::mesh
