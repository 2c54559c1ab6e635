#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/tools/kernels/planar_triangulation/checked_index.hpp"
#include "core/tools/kernels/planar_triangulation/planar_types.hpp"

namespace vossic::tools::planar_triangulation::constrained_triangulation {

// The edge convention: edge e of a triangle is opposite corner e and runs
// from corner (e + 1) % 3 to corner (e + 2) % 3, with the interior on its
// left. Absent links and marks hold kAbsent.
struct Triangle {
  std::array<std::uint32_t, 3> neighbours{kAbsent, kAbsent, kAbsent};   // across edge e
  std::array<std::uint32_t, 3> subsegments{kAbsent, kAbsent, kAbsent};  // mark of edge e
  TriangleCorners vertices{};                                            // counter-clockwise
  bool alive = true;
  // How many triangles the store made before this one: a slot is taken
  // again after its triangle dies, so the slot alone does not tell a
  // triangle from the one that held the slot before it.
  std::uint64_t serial = 0;

  std::uint32_t start(std::uint32_t e) const { return vertices[(e + 1) % 3]; }
  std::uint32_t end(std::uint32_t e) const { return vertices[(e + 2) % 3]; }
  // The position 0..2 of vertex v among the corners, or 3 when it is none.
  std::uint32_t corner_of(std::uint32_t v) const {
    return vertices[0] == v ? 0 : vertices[1] == v ? 1 : vertices[2] == v ? 2 : 3;
  }
};

struct VertexKind {
  enum class Tag : std::uint32_t {
    Input = 0,      // value: the caller's point index (equal to the vertex index)
    Enclosing = 1,  // one of the three corners of the enclosing triangle
    OnSegment = 2,  // value: the input segment the point was put on
    Interior = 3,   // put inside the domain by refinement
  };
  Tag tag = Tag::Input;
  std::uint32_t value = 0;
};

// One constrained edge piece.
struct Subsegment {
  SegmentEnds edge{};        // ends, in the direction the piece was made
  std::uint32_t segment = 0; // the input segment it belongs to
  bool present = true;       // whether a live triangle still has the edge
};

// One side of an edge: a triangle and an edge number in it.
struct Side {
  std::uint32_t triangle = kAbsent;
  std::uint32_t edge = 0;
  constexpr bool operator==(const Side&) const = default;
};

struct Location {
  enum class Kind : std::uint8_t {
    InTriangle,  // strictly inside `triangle`
    OnEdge,      // on `edge` of `triangle`, strictly between its ends
    OnVertex,    // exactly on `vertex`
    Blocked,     // had to leave `triangle` through `edge` and could not
  };
  Kind kind = Kind::InTriangle;
  std::uint32_t triangle = kAbsent;
  std::uint32_t edge = 0;
  std::uint32_t vertex = kAbsent;

  constexpr bool operator==(const Location&) const = default;
};

// The triangles an insertion starts from: one or two.
struct Seeds {
  std::array<std::uint32_t, 2> triangles{kAbsent, kAbsent};
  std::uint32_t count = 0;
  std::span<const std::uint32_t> list() const { return {triangles.data(), count}; }
};

// The triangles whose circumcircles hold a new point, grown from seeds
// without crossing marked edges: seeds first, then in discovery order; and
// the sides bounding them, in triangle order and by edge number.
struct Cavity {
  std::vector<std::uint32_t> triangles;
  std::vector<Side> boundary;
};

// The new triangles of one replace, in the order of the triples given;
// valid until the next replace.
using NewTriangles = std::span<const std::uint32_t>;

// The triangle store of the planar kernel. A killed triangle's slot is
// taken by a later triangle, so the store stays the size of the live mesh
// however long refinement churns (a cavity spanning the whole mesh, over and
// over, made hundreds of dead triangles per live one). An index held across
// a replace may thus name a newer triangle: holders keep the serial too.
// Whatever reaches a result walks the live triangles in creation order
// (live_in_creation_order), never in slot order.
// Every topological decision goes through the exact predicates.
class ConstrainedTriangulation {
 public:
  std::vector<Vector2> vertices;
  std::vector<VertexKind> kinds;                 // parallel to vertices
  std::vector<Triangle> triangles;
  std::vector<Subsegment> subsegments;
  std::vector<std::uint32_t> vertex_triangles;   // a live triangle per vertex, or kAbsent
  std::uint32_t random_state = 0;                // of the location walk's generator

  // Appends a vertex without a triangle; returns its index.
  std::uint32_t add_vertex(Vector2 position, VertexKind kind);
  // Makes a live triangle without links or marks, in the slot of the last
  // triangle killed or else at the end; returns its index.
  std::uint32_t add_triangle(const TriangleCorners& corners);
  // Room for one more vertex in the vertex lists, grown slice by slice;
  // false, the store unchanged, when `cancel` is found set.
  bool make_vertex_room(const CancelFlag& cancel);
  // Appends a subsegment record; returns its index.
  std::uint32_t add_subsegment(const Subsegment& subsegment);
  // Makes room for `count` triangles in all, so that growing to it moves
  // nothing (reserved room is not touched until used).
  void reserve_triangles(std::size_t count);
  // Marks a live triangle dead and frees its slot for the next triangle
  // made (links are the caller's to cut, before that).
  void kill(std::uint32_t triangle);
  std::uint32_t live_count() const { return live_count_; }
  // The indices of the live triangles, oldest first.
  std::vector<std::uint32_t> live_in_creation_order() const;

