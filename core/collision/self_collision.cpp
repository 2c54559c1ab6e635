#include "core/collision/self_collision.hpp"

#include <algorithm>
#include <set>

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

std::vector<TetrahedronPair> self_collision_pairs(const Collider& collider) {
  const sweep_and_prune::SweepAndPrune quantiser = local_quantiser(collider.bounds);
  const axis_aligned_bounding_box_tree::TriangleMesh mesh = collider.mesh();

  // Every triangle meets dozens of candidates, so its corners and plane are
  // worked out once here rather than for every pair.
  std::vector<FloatTriangle> corners;
  std::vector<triangle_intersection::TrianglePlane> planes;
  std::vector<sweep_and_prune::QuantizedAxisAlignedBoundingBox> boxes;
  corners.reserve(collider.triangles.size());
  planes.reserve(collider.triangles.size());
  boxes.reserve(collider.triangles.size());
  for (std::uint32_t t = 0; t < collider.triangles.size(); ++t) {
    corners.push_back(mesh.corners(t));
    planes.push_back(triangle_intersection::plane_of(corners.back()));
    AxisAlignedBoundingBox box;
    for (const FloatPoint& corner : corners.back()) box.add_point({corner[0], corner[1], corner[2]});
    boxes.push_back(quantiser.quantize(box));
  }

  // The ordered set makes the result independent of the order in which the
  // candidate pairs come, so they are taken as the sweep finds them.
  std::set<TetrahedronPair> pairs;
  sweep_and_prune::overlapping_pairs_in_batches(boxes, [&](std::span<const sweep_and_prune::IndexPair> batch) {
    for (const auto& [u, v] : batch) {
      if (share_a_vertex(collider.triangles[u], collider.triangles[v])) continue;
      if (!triangle_intersection::triangles_intersect(corners[u], planes[u], corners[v], planes[v])) continue;
      for (const TetrahedronPair& pair : collider.tetrahedron_pairs(u, collider, v)) pairs.insert(pair);
    }
  });
  return {pairs.begin(), pairs.end()};
}

}  // namespace vossic::collision::self_collision
