/*
 * Closes the cut on one tetrahedron face at a time: the face corners and cut segments become a
 * planar graph, the graph is triangulated in the face's 2-D frame, and the triangles a predicate
 * accepts come back as 3-D points. inner_face_triangles drives this through face_graph and
 * triangulate_face. A point's index means the same in the graph, the projection and the
 * triangulation, so points are only ever appended. Cut segments must be entered before the edges,
 * because add_edges splits each face edge at the points collected until then.
 */
#include "core/tools/kernels/surface_clip/inner_faces.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/error/internal_fault.hpp"
#include "core/math/total_order.hpp"
#include "core/mesh/tetrahedron_faces.hpp"
#include "core/tools/kernels/planar_triangulation/triangulate_planar.hpp"

namespace vossic::tools::surface_clip {

namespace pt = planar_triangulation;

std::optional<FaceFrame> FaceFrame::make(const TetrahedronCorners& corners, std::uint32_t f) {
  error::ensure(f < 4, "face frame: face index above 3");
  const auto& c = mesh::kFaceCorners[f];
  const Vector3& a = corners[c[0]];
  const Vector3 e = corners[c[1]] - a;
  const Vector3 n = e.cross(corners[c[2]] - a);
  const double e_squared = e.length_squared();
  const double n_squared = n.length_squared();
  // Written as a negated test so that a NaN length is refused along with zero, before either
  // square root divides.
  if (!(e_squared > 0 && n_squared > 0)) return std::nullopt;
  FaceFrame frame;
  frame.origin = a;
  frame.u = e / std::sqrt(e_squared);
  // The cross product in face-corner order points into a validly oriented tetrahedron, hence the
  // minus sign. Since w and u are perpendicular unit vectors, v needs no normalising.
  frame.w = -n / std::sqrt(n_squared);
  frame.v = frame.w.cross(frame.u);
  return frame;
}

FaceGraph::FaceGraph(const TetrahedronCorners& corners, std::uint32_t f) : face_(f) {
  error::ensure(f < 4, "face graph: face index above 3");
  for (std::uint32_t i = 0; i < 3; ++i) {
    nodes_[i] = mesh::kFaceCorners[f][i];
    points_.push_back(corners[nodes_[i]]);
    identities_.emplace(position_bits(points_.back()), i);
  }
}

std::uint32_t FaceGraph::add_point(const Vector3& point, PlaneMask mask) {
  // The face's own bit says nothing about where on the face a point lies, so it is dropped. For
  // face 3 and mask 0b1011, m is 0b0011, and the loop returns the corner whose node is 2.
  const unsigned m = mask & ~(1u << face_) & 0xFu;
  if (std::popcount(m) >= 2) {
    // On two other faces: the corner where they meet, which is the one whose
    // node is not among them.
    for (std::uint32_t i = 0; i < 3; ++i) {
      if ((m & (1u << nodes_[i])) == 0) return i;
    }
  }
  const PositionBits bits = position_bits(point);
  // Returning early keeps an index from entering an edge list twice, which could make add_edges
  // join a point to itself.
  if (const auto found = identities_.find(bits); found != identities_.end()) return found->second;
  const auto index = static_cast<std::uint32_t>(points_.size());
  identities_.emplace(bits, index);
  points_.push_back(point);
  if (std::popcount(m) == 1) {
    // On the plane of face g: the edge of this face opposite node g.
    for (std::uint32_t i = 0; i < 3; ++i) {
      if (m == (1u << nodes_[i])) edge_lists_[i].push_back(index);
    }
  }
  return index;
}

void FaceGraph::add_segment(std::uint32_t i, std::uint32_t j) {
  if (i == j) return;
  // Sorting the ends makes (5, 2) and (2, 5) the same segment, so a cut met from both directions
  // is entered once.
  const Segment segment{std::min(i, j), std::max(i, j)};
  if (std::find(segments_.begin(), segments_.end(), segment) == segments_.end()) segments_.push_back(segment);
}

void FaceGraph::add_edges() {
  static constexpr std::array<std::array<std::uint32_t, 2>, 3> kEnds = {{{1, 2}, {2, 0}, {0, 1}}};
  for (std::size_t list = 0; list < 3; ++list) {
    // The list is consumed here, so a second call would add every whole edge as one segment across
    // its own points.
    std::vector<std::uint32_t> on_edge = std::move(edge_lists_[list]);
    edge_lists_[list].clear();
    const auto [s, e] = kEnds[list];
    const Vector3 origin = points_[s];
    const Vector3 d = points_[e] - origin;
    std::vector<std::pair<double, std::uint32_t>> keyed;
    keyed.reserve(on_edge.size());
    for (std::uint32_t index : on_edge) {
      const Vector3 r = points_[index] - origin;
      // The key is the projection onto d, left unnormalised since only the order counts: on an
      // edge of length 2, a point a quarter of the way along gets 1, and the far end would get 4.
      keyed.emplace_back((r.x * d.x + r.y * d.y) + r.z * d.z, index);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& x, const auto& y) { return math::total_order_less(x.first, y.first); });
    // Chains the sorted points from s to e. Points 5 and 7 on list 0 give 1-5, 5-7 and 7-2; an
    // empty list gives the whole edge 1-2.
    std::uint32_t previous = s;
    for (const auto& [key, index] : keyed) {
      segments_.push_back({previous, index});
      previous = index;
    }
    segments_.push_back({previous, e});
  }
}

