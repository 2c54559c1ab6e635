#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/math/vector3.hpp"
#include "core/tools/common/clip_corner.hpp"

namespace vossic::tools::surface_clip {

// Parts of polygons waiting to be split, each with the input polygon it came
// from; owned by the caller.
using WorkList = std::vector<std::pair<std::int32_t, std::vector<ClipCorner>>>;

// The unit normal of a polygon from its doubled area vector, or none when the
// polygon has no area (or no corners). A polygon so tiny that the squares of
// its area vector underflow is rescaled by 2^86 first.
std::optional<Vector3> unit_normal(std::span<const Vector3> positions);

// The interior diagonal (k, l), k < l, of a counter-clockwise planar polygon
// that crosses and touches no edge, leaves both ends strictly inside the
// polygon and makes the widest smallest angle at l; none if no diagonal
// qualifies.
std::optional<std::pair<std::size_t, std::size_t>> best_diagonal(std::span<const Vector2> points);

// Cuts a polygon of more than three corners along interior diagonals until
// what remains is planar, has three corners, has no normal or has no valid
// diagonal, and returns that. Each part cut off goes to the end of `work`
// with `source_id`; the caller splits those in turn.
std::vector<ClipCorner> split_until_planar(std::vector<ClipCorner> corners, std::int32_t source_id, WorkList& work);

}  // namespace vossic::tools::surface_clip