  // Walks from `start` towards p, one generator step per triangle visited.
  // A walk longer than a few times the live triangle count is an internal
  // fault (broken links), never a hang.
  Location locate(std::uint32_t start, bool stop_at_subsegments, Vector2 p);

  // The live triangles around v in rotation order: counter-clockwise from
  // vertex_triangles[v] to the border, then clockwise from it.
  std::vector<std::uint32_t> triangles_around(std::uint32_t v) const;
  // A live triangle holding the edge a-b in either direction, first in the
  // order of triangles_around(a).
  std::optional<Side> find_edge(std::uint32_t a, std::uint32_t b) const;
  // The other side of an edge: the neighbour and the number of the reversed edge.
  std::optional<Side> twin(std::uint32_t triangle, std::uint32_t edge) const;
  // Marks both sides of edge a-b with subsegment index s; nothing if no such edge.
  void set_subsegment(SegmentEnds edge, std::uint32_t s);

  Seeds seeds(const Location& location) const;
  // Fills `out` with the cavity of p; `on_subsegment` (or kAbsent) is the
  // only marked edge it may cross. Fails with Cancelled when `cancel` is
  // found set while the cavity grows, the store unchanged: a cavity may span
  // the whole mesh, and each of its circle tests may take exact arithmetic.
  std::expected<void, PlanarError> cavity(const Seeds& seeds, std::uint32_t on_subsegment, Vector2 p, Cavity& out,
                                          const CancelFlag& cancel = never_cancelled());
  // Appends to `out` the fan of new vertex p over the cavity boundary.
  void fill_cavity(std::span<const Side> boundary, std::uint32_t p, std::vector<TriangleCorners>& out) const;
  // Kills the old triangles and makes the new ones with every link and
  // outer mark repaired; marks between two new triangles are dropped. Fails
  // with Cancelled when `cancel` is found set on the way (a replace may span
  // the whole mesh), leaving the store torn: its caller then drops it.
  std::expected<NewTriangles, PlanarError> replace(std::span<const std::uint32_t> old,
                                                   std::span<const TriangleCorners> fresh,
                                                   const CancelFlag& cancel = never_cancelled());

  // Appends to `out` the Delaunay triangles of the pseudo-polygon bounded by
  // a->b and the chain (all left of a->b, running from the a side to the b side).
  // False when `cancel` is found set on the way (a segment may cross tens
  // of thousands of triangles).
  static bool triangulate_pseudo_polygon(std::span<const Vector2> positions, SegmentEnds base,
                                         std::span<const std::uint32_t> chain, std::vector<TriangleCorners>& out,
                                         const CancelFlag& cancel = never_cancelled());

  const Triangle& triangle(std::uint32_t t) const;
  Triangle& triangle(std::uint32_t t);
  Vector2 position(std::uint32_t v) const;

 private:
  // Calls visit(t) for each triangle around v in triangles_around order until
  // it returns true; returns whether it did.
  template <typename Visit>
  bool visit_around(std::uint32_t v, Visit&& visit) const;
  // A fresh stamp for membership tests through stamps_.
  std::uint32_t next_stamp();
  // Whether triangle t carries the stamp of the current set.
  bool in_set(std::uint32_t t, std::uint32_t stamp) const;

  std::uint32_t live_count_ = 0;
  std::uint64_t made_count_ = 0;        // the serial of the next triangle
  std::vector<std::uint32_t> free_;     // killed slots, the last killed taken first
  std::vector<std::uint32_t> made_;     // the new triangles of the last replace
  // Membership of the cavity and of replace's old set: triangle t is in the
  // current set when stamps_[t] equals the current stamp.
  std::vector<std::uint32_t> stamps_;
  std::uint32_t stamp_ = 0;
  std::vector<std::uint32_t> stack_;
  // The edge tables of replace: a hash table of directed edges with chains,
  // newest entry first, so a repeated edge answers with its last entry as an
  // overwriting map would. Lookups only; its order never reaches a result.
  struct EdgeEntry {
    std::uint32_t start;
    std::uint32_t end;
    std::uint32_t next;        // the older entry in the same bucket, or kAbsent
    std::uint32_t triangle;    // outer: the neighbour across; inner: the new triangle
    std::uint32_t subsegment;  // outer: the edge's mark
  };
  struct EdgeTable {
    std::vector<std::uint32_t> heads;  // per bucket, the newest entry or kAbsent
    std::vector<EdgeEntry> entries;
    int bucket_bits = 0;
    // Collects an entry; index() makes the collected entries findable.
    void add(const EdgeEntry& entry) { entries.push_back(entry); }
    // False when `cancel` is found set on the way (a table for a replace
    // of the whole mesh is megabytes).
    bool index(const CancelFlag& cancel);
    const EdgeEntry* find(std::uint32_t start, std::uint32_t end) const;
  };
  EdgeTable outer_;
  EdgeTable inner_;
};

}  // namespace vossic::tools::planar_triangulation::constrained_triangulation
