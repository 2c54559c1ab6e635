#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <optional>
#include <span>
#include <vector>

#include "core/collision/axis_aligned_bounding_box_tree.hpp"
#include "core/collision/float_triangle.hpp"
#include "core/index/tetrahedron_pair.hpp"
#include "core/element/element.hpp"
#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/index/index.hpp"
#include "core/island/island.hpp"
#include "core/index/island_id.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"
#include "core/parallel/worker_pool.hpp"

namespace vossic::collision::collider {

// The tetrahedron whose face a collision triangle is, then the tetrahedron
// across that face (none for an outer face).
using TriangleTetrahedrons = std::array<std::optional<TetrahedronIndex>, 2>;

// The tetrahedron pairs behind one pair of intersecting triangles: 1, 2 or 4.
struct TetrahedronPairList {
  std::array<TetrahedronPair, 4> items{};
  std::uint32_t count = 0;

  const TetrahedronPair* begin() const { return items.data(); }
  const TetrahedronPair* end() const { return items.data() + count; }
};

// The collision surface of one island: its outer faces and the inner faces
// that touch them, as a single-precision triangle surface with a bounding-box
// tree. The triangle set never changes while the collider lives; moves only
// refresh the vertices (and the caller refits the tree).
// Colliders of more triangles have no tetrahedron groups.
inline constexpr std::size_t kMostGroupedTriangles = 256;

struct Collider {
  std::vector<NodeIndex> nodes;                   // engine node of each vertex, in order of first appearance
  std::vector<FloatPoint> vertices;               // current node positions rounded to f32; one per node
  std::vector<TriangleVertexIndices> triangles;   // the collision triangles
  std::vector<TriangleTetrahedrons> tetrahedrons; // per triangle: owner, then the tetrahedron across
  std::optional<axis_aligned_bounding_box_tree::AxisAlignedBoundingBoxTree> tree;  // none below 2 triangles
  // The triangles by the tetrahedra they name (ascending; a face between two
  // tetrahedra lies in both groups, each group's triangles ascending): group g
  // is group_triangles[group_offsets[g] .. group_offsets[g + 1]). A collider
  // pair's descent wants the tetrahedron pairs whose triangles cross, not each
  // crossing: over a tree with a leaf per tetrahedron it stops at a leaf
  // pair's first crossing. Only small colliders (the pieces of a shattered
  // body) have groups: in a large one the triangles of a leaf pair, tested
  // without a tree among them and again for each tetrahedron they name, cost
  // more than the leaves saved.
  std::vector<std::uint32_t> group_offsets;
  std::vector<std::uint32_t> group_triangles;
  std::optional<axis_aligned_bounding_box_tree::AxisAlignedBoundingBoxTree> group_tree;  // none below 2 triangles
  IslandId island = 0;                            // the island the collider belongs to
  AxisAlignedBoundingBox bounds;                  // f64 box of the current positions of `nodes`
  Vector3 velocity;                               // mean velocity of `nodes` (length per time)
  std::int32_t phase = 0;                         // scheduling phase, given at build
  std::int32_t due_step = 0;                      // step by which the collider is due; signed like the step counter
  bool moving = false;                            // the island counts as moving
  bool self_collision = false;                    // the island's object collides with itself

  // Builds the collider of `island` from the current nodes and the elements
  // (indexed by TetrahedronIndex).
  static Collider build(const island::Island& island, bool moving, bool self_collision, std::int32_t phase,
                        std::int32_t due_step, const Nodes& nodes, std::span<const element::Element> elements);

  // Copies the current node positions into `vertices` and recomputes `bounds`
  // and `velocity`; the tree is left to the caller.
  void update_geometry(const Nodes& nodes);

  // A copy moved rigidly by `offset` (vertices in f32 by the offset rounded to
  // f32, bounds in f64), with its tree refitted.
  Collider translated(const Vector3& offset) const;

  // The pairs [smaller, larger] of the tetrahedra behind this collider's
  // triangle and the other collider's triangle: owner then neighbour on this
  // side, for each owner then neighbour on the other side. Repeats and pairs of
  // a tetrahedron with itself are kept.
  TetrahedronPairList tetrahedron_pairs(std::uint32_t triangle, const Collider& other,
                                        std::uint32_t other_triangle) const;

  // The tree's view of (`vertices`, `triangles`).
  axis_aligned_bounding_box_tree::TriangleMesh mesh() const { return {vertices, triangles}; }
  // The group tree's view: the same triangles in their tetrahedra's groups.
  axis_aligned_bounding_box_tree::TriangleMesh grouped_mesh() const {
    return {vertices, triangles, group_offsets, group_triangles};
  }
  // Refits both trees to the current vertices (`pool`: see the tree's refit).
  void refit_trees(parallel::WorkerPool* pool = nullptr);

 private:
  // Fills the groups and builds the group tree from `tetrahedrons`.
  void group_by_tetrahedron();
  void add_triangle(const std::array<NodeIndex, 3>& corners, const TriangleTetrahedrons& sides,
                    std::unordered_map<NodeIndex, std::uint32_t>& vertex_of_node);
};

// A collision triangle's corners at the nodes' current positions (the tree
// holds them only in single precision).
std::array<Vector3, 3> corner_positions(const Collider& collider, const Nodes& nodes, std::uint32_t triangle);

}  // namespace vossic::collision::collider

namespace vossic::collision {
using collider::Collider;
}