// The predicate holds a reference, so the surface must outlive it.
KeepPredicate keep_inside(const RayParity& surface) {
  return [&surface](const Triangle3& t) { return surface.contains(((t[0] + t[1]) + t[2]) / 3.0); };
}

KeepPredicate keep_all() {
  return [](const Triangle3&) { return true; };
}

FaceGraph face_graph(const TetrahedronCorners& corners, std::uint32_t f, std::span<const CutSegment> segments) {
  FaceGraph graph(corners, f);
  for (const CutSegment& segment : segments) {
    const std::uint32_t i = graph.add_point(segment.start, segment.start_mask);
    const std::uint32_t j = graph.add_point(segment.end, segment.end_mask);
    graph.add_segment(i, j);
  }
  graph.add_edges();
  return graph;
}

std::expected<pt::PlanarTriangulation, pt::PlanarError> triangulate_face(const FaceGraph& graph,
                                                                         const FaceFrame& frame) {
  std::vector<Vector2> projected;
  projected.reserve(graph.points().size());
  for (const Vector3& p : graph.points()) {
    const Vector3 r = p - frame.origin;
    // Point i of the graph becomes projected point i, which lets the triangle indices be used on
    // the 3-D points later.
    projected.push_back({r.dot(frame.u), r.dot(frame.v)});
  }
  return pt::triangulate_planar(projected, graph.segments(), {}, pt::PlanarOptions{}, pt::never_cancelled());
}

// The frame must come from the same corners and f, or the projection would distort the face.
std::vector<Triangle3> inner_face_triangles(const FaceFrame& frame, const TetrahedronCorners& corners, std::uint32_t f,
                                            std::span<const CutSegment> segments, const KeepPredicate& keep) {
  const FaceGraph graph = face_graph(corners, f, segments);
  const auto triangulation = triangulate_face(graph, frame);
  std::vector<Triangle3> kept;
  if (!triangulation) return kept;  // the face simply gets no inner triangles
  const auto& points = graph.points();
  for (const auto& triangle : triangulation->triangles) {
    Triangle3 t;
    for (std::size_t i = 0; i < 3; ++i) {
      error::ensure(triangle[i] < points.size(), "inner faces: the kernel added a vertex");
      // Corners are taken from the graph rather than lifted back from (u, v), so the projection
      // adds no rounding to them.
      t[i] = points[triangle[i]];
    }
    if (keep(t)) kept.push_back(t);
  }
  return kept;
}

}  // namespace vossic::tools::surface_clip
