/*
 * Runs a line drawing through a fixed chain of passes that ends in a prism mesh. The first passes
 * edit one pixel grid in place, the next turn it into a graph, and the last work on that graph.
 * The first error ends the run.
 */
#include "core/tools/splinter_image/splinters_from_image.hpp"

#include <cmath>
#include <cstdint>

#include "core/tools/splinter_image/cleanup.hpp"
#include "core/tools/splinter_image/extrusion.hpp"
#include "core/tools/splinter_image/face_tracing.hpp"
#include "core/tools/splinter_image/gap_closing.hpp"
#include "core/tools/splinter_image/layer_grid.hpp"
#include "core/tools/splinter_image/straighten.hpp"
#include "core/tools/splinter_image/thinning.hpp"
#include "core/tools/splinter_image/trails.hpp"
#include "core/tools/splinter_image/vertex_detection.hpp"

namespace vossic::tools::splinter_image {

namespace {

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::expected<void, SplinterImageError> check(const SplinterImage& image, const SplinterImageParameters& parameters) {
  // A size of 0 × 5 would match an empty pixel list below, and the pixel size later divides by
  // both numbers.
  if (image.width == 0 || image.height == 0) return std::unexpected(SplinterImageError::NoPixels);
  // In 32 bits, 65536 × 65536 would wrap to 0 and match an empty list.
  const std::uint64_t expected = std::uint64_t{image.width} * image.height;
  if (expected != image.pixels.size()) return std::unexpected(SplinterImageError::PixelCountMismatch);
  if (!finite(parameters.size) || !finite(parameters.origin)) return std::unexpected(SplinterImageError::NonFiniteValue);
  return {};
}

}  // namespace

std::expected<PolygonMesh, SplinterImageError> splinters_from_image(const SplinterImage& image,
                                                                    const SplinterImageParameters& parameters) {
  if (auto checked = check(image, parameters); !checked) return std::unexpected(checked.error());

  LayerGrid grid = LayerGrid::from_image(image);
  gap_closing::close_gaps(grid);
  // Thinning prunes only after a scan that deleted something, so free ends of lines already thin
  // need this call.
  thinning::prune(grid);
  thinning::thin_lines(grid);

  const Vector2 pixel_size{parameters.size.x / image.width, parameters.size.y / image.height};
  auto detected = vertex_detection::detect_vertices(grid, pixel_size, {parameters.origin.x, parameters.origin.y});
  if (detected.graph.vertices.empty()) return std::unexpected(SplinterImageError::EmptyLayer);
  trails::follow_trails(grid, detected);

  RegionGraph& graph = detected.graph;
  cleanup::clean_up(graph);
  // Removed vertices keep their place in the list, so only the live ones show whether anything is
  // left.
  if (graph.live_vertices().empty()) return std::unexpected(SplinterImageError::EmptyLayer);
  if (auto traced = face_tracing::trace_faces(graph); !traced) return std::unexpected(traced.error());
  if (graph.faces.empty()) return std::unexpected(SplinterImageError::NoClosedCell);
  // Must follow tracing: straightening skips a vertex whose first edge lacks a face on either
  // side.
  if (!parameters.skip_straightening) straighten::straighten(graph);
  return extrusion::extrude(graph, parameters.origin.z, parameters.size.z);
}

}  // namespace vossic::tools::splinter_image
