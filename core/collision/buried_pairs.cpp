#include "core/collision/buried_pairs.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/collision/held_surface.hpp"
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

// A body as the islands of one piece: a held body is cut into many islands,
// and those deep inside it have no surface and so no collider box to find a
// piece within.
struct Body {
  AxisAlignedBoundingBox bounds = AxisAlignedBoundingBox::empty();
  bool has_bounds = false;
  std::vector<const island::Island*> islands;  // in island order

  double diagonal() const { return has_bounds ? (bounds.maximum - bounds.minimum).length() : 0.0; }
};

// Pairs each tetrahedron of `inner` (but those `glued` marks, when given)
// with every tetrahedron of `outer` that holds its centroid.
void pair_inside(const island::Island& inner, const Body& outer, const Nodes& nodes,
                 std::span<const element::Element> elements, std::span<const std::uint8_t> glued,
                 std::vector<TetrahedronPair>& pairs) {
  // Only the body's tetrahedra whose boxes reach the piece's centroids can
  // hold one: a held container around a piece costs one box test per
  // tetrahedron, not one per pair.
  std::vector<std::pair<TetrahedronIndex, Vector3>> centroids;
  for (TetrahedronIndex a : inner.tetrahedra) {
    if (!glued.empty() && glued[a.as_size()] != 0) continue;
    const Tetrahedron piece_tetrahedron = tetrahedron_at(a, nodes, elements);
    centroids.emplace_back(
        a, (((piece_tetrahedron[0] + piece_tetrahedron[1]) + piece_tetrahedron[2]) + piece_tetrahedron[3]) * 0.25);
  }
  if (centroids.empty()) return;
  AxisAlignedBoundingBox reach = AxisAlignedBoundingBox::empty();
  for (const auto& [a, centroid] : centroids) reach.add_point(centroid);
  std::vector<std::pair<TetrahedronIndex, Tetrahedron>> nearby;
  for (const island::Island* island : outer.islands) {
    for (TetrahedronIndex b : island->tetrahedra) {
      const Tetrahedron body = tetrahedron_at(b, nodes, elements);
      if (AxisAlignedBoundingBox::of_points(body.corners).overlaps(reach)) nearby.emplace_back(b, body);
    }
  }
  for (const auto& [a, centroid] : centroids) {
    for (const auto& [b, body] : nearby) {
      if (holds(body, centroid)) pairs.push_back({std::min(a, b), std::max(a, b)});
    }
  }
}

}  // namespace

std::vector<TetrahedronPair> buried_pairs(const std::map<IslandId, Collider>& colliders,
                                          const island::Islands& islands, const Nodes& nodes,
                                          std::span<const element::Element> elements,
                                          std::span<const std::uint8_t> glued) {
  std::vector<const island::Island*> awake;
  std::map<IslandId, Body> passive;  // by piece
  std::map<IslandId, Body> free;     // the awake bodies, by piece
  for (const auto& [id, collider] : colliders) {
    const island::Island* island = islands.find(id);
    error::ensure(island != nullptr, "live");
    const bool is_awake = island->state == island::STATE_AWAKE;
    if (is_awake) awake.push_back(island);
    Body& body = (is_awake ? free : passive)[island->piece];
    body.islands.push_back(island);
    if (collider.nodes.empty()) continue;
    body.bounds.add_point(collider.bounds.minimum);
    body.bounds.add_point(collider.bounds.maximum);
    body.has_bounds = true;
  }
  error::ensure(glued.empty() || glued.size() == elements.size(), "one glue mark per tetrahedron");
  // The awake bodies large enough to hold another awake one.
  double smallest = std::numeric_limits<double>::max();
  for (const auto& [piece, body] : free) {
    if (body.has_bounds) smallest = std::min(smallest, body.diagonal());
  }
  std::vector<std::pair<IslandId, const Body*>> holding;
  for (const auto& [piece, body] : free) {
    if (body.has_bounds && body.diagonal() >= held_surface::kHoldingSize * smallest) holding.emplace_back(piece, &body);
  }
  std::vector<TetrahedronPair> pairs;
  if (passive.empty() && holding.empty()) return pairs;
  for (const island::Island* inner : awake) {
    const Collider& inner_collider = colliders.at(inner->id);
    for (const auto& [piece, outer] : passive) {
      if (inner->piece == piece) continue;
      if (!box_within(inner_collider.bounds, outer.bounds)) continue;
      pair_inside(*inner, outer, nodes, elements, {}, pairs);
    }
    if (inner_collider.nodes.empty()) continue;
    const double size = free.at(inner->piece).diagonal();
    for (const auto& [piece, outer] : holding) {
      if (inner->piece == piece || outer->diagonal() < held_surface::kHoldingSize * size) continue;
      if (!box_within(inner_collider.bounds, outer->bounds)) continue;
      pair_inside(*inner, *outer, nodes, elements, glued, pairs);
    }
  }
  return pairs;
}

}  // namespace vossic::collision::buried_pairs
