#include "core/tools/kernels/face_reduce/merge_bucket.hpp"

#include <cmath>
#include <unordered_map>

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/face_reduce/boundary_loop.hpp"
#include "core/tools/common/ear_clipping.hpp"
#include "core/tools/common/plane_projection.hpp"

namespace vossic::tools::face_reduce {

namespace {

using splinters::SplinterCorner;
using splinters::SplinterFace;

// An outline corner whose triangle with its neighbours has less than the
// region's projected area divided by this lies on a straight stretch.
constexpr double kCollinearDivisor = 1e6;

constexpr std::uint8_t kInputOrigin = static_cast<std::uint8_t>(splinters::CornerOrigin::Input);

double triangle_area(const std::vector<Vector2>& points, std::size_t u, std::size_t v, std::size_t w) {
  const Vector2 triangle[3] = {points[u], points[v], points[w]};
  return ear_clipping::signed_area(triangle);
}

// Loop positions that survive the removal of removable collinear corners:
// those made by cuts or caps. Corners of the source surface always stay.
std::vector<std::size_t> kept_positions(const std::vector<Vector2>& projected,
                                        const std::vector<const SplinterCorner*>& loop_corners) {
  const double tolerance = std::abs(ear_clipping::signed_area(projected)) / kCollinearDivisor;
  const auto removable = [&](std::size_t position) { return loop_corners[position]->origin_flag != kInputOrigin; };
  const auto flat = [&](std::size_t u, std::size_t v, std::size_t w) {
    return std::abs(triangle_area(projected, u, v, w)) < tolerance;
  };

  std::vector<std::size_t> kept = {0, 1};
  for (std::size_t j = 2; j < projected.size(); ++j) {
    const std::size_t v = kept.back();
    const std::size_t u = kept[kept.size() - 2];
    if (removable(v) && flat(u, v, j)) {
      kept.back() = j;
    } else {
      kept.push_back(j);
    }
  }
  // The loop closes: the last and the first kept corners may sit on straight
  // stretches through the seam.
  while (kept.size() > 3 && removable(kept.back()) && flat(kept[kept.size() - 2], kept.back(), kept.front())) {
    kept.pop_back();
  }
  while (kept.size() > 3 && removable(kept.front()) && flat(kept.back(), kept.front(), kept[1])) {
    kept.front() = kept.back();
    kept.pop_back();
  }
  return kept;
}

}  // namespace

std::optional<std::vector<SplinterFace>> merge_bucket(std::span<const SplinterFace* const> group,
                                                      std::span<const Vector3> positions) {
  for (const SplinterFace* face : group) {
    if (face->corners.size() != 3) return std::nullopt;
  }
  const auto loop = boundary_loop(group);
  if (!loop || loop->size() < 4) return std::nullopt;

  // The first corner at each vertex lends its attributes to the merged faces.
  std::unordered_map<std::uint32_t, const SplinterCorner*> corner_at;
  for (const SplinterFace* face : group) {
    for (const SplinterCorner& corner : face->corners) corner_at.try_emplace(corner.vertex, &corner);
  }
  std::vector<const SplinterCorner*> loop_corners;
  std::vector<Vector3> loop_points;
  for (std::uint32_t vertex : *loop) {
    const auto it = corner_at.find(vertex);
    error::ensure(it != corner_at.end(), "no entry found for key");
    error::ensure(vertex < positions.size(), "index out of bounds: loop vertex beyond the positions");
    loop_corners.push_back(it->second);
    loop_points.push_back(positions[vertex]);
  }

  const std::vector<Vector2> projected = project_to_plane(loop_points);
  const std::vector<std::size_t> kept = kept_positions(projected, loop_corners);
  std::vector<Vector2> kept_points;
  for (std::size_t position : kept) kept_points.push_back(projected[position]);
  const auto triangles = ear_clipping::clip_ears(kept_points);
  if (!triangles) return std::nullopt;

  std::vector<SplinterFace> merged;
  merged.reserve(triangles->size());
  for (const ear_clipping::Triangle& triangle : *triangles) {
    SplinterFace face;
    face.tag = group.front()->tag;
    for (std::uint32_t k : triangle) face.corners.push_back(*loop_corners[kept[k]]);
    merged.push_back(std::move(face));
  }
  return merged;
}

}  // namespace vossic::tools::face_reduce
