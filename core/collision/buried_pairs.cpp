#include "core/collision/buried_pairs.hpp"

#include <algorithm>
#include <utility>

#include "core/error/internal_fault.hpp"
#include "core/geometry/tetrahedron.hpp"

namespace vossic::collision::buried_pairs {

namespace {

bool box_within(const AxisAlignedBoundingBox& inner, const AxisAlignedBoundingBox& outer) {
  return inner.minimum.x >= outer.minimum.x && inner.minimum.y >= outer.minimum.y &&
         inner.minimum.z >= outer.minimum.z && inner.maximum.x <= outer.maximum.x &&
         inner.maximum.y <= outer.maximum.y && inner.maximum.z <= outer.maximum.z;
}

Tetrahedron tetrahedron_at(TetrahedronIndex t, const Nodes& nodes, std::span<const element::Element> elements) {
  error::ensure(t.as_size() < elements.size(), "buried tetrahedron index is in range");
  return Tetrahedron{nodes.corner_positions(elements[t.as_size()].nodes)};
}

// Inside a validly oriented tetrahedron or on its boundary; a flat or
// inverted one holds nothing. A centroid on a face shared by two elements
// (a piece placed symmetrically in a box cell, across its diagonal faces) is
// held by both: strictly inside neither, it used to be paired with no
// element at all and fell through the body.
bool holds(const Tetrahedron& t, const Vector3& point) {
  if (!(t.orientation_value() < -1e-9)) return false;
  const auto w = t.barycentric_coordinates(point);
  return w[0] >= 0.0 && w[1] >= 0.0 && w[2] >= 0.0 && w[3] >= 0.0;
}

// A driven or sleeping body as the islands of one piece: a held body is cut
// into many islands, and those deep inside it have no surface and so no
// collider box to find a piece within.
struct PassiveBody {
  AxisAlignedBoundingBox bounds = AxisAlignedBoundingBox::empty();
  std::vector<const island::Island*> islands;  // in island order
};

}  // namespace

std::vector<TetrahedronPair> buried_pairs(const std::map<IslandId, Collider>& colliders,
                                          const island::Islands& islands, const Nodes& nodes,
                                          std::span<const element::Element> elements) {
  std::vector<const island::Island*> awake;
  std::map<IslandId, PassiveBody> passive;  // by piece
  for (const auto& [id, collider] : colliders) {
    const island::Island* island = islands.find(id);
    error::ensure(island != nullptr, "live");
    if (island->state == island::STATE_AWAKE) {
      awake.push_back(island);
      continue;
    }
    PassiveBody& body = passive[island->piece];
    body.islands.push_back(island);
    if (collider.nodes.empty()) continue;
    body.bounds.add_point(collider.bounds.minimum);
    body.bounds.add_point(collider.bounds.maximum);
  }
  std::vector<TetrahedronPair> pairs;
  if (passive.empty()) return pairs;
  std::vector<Vector3> centroids;
  std::vector<std::pair<TetrahedronIndex, Tetrahedron>> nearby;
  for (const island::Island* inner : awake) {
    const Collider& inner_collider = colliders.at(inner->id);
    for (const auto& [piece, outer] : passive) {
      if (inner->piece == piece) continue;
      if (!box_within(inner_collider.bounds, outer.bounds)) continue;
      // Only the body's tetrahedra whose boxes reach the piece's centroids can
      // hold one: a held container around a piece costs one box test per
      // tetrahedron, not one per pair.
      centroids.clear();
      for (TetrahedronIndex a : inner->tetrahedra) {
        const Tetrahedron piece_tetrahedron = tetrahedron_at(a, nodes, elements);
        centroids.push_back((((piece_tetrahedron[0] + piece_tetrahedron[1]) + piece_tetrahedron[2]) +
                             piece_tetrahedron[3]) *
                            0.25);
      }
      const AxisAlignedBoundingBox reach = AxisAlignedBoundingBox::of_points(centroids);
      nearby.clear();
      for (const island::Island* island : outer.islands) {
        for (TetrahedronIndex b : island->tetrahedra) {
          const Tetrahedron body = tetrahedron_at(b, nodes, elements);
          if (AxisAlignedBoundingBox::of_points(body.corners).overlaps(reach)) nearby.emplace_back(b, body);
        }
      }
      for (std::size_t i = 0; i < centroids.size(); ++i) {
        const TetrahedronIndex a = inner->tetrahedra[i];
        for (const auto& [b, body] : nearby) {
          if (holds(body, centroids[i])) pairs.push_back({std::min(a, b), std::max(a, b)});
        }
      }
    }
  }
  return pairs;
}

}  // namespace vossic::collision::buried_pairs
