#include "core/collision/collider.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "core/error/internal_fault.hpp"
#include "core/mesh/tetrahedron_faces.hpp"

namespace vossic::collision::collider {

namespace {

const element::Element& element_of(std::span<const element::Element> elements, TetrahedronIndex t) {
  error::ensure(t.as_size() < elements.size(), "collider tetrahedron index is in range");
  return elements[t.as_size()];
}

std::array<NodeIndex, 3> face_corners(const element::Element& element, std::size_t face) {
  const auto& c = mesh::kFaceCorners[face];
  return {element.nodes[c[0]], element.nodes[c[1]], element.nodes[c[2]]};
}

}  // namespace

Collider Collider::build(const island::Island& island, bool moving, bool self_collision, std::int32_t phase,
                         std::int32_t due_step, const Nodes& nodes, std::span<const element::Element> elements) {
  Collider collider;
  // Vertices are numbered in the order their nodes are first met, so any
  // lookup structure gives the same collider; a hashed one keeps a large
  // island's build from spending most of its time in tree lookups.
  std::unordered_map<NodeIndex, std::uint32_t> vertex_of_node;
  vertex_of_node.reserve(island.nodes.size());

  for (TetrahedronIndex t : island.tetrahedra) {
    const element::Element& element = element_of(elements, t);
    for (std::size_t f = 0; f < 4; ++f) {
      if (!element.face_neighbours[f]) collider.add_triangle(face_corners(element, f), {t, std::nullopt}, vertex_of_node);
    }
  }

  // Inner faces next to the surface stand in for the bodies behind it: deep
  // penetrations then still find the tetrahedra that should push back. The
  // surface set is fixed here, so nodes of inner faces do not widen it: the
  // surface nodes are those numbered so far.
  const auto surface_vertices = static_cast<std::uint32_t>(collider.nodes.size());
  const auto on_surface = [&](NodeIndex n) {
    const auto entry = vertex_of_node.find(n);
    return entry != vertex_of_node.end() && entry->second < surface_vertices;
  };
  // A face between two tetrahedra of the island is added once, from the
  // lower-numbered one: it still names both, and a second copy would only
  // double the triangle tests of every descent that reaches it (the pieces
  // of a shattered body are small, so most of their faces are such faces).
  const auto in_island = [&](TetrahedronIndex n) { return std::ranges::binary_search(island.tetrahedra, n); };
  for (TetrahedronIndex t : island.tetrahedra) {
    const element::Element& element = element_of(elements, t);
    for (std::size_t f = 0; f < 4; ++f) {
      const std::optional<TetrahedronIndex> across = element.face_neighbours[f];
      if (!across || (*across < t && in_island(*across))) continue;
      const std::array<NodeIndex, 3> corners = face_corners(element, f);
      if (std::ranges::any_of(corners, on_surface)) collider.add_triangle(corners, {t, across}, vertex_of_node);
    }
  }

  collider.vertices.assign(collider.nodes.size(), FloatPoint{0.0f, 0.0f, 0.0f});
  collider.update_geometry(nodes);
  collider.tree = axis_aligned_bounding_box_tree::AxisAlignedBoundingBoxTree::build(collider.mesh());
  collider.group_by_tetrahedron();
  collider.island = island.id;
  collider.moving = moving;
  collider.self_collision = self_collision;
  collider.phase = phase;
  collider.due_step = due_step;
  return collider;
}

void Collider::group_by_tetrahedron() {
  group_offsets.clear();
  group_triangles.clear();
  group_tree.reset();
  if (triangles.size() > kMostGroupedTriangles) return;
  std::vector<std::pair<TetrahedronIndex, std::uint32_t>> named;  // (tetrahedron, triangle)
  named.reserve(2 * triangles.size());
  for (std::uint32_t t = 0; t < tetrahedrons.size(); ++t) {
    for (const std::optional<TetrahedronIndex>& side : tetrahedrons[t]) {
      if (side) named.emplace_back(*side, t);
    }
  }
  std::ranges::sort(named);
  named.erase(std::unique(named.begin(), named.end()), named.end());
  for (std::size_t k = 0; k < named.size(); ++k) {
    if (k == 0 || named[k].first != named[k - 1].first) group_offsets.push_back(static_cast<std::uint32_t>(k));
    group_triangles.push_back(named[k].second);
  }
  group_offsets.push_back(static_cast<std::uint32_t>(named.size()));
  group_tree = named.empty() ? std::nullopt : axis_aligned_bounding_box_tree::AxisAlignedBoundingBoxTree::build(grouped_mesh());
}

void Collider::refit_trees(parallel::WorkerPool* pool) {
  if (tree) tree->refit(mesh(), pool);
  if (group_tree) group_tree->refit(grouped_mesh(), pool);
}

void Collider::add_triangle(const std::array<NodeIndex, 3>& corners, const TriangleTetrahedrons& sides,
                            std::unordered_map<NodeIndex, std::uint32_t>& vertex_of_node) {
  TriangleVertexIndices triangle;
  for (std::size_t c = 0; c < 3; ++c) {
    const auto [entry, added] = vertex_of_node.try_emplace(corners[c], static_cast<std::uint32_t>(nodes.size()));
    if (added) {
      error::ensure(nodes.size() < std::numeric_limits<std::uint32_t>::max(), "collider vertex count fits 32 bits");
      nodes.push_back(corners[c]);
    }
    triangle[c] = entry->second;
  }
  triangles.push_back(triangle);
  tetrahedrons.push_back(sides);
}

void Collider::update_geometry(const Nodes& all_nodes) {
  const std::size_t count = std::min(nodes.size(), vertices.size());
  for (std::size_t i = 0; i < count; ++i) {
    error::ensure(nodes[i].as_size() < all_nodes.size(), "collider node index is in range");
    vertices[i] = to_float_point(all_nodes.positions[nodes[i].as_size()]);
  }
  bounds = AxisAlignedBoundingBox::empty();
  Vector3 velocity_sum;
  for (NodeIndex node : nodes) {
    error::ensure(node.as_size() < all_nodes.size(), "collider node index is in range");
    bounds.add_point(all_nodes.positions[node.as_size()]);
    velocity_sum += all_nodes.velocities[node.as_size()];
  }
  velocity = nodes.empty() ? Vector3{} : velocity_sum / static_cast<double>(nodes.size());
}

Collider Collider::translated(const Vector3& offset) const {
  Collider copy = *this;
  const FloatPoint shift = to_float_point(offset);
  for (FloatPoint& v : copy.vertices) v = {v[0] + shift[0], v[1] + shift[1], v[2] + shift[2]};
  copy.bounds.minimum += offset;
  copy.bounds.maximum += offset;
  copy.refit_trees();
  return copy;
}

TetrahedronPairList Collider::tetrahedron_pairs(std::uint32_t triangle, const Collider& other,
                                                std::uint32_t other_triangle) const {
  error::ensure(triangle < tetrahedrons.size() && other_triangle < other.tetrahedrons.size(),
                "collision triangle index is in range");
  TetrahedronPairList list;
  for (const std::optional<TetrahedronIndex>& p : tetrahedrons[triangle]) {
    if (!p) continue;
    for (const std::optional<TetrahedronIndex>& q : other.tetrahedrons[other_triangle]) {
      if (!q) continue;
      list.items[list.count++] = {std::min(*p, *q), std::max(*p, *q)};
    }
  }
  return list;
}

std::array<Vector3, 3> corner_positions(const Collider& collider, const Nodes& nodes, std::uint32_t triangle) {
  std::array<Vector3, 3> corners;
  for (std::size_t c = 0; c < 3; ++c) {
    const std::uint32_t vertex = collider.triangles[triangle][c];
    error::ensure(vertex < collider.nodes.size() && collider.nodes[vertex].as_size() < nodes.size(),
                  "a collider vertex names an existing node");
    corners[c] = nodes.positions[collider.nodes[vertex].as_size()];
  }
  return corners;
}

}  // namespace vossic::collision::collider
