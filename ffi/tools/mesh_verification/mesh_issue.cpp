/*
 * Flattens one core issue, a variant with a type for each kind, into the single fixed-layout
 * record that C hosts read. `to_record` starts from a zeroed record, stores the kind, then lets
 * `std::visit` pick the `Filler` overload that writes the fields belonging to that kind. Lists are
 * not copied: the record gets a pointer and a count into the issue's own storage. Several kinds
 * share a field, so a host has to read the kind before the rest.
 */
#include "ffi/tools/mesh_verification/mesh_issue.hpp"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The pointers and counts take 8 bytes each here, so the layout holds on 64-bit targets only. The
// last three pairs fill bytes 104 to 152.
static_assert(sizeof(VossicMeshIssue) == 152 && alignof(VossicMeshIssue) == 8);
static_assert(offsetof(VossicMeshIssue, kind) == 0);
static_assert(offsetof(VossicMeshIssue, vertex) == 4);
static_assert(offsetof(VossicMeshIssue, face) == 8);
static_assert(offsetof(VossicMeshIssue, hole) == 12);
static_assert(offsetof(VossicMeshIssue, corner) == 16);
static_assert(offsetof(VossicMeshIssue, uv_set) == 20);
static_assert(offsetof(VossicMeshIssue, island) == 24);
static_assert(offsetof(VossicMeshIssue, other_island) == 28);
static_assert(offsetof(VossicMeshIssue, edge_face_count) == 32);
static_assert(offsetof(VossicMeshIssue, holes_in_face) == 36);
static_assert(offsetof(VossicMeshIssue, list_island) == 40);
static_assert(offsetof(VossicMeshIssue, edge) == 44);
static_assert(offsetof(VossicMeshIssue, corner_pair) == 52);
// `corner_pair` ends at 60, and this flag uses the gap before the doubles, which start at 64.
static_assert(offsetof(VossicMeshIssue, island_flag) == 60);
static_assert(offsetof(VossicMeshIssue, distance) == 64);
static_assert(offsetof(VossicMeshIssue, relative_distance) == 72);
static_assert(offsetof(VossicMeshIssue, angle) == 80);
static_assert(offsetof(VossicMeshIssue, deviation) == 88);
static_assert(offsetof(VossicMeshIssue, corner_angle) == 96);
static_assert(offsetof(VossicMeshIssue, coincident_vertices) == 104);
static_assert(offsetof(VossicMeshIssue, coincident_vertex_count) == 112);
static_assert(offsetof(VossicMeshIssue, index_edges) == 120);
static_assert(offsetof(VossicMeshIssue, index_edge_count) == 128);
static_assert(offsetof(VossicMeshIssue, islands) == 136);
static_assert(offsetof(VossicMeshIssue, island_count) == 144);

namespace vossic::ffi::mesh_verification {

namespace {

using namespace vossic::tools::mesh_verification::mesh_issue;

// Edges are lent to the host as two consecutive u32 each.
static_assert(sizeof(Edge) == 2 * sizeof(std::uint32_t) && std::is_standard_layout_v<Edge>);

// A built-in array can't be assigned from `std::array`, hence the copy by element. Taking the
// target by reference to exactly two elements makes an array of another length fail to compile.
void set_pair(std::uint32_t (&target)[2], const std::array<std::uint32_t, 2>& pair) {
  target[0] = pair[0];
  target[1] = pair[1];
}

// Fills the fields of one kind; the record starts zeroed.
struct Filler {
  // A reference to the caller's record: the `const` call operators can still write through it, and
  // a copy would lose what they fill.
  VossicMeshIssue& r;

  // `std::visit` needs a match for each alternative of the variant, so a kind without an overload
  // here stops the build.
  void operator()(const UnusedVertex& i) const { r.vertex = i.vertex; }
  void operator()(const OpenEdge& i) const { set_pair(r.edge, i.edge); }
  void operator()(const NonManifoldEdge& i) const {
    r.edge_face_count = i.count;
    set_pair(r.edge, i.edge);
  }
  void operator()(const CoincidentVertices& i) const {
    r.coincident_vertices = i.vertices.data();
    r.coincident_vertex_count = i.vertices.size();
  }
  void operator()(const CoincidentEdges& i) const {
    // `front()` is undefined on an empty vector, so an empty list is lent as null with count 0.
    // The count is in edges, not numbers: 3 edges are 6 consecutive `std::uint32_t` values.
    r.index_edges = i.edges.empty() ? nullptr : i.edges.front().data();
    r.index_edge_count = i.edges.size();
  }
  void operator()(const InconsistentWinding& i) const { set_pair(r.edge, i.edge); }
  void operator()(const ZeroLengthEdge& i) const { set_pair(r.edge, i.edge); }
  void operator()(const DegenerateFace& i) const { r.face = i.face; }
  void operator()(const DegenerateHole& i) const {
    r.face = i.face;
    r.hole = i.hole;
  }
  void operator()(const RepeatedVertex& i) const {
    r.face = i.face;
    set_pair(r.corner_pair, i.corners);
  }
  void operator()(const CloseCorners& i) const {
    r.face = i.face;
    set_pair(r.corner_pair, i.corners);
    r.distance = i.distance;
    r.relative_distance = i.relative_distance;
  }
  void operator()(const SmallAngle& i) const {
    r.face = i.face;
    r.angle = i.angle;
  }
  void operator()(const NonPlanarFace& i) const {
    r.face = i.face;
    r.deviation = i.deviation;
  }
  void operator()(const ConcaveFace& i) const {
    r.face = i.face;
    // Goes to `corner_angle`, while the angle of a `SmallAngle` goes to `angle`; the two fields
    // are not interchangeable for a host.
    r.corner_angle = i.angle;
  }
  void operator()(const TangledFace& i) const { r.face = i.face; }
  void operator()(const CoincidentUvs& i) const {
    r.face = i.face;
    r.uv_set = i.channel;
    r.corner_pair[0] = i.corner_a;
    r.corner_pair[1] = i.corner_b;
  }
  void operator()(const NonAffineUv& i) const {
    r.face = i.face;
    r.corner = i.corner;
    r.uv_set = i.channel;
    // This deviation is stored in `relative_distance`; the `deviation` field is filled for
    // `NonPlanarFace`.
    r.relative_distance = i.deviation;
  }
  void operator()(const FaceHoles& i) const {
    r.face = i.face;
    r.holes_in_face = i.holes;
  }
  void operator()(const SelfIntersection& i) const {
    r.face = i.face;
    set_pair(r.edge, i.edge);
  }
  void operator()(const InwardIsland& i) const { r.island = i.island; }
  void operator()(const NestedIsland& i) const {
    r.island = i.island;
    r.other_island = i.container;
    r.island_flag = i.inward ? 1 : 0;
  }
  void operator()(const InwardIslands& i) const {
    r.list_island = i.island_count;
    r.islands = i.islands.data();
    r.island_count = i.islands.size();
  }
};

}  // namespace

VossicMeshIssue to_record(const MeshIssue& issue) {
  // Zero is also a valid index, so an `UnusedVertex` for vertex 0 leaves `vertex` looking
  // untouched; `kind` settles which fields count.
  VossicMeshIssue record{};
  record.kind = kind_of(issue);
  std::visit(Filler{record}, issue);
  return record;
}

}  // namespace vossic::ffi::mesh_verification
