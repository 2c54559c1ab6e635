#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>

#include "core/tools/splinter_image/error.hpp"
#include "core/tools/splinter_image/region_graph.hpp"

namespace vossic::tools::splinter_image::face_tracing {

// A traced face's number, nothing for the outer boundary, or the error.
using TraceResult = std::expected<std::optional<std::uint32_t>, SplinterImageError>;

// Traces every closed cell of the graph once: for each live vertex in order
// and each edge it is the lower end of, the sides not yet set are traced
// (lower to upper gives `left`, upper to lower `right`). The outer boundary
// makes no face and leaves its sides unset. Fails with "endless cycle" or
// "edge face already set".
std::expected<void, SplinterImageError> trace_faces(RegionGraph& graph);

// Walks the cell on the side of `start_edge` seen going from `from` to
// `to`, always turning into the next edge clockwise from the way back. The
// walk closes when it is about to walk its start edge from `from` to `to`
// again, so a loop may pass a vertex (a line joining a wall to an inner
// loop, two cells joined by a line) several times. Returns the new face's
// number with the sides of every walked edge but the start edge set, or
// nothing for the outer boundary (no side set). Fails with "endless cycle"
// after `step_limit` edges without closing, or "edge face already set".
TraceResult trace(RegionGraph& graph, std::uint32_t start_edge, std::uint32_t from, std::uint32_t to,
                  std::size_t step_limit);

// The angle clockwise from direction w to direction u, in [0, 2π).
double clockwise_angle(Vector2 w, Vector2 u);

}  // namespace vossic::tools::splinter_image::face_tracing
