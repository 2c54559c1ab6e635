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

// Strictly inside a validly oriented tetrahedron; a flat or inverted one
// holds nothing.
bool holds(const Tetrahedron& t, const Vector3& point) {
  if (!(t.orientation_value() < -1e-9)) return false;
  const auto w = t.barycentric_coordinates(point);
  return w[0] > 0.0 && w[1] > 0.0 && w[2] > 0.0 && w[3] > 0.0;
}

struct Side {
  const Collider* collider = nullptr;
  const island::Island* island = nullptr;
};

}  // namespace

std::vector<TetrahedronPair> buried_pairs(const std::map<IslandId, Collider>& colliders,
                                          const island::Islands& islands, const Nodes& nodes,
                                          std::span<const element::Element> elements) {
  std::vector<Side> awake, passive;
  for (const auto& [id, collider] : colliders) {
    const island::Island* island = islands.find(id);
    error::ensure(island != nullptr, "live");
    (island->state == island::STATE_AWAKE ? awake : passive).push_back({&collider, island});
  }
  std::vector<TetrahedronPair> pairs;
  if (passive.empty()) return pairs;
  std::vector<Vector3> centroids;
  std::vector<std::pair<TetrahedronIndex, Tetrahedron>> nearby;
  for (const Side& inner : awake) {
    for (const Side& outer : passive) {
      if (inner.island->piece == outer.island->piece) continue;
      if (!box_within(inner.collider->bounds, outer.collider->bounds)) continue;
      // Only the body's tetrahedra whose boxes reach the piece's centroids can
      // hold one: a held container around a piece costs one box test per
      // tetrahedron, not one per pair.
      centroids.clear();
      for (TetrahedronIndex a : inner.island->tetrahedra) {
        const Tetrahedron piece = tetrahedron_at(a, nodes, elements);
        centroids.push_back((((piece[0] + piece[1]) + piece[2]) + piece[3]) * 0.25);
      }
      const AxisAlignedBoundingBox reach = AxisAlignedBoundingBox::of_points(centroids);
      nearby.clear();
      for (TetrahedronIndex b : outer.island->tetrahedra) {
        const Tetrahedron body = tetrahedron_at(b, nodes, elements);
        if (AxisAlignedBoundingBox::of_points(body.corners).overlaps(reach)) nearby.emplace_back(b, body);
      }
      for (std::size_t i = 0; i < centroids.size(); ++i) {
        const TetrahedronIndex a = inner.island->tetrahedra[i];
        for (const auto& [b, body] : nearby) {
          if (holds(body, centroids[i])) pairs.push_back({std::min(a, b), std::max(a, b)});
        }
      }
    }
  }
  return pairs;
}

}  // namespace vossic::collision::buried_pairs
