#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/tools/autocage/triangle_measures.hpp"
#include "core/tools/autocage/uniform_grid.hpp"

namespace vossic::tools::autocage {

// A vertex of the cage front. Records are never reused: a deleted vertex
// keeps its slot and index.
struct FrontVertex {
  std::vector<std::size_t> faces;  // live faces with this corner, in the order added
  std::vector<std::size_t> edges;  // live edges ending here
  Vector3 position;
  Vector3 pseudo_normal;           // angle-weighted mean of the faces' normals; 0 until the first face
  std::size_t live_index = 0;      // place in live_vertices
  bool deleted = false;
  bool moved_since_mark = false;   // its position before the move is in the journal
};

// An edge of the front: open with one face, inner with two.
struct FrontEdge {
  std::vector<std::size_t> faces;
  std::size_t start = 0;         // the edge runs start → end along its first face's corner cycle
  std::size_t end = 0;
  std::size_t stamp = 0;         // live-edge count at creation: orders edges by age
  std::size_t tried_at = 0;      // live-face count at the growth's last growth attempt from here
  std::uint32_t generation = 0;  // label of the front loop the edge belongs to
  bool deleted = false;
};

// A face of the front, oriented so that its normal points away from the
// input surface.
struct FrontFace {
  std::array<std::size_t, 3> edges{};    // as given to add_face
  std::array<std::size_t, 3> corners{};  // the shared vertex of the first two edges in the middle
  Vector3 normal;                        // unit (p1 − p0) × (p2 − p0); refreshed when a corner moves
  Vector3 circumcentre;                  // fixed when the face is made
  double circumradius_squared = 0.0;     // fixed when the face is made
  std::uint32_t component = 0;           // label of a flood fill over faces
  bool deleted = false;
};

// The growing cage: vertices, edges and faces that know their neighbours
// both ways, with grids for spatial queries and an index of the faces'
// circumspheres. Indices are creation order; a deleted record leaves the
// live lists and the grids but keeps its index. Out-of-range indices and
// edges that do not form a triangle are internal faults.
class FrontMesh {
 public:
  // box, cells_per_axis: the grids of vertices, faces and circumspheres.
  // sphere_tolerance: the slack every circumsphere test adds to r² (the
  // growth's tolerance), so that the index finds exactly what a scan finds.
  FrontMesh(const AxisAlignedBoundingBox& box, std::size_t cells_per_axis, double sphere_tolerance);

  std::size_t add_vertex(const Vector3& position);
  std::size_t add_edge(std::size_t start, std::size_t end, std::uint32_t generation);
  // The first two edges share exactly one vertex s, the third joins their
  // other ends; the corners are (other end of e0, s, other end of e1).
  std::size_t add_face(const std::array<std::size_t, 3>& edges);
  // Deletes a face with the edges and vertices left without faces. Open
  // loops the face joins merge into the first one's generation; a face with
  // no open edge takes a new generation from `next_generation`.
  void delete_face(std::size_t face, std::uint32_t& next_generation);
  // Moves a vertex, refreshing its faces' normals and grid places and the
  // pseudo-normals of their corners; circumspheres stay as they were.
  void relocate(std::size_t vertex, const Vector3& position);
  // The first edge in a's list that ends at b.
  std::optional<std::size_t> edge_between(std::size_t a, std::size_t b) const;
  void refresh_pseudo_normal(std::size_t vertex);
  Triangle face_corners(std::size_t face) const;
  // Sets a face's stored circumsphere radius and keeps the index current.
  void set_circumradius_squared(std::size_t face, double radius_squared);

  // The journal since the last mark, so that the front as it stood at the
  // mark can be rebuilt without a copy per mark: `relocate` records a
  // vertex's position before its first move, and every change of the live
  // vertex and face lists is recorded so that it can be undone. Records are
  // never reused and a face's corners never change, so the marked lists with
  // the marked positions are the whole front at the mark, however many
  // vertices and faces were added or deleted since.
  void mark();
  struct JournalEntry {
    std::size_t vertex;
    Vector3 position;
  };
  const std::vector<JournalEntry>& journal() const { return journal_; }
  // live_vertices and live_faces as they were at the last mark.
  struct LiveLists {
    std::vector<std::size_t> vertices;
    std::vector<std::size_t> faces;
  };
  LiveLists live_lists_at_mark() const;

  // True when some live face g has |p − g.circumcentre|² ≤
  // g.circumradius_squared + sphere tolerance and accept(g) holds (g the
  // face's index). Answered
  // from the circumsphere index; the same answer as a pass over live_faces.
  template <typename Accept>
  bool any_circumsphere_holds(const Vector3& p, Accept&& accept) const;

  std::vector<FrontVertex> vertices;
  std::vector<FrontEdge> edges;
  std::vector<FrontFace> faces;
  std::vector<std::size_t> live_vertices;  // creation order
  std::vector<std::size_t> live_edges;     // removal fills the gap with the last
  std::vector<std::size_t> live_faces;     // removal fills the gap with the last
  UniformGrid vertex_grid;
  UniformGrid face_grid;

 private:
  AxisAlignedBoundingBox face_box(std::size_t face) const;
  void refresh_normal(std::size_t face);
  void delete_vertex(std::size_t vertex);
  void detach_edge_from(std::size_t vertex, std::size_t edge);
  bool sphere_contains(std::size_t face, const Vector3& p) const;
  void index_sphere(std::size_t face);
  void unindex_sphere(std::size_t face);
  std::optional<AxisAlignedBoundingBox> sphere_box(std::size_t face) const;

  double sphere_tolerance_;
  // A change of a live list since the mark, undone in reverse order.
  struct ListChange {
    enum class Kind : std::uint8_t { Appended, Erased, SwapRemoved };
    Kind kind;
    bool faces;         // live_faces, else live_vertices
    std::size_t place;  // where the value was erased or swap-removed
    std::size_t value;
  };
  void record(ListChange::Kind kind, bool faces, std::size_t place, std::size_t value);

  std::vector<JournalEntry> journal_;
  std::vector<ListChange> list_changes_;
  UniformGrid sphere_grid_;                    // faces under the boxes of their circumspheres
  std::vector<std::size_t> unbounded_spheres_; // spheres too large or far for the grid to address
};

template <typename Accept>
bool FrontMesh::any_circumsphere_holds(const Vector3& p, Accept&& accept) const {
  const auto holds = [&](std::size_t g) { return sphere_contains(g, p) && accept(g); };
  if (sphere_grid_.addresses(p)) {
    for (std::size_t g : sphere_grid_.entries_at(p)) {
      if (holds(g)) return true;
    }
    for (std::size_t g : unbounded_spheres_) {
      if (holds(g)) return true;
    }
    return false;
  }
  // A point the grid cannot place (far beyond it, or not finite) is asked
  // of every live face, as the scan would.
  for (std::size_t g : live_faces) {
    if (holds(g)) return true;
  }
  return false;
}

}  // namespace vossic::tools::autocage
