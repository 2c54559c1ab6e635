#include "core/collision/self_collision.hpp"

#include <algorithm>
#include <span>

#include "core/collision/pair_lists.hpp"
#include "core/collision/sweep_and_prune.hpp"
#include "core/collision/triangle_intersection.hpp"
#include "core/geometry/axis_aligned_bounding_box.hpp"

namespace vossic::collision::self_collision {

namespace {

// Quantising triangles in a region fitted to the collider (its box grown
// fifty times around the centre, at most 1000 from it) keeps the 16-bit cells
// fine for small bodies. A flat axis gets an infinite scale: every triangle
// then lands in the same cells there and the other axes decide.
sweep_and_prune::SweepAndPrune local_quantiser(const AxisAlignedBoundingBox& bounds) {
  sweep_and_prune::SweepAndPrune quantiser;
  for (int k = 0; k < 3; ++k) {
    const double centre = (bounds.minimum[k] + bounds.maximum[k]) * 0.5;
    const double half = std::min(50.0 * (bounds.maximum[k] - bounds.minimum[k]), 1000.0);
    quantiser.origin[k] = centre - half;
    quantiser.scale[k] = 65535.0 / (half + half);
  }
  return quantiser;
}

bool share_a_vertex(const TriangleVertexIndices& u, const TriangleVertexIndices& v) {
  return std::ranges::any_of(v, [&](std::uint32_t vertex) { return std::ranges::find(u, vertex) != u.end(); });
}

}  // namespace

namespace {

std::vector<sweep_and_prune::QuantizedAxisAlignedBoundingBox> triangle_boxes(const Collider& collider,
                                                                             std::span<const FloatTriangle> corners) {
  const sweep_and_prune::SweepAndPrune quantiser = local_quantiser(collider.bounds);
  std::vector<sweep_and_prune::QuantizedAxisAlignedBoundingBox> boxes;
  boxes.reserve(corners.size());
  for (const FloatTriangle& triangle : corners) {
    AxisAlignedBoundingBox box;
    for (const FloatPoint& corner : triangle) box.add_point({corner[0], corner[1], corner[2]});
    boxes.push_back(quantiser.quantize(box));
  }
  return boxes;
}

// Every triangle meets dozens of candidates, so its corners and plane are
// worked out once here rather than for every pair.
std::vector<FloatTriangle> triangle_corners(const Collider& collider) {
  const axis_aligned_bounding_box_tree::TriangleMesh mesh = collider.mesh();
  std::vector<FloatTriangle> corners;
  corners.reserve(collider.triangles.size());
  for (std::uint32_t t = 0; t < collider.triangles.size(); ++t) corners.push_back(mesh.corners(t));
  return corners;
}

std::vector<triangle_intersection::TrianglePlane> triangle_planes(std::span<const FloatTriangle> corners) {
  std::vector<triangle_intersection::TrianglePlane> planes;
  planes.reserve(corners.size());
  for (const FloatTriangle& triangle : corners) planes.push_back(triangle_intersection::plane_of(triangle));
  return planes;
}

}  // namespace

SelfTest::SelfTest(const Collider& collider)
    : collider_(&collider),
      corners_(triangle_corners(collider)),
      planes_(triangle_planes(corners_)),
      sweep_(triangle_boxes(collider, corners_)) {}

std::vector<TetrahedronPair> SelfTest::pairs_in_bins(std::size_t begin, std::size_t end) const {
  // A shard folding onto itself names the same tetrahedron pairs through
  // many crossing triangles; the part sheds those repeats itself, on the
  // thread that found them.
  std::vector<std::uint64_t> keys;
  sweep_.pairs_in_bins(begin, end, [&](std::span<const sweep_and_prune::IndexPair> batch) {
    for (const auto& [u, v] : batch) {
      if (share_a_vertex(collider_->triangles[u], collider_->triangles[v])) continue;
      if (!triangle_intersection::triangles_intersect(corners_[u], planes_[u], corners_[v], planes_[v])) continue;
      for (const TetrahedronPair& pair : collider_->tetrahedron_pairs(u, *collider_, v)) {
        keys.push_back(pair_lists::key_of(pair));
      }
    }
  });
  // Sorted, the pairs do not depend on the order the sweep finds them in.
  return pair_lists::sorted_unique_pairs(keys);
}

std::vector<TetrahedronPair> self_collision_pairs(const Collider& collider) {
  const SelfTest test(collider);
  return test.pairs_in_bins(0, test.bin_count());
}

}  // namespace vossic::collision::self_collision
