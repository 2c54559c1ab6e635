#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/delaunay/cell_box_order.hpp"
#include "core/tools/tetrahedralize/delaunay/edge_links.hpp"
#include "core/tools/tetrahedralize/delaunay/point_location_starts.hpp"
#include "core/tools/tetrahedralize/front/advancing_front.hpp"
#include "core/tools/tetrahedralize/kernel/containers/containers.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"

namespace vossic::tools::tetrahedralize::delaunay::insertion {

// Four point numbers; a Delaunay tetrahedron carries no orientation.
using Tetrahedron = std::array<PointIndex, 4>;

// One tetrahedron of the working triangulation. Cells are numbered from 1
// (cell c is slot c − 1). A cell fills one cache line: the walk and the
// cavity growth read one cell per step, and a deleted cell is told by its
// first corner (point numbers start at 1) rather than by a flag that would
// take a second line.
struct alignas(64) Cell {
  std::array<PointIndex, 4> corners{};
  // Entry k: the cell across the face opposite corner k; 0 on the hull.
  std::array<std::uint32_t, 4> neighbours{};
  // The circumsphere.
  Vector3 centre;
  double radius_squared = 0.0;

  bool deleted() const { return corners[0] == 0; }
  // Clears the first corner; the others, the neighbours and the sphere
  // stay as they were.
  void mark_deleted() { corners[0] = 0; }
};
static_assert(sizeof(Cell) == 64);

// A boundary face of a cavity with the new point, and the cell across it.
struct BoundaryFace {
  std::array<PointIndex, 4> corners{};
  std::uint32_t outer = 0;
};

// The working state of one insertion run: the cells with their spheres and
// neighbours, the order a box tree of the live cells would find them in,
// and the cycles that join cells sharing one circumsphere so that they leave
// a cavity together.
struct Triangulation {
  // Every mesh point position, including the start corners.
  std::vector<Vector3> points;
  std::vector<Cell> cells;
  CellBoxOrder box_order;
  // The most recently finished cell, where the next point location starts
  // when `starts` knows no live cell near the point.
  std::uint32_t recent_cell = 0;
  PointLocationStarts starts;
  // The state of the walk's turning face order.
  std::uint32_t walk_turn = 0;
  // Per cell slot, the next cell of its cycle (itself when alone); 0 once deleted.
  std::vector<std::uint32_t> links;
  // Deleted cell numbers, reused last in, first out.
  std::vector<std::uint32_t> free_cells;
  // Sorted face triple → cell, for linking cells placed one by one.
  IndexTupleMap<3, std::uint32_t> face_links;
  // Boundary edge → new cell, for linking the new cells of one insertion.
  EdgeLinks edge_links;
  IndexSet cavity;
  // Scratch of one insertion: the cells across the cavity's boundary whose
  // spheres nearly hold the point, then the new cells (only when such a
  // sphere may be the point's).
  IndexSet touched;
  // Scratch of one insertion: the cavity's boundary faces.
  std::vector<BoundaryFace> boundary;
  // Scratch of the seed search: the cavity cells that could be the seed.
  std::vector<std::uint32_t> seed_candidates;

  Triangulation(std::vector<Vector3> positions, const Vector3& tree_lower, const Vector3& tree_upper);

  // Makes room for the cells of that many inserted points at once: a
  // growing row is copied at every doubling, and on the largest cages that
  // copy set the peak memory.
  void reserve_for(std::size_t inserted);
  // Drops everything but the points and the cells, once no point is left
  // to insert.
  void release_search_state();

  Cell& cell(std::uint32_t number) {
    if (number == 0 || number > cells.size()) [[unlikely]] no_cell(number);
    return cells[number - 1];
  }
  const Vector3& position(PointIndex point) const {
    if (point == 0 || point > points.size()) [[unlikely]] no_point(point);
    return points[point - 1];
  }
  // Stores a new cell on the corners (in a freed slot first), links it to
  // its neighbours through `face_links` and starts its own cycle.
  std::uint32_t place_cell(const std::array<PointIndex, 4>& corners);
  // Stores a new cell of an insertion on a boundary face (a, b, c) of the
  // cavity and the point, in a freed slot first: its face opposite the point
  // meets `outer` (the cell across the boundary face, 0 on the hull), its
  // other faces the new cells on the same boundary edges (`edge_links`),
  // and each neighbour points back; it starts its own cycle.
  std::uint32_t place_cavity_cell(const std::array<PointIndex, 4>& corners, std::uint32_t outer);
  // Stores the sphere, enters the cell's box in the box order and makes it
  // the start of the next point location.
  void finish_cell(std::uint32_t number, const Vector3& centre, double radius_squared);
  // Finds the neighbour of each face in `face_links` (registering the face
  // when new) and points the neighbour back at the new cell.
  void link_neighbours(std::uint32_t number);
  // The corners of every cell, in slot order.
  std::vector<Tetrahedron> into_tetrahedrons() const;

 private:
  // The internal faults of `cell` and `position`, kept out of line.
  [[noreturn]] static void no_cell(std::uint32_t number);
  [[noreturn]] static void no_point(PointIndex point);
};

// What the insertion returns: the tetrahedra, which still fill the whole
// start tetrahedron, and its four corners (mesh points).
struct Insertion {
  std::vector<Tetrahedron> tetrahedra;
  std::array<PointIndex, 4> start_corners{};
};

// Appends the four positions as inner mesh points; returns their numbers.
std::array<PointIndex, 4> add_start_corners(const std::array<Vector3, 4>& corners, Mesh& mesh);
// The mesh positions of the live front faces' corners, then of the locked points.
std::vector<Vector3> front_face_points(const Mesh& mesh, const AdvancingFront& front);
// The box of those positions; one point at the origin when there are none.
std::pair<Vector3, Vector3> points_axis_aligned_bounding_box(const Mesh& mesh, const AdvancingFront& front);
// The 0-based point visited at step k (1 to n) of the insertion order, with
// the prime p: (k·p) mod n, computed wide.
std::uint32_t candidate(std::uint64_t k, std::uint64_t p, std::uint64_t n);
// The first order prime that does not divide n (an internal fault when all do).
std::uint32_t order_prime(std::uint32_t n);

// The insertion run before its deleted cells are dropped: cells keep their
// numbers and their sphere cycles.
struct Run {
  Triangulation triangulation;
  std::array<PointIndex, 4> start_corners{};
};
// Cavity cells per point to insert past which a run counts as degenerate:
// a cavity holds about 20 to 30 cells on average.
inline constexpr std::size_t kDegenerateCavityCells = 100;
// A single cavity of more cells counts as degenerate too: it costs the
// square of its size (each new cell looks for a shared sphere among the
// touched cells), and the largest met on cages without one shared sphere
// hold a few hundred cells, a cage on one sphere a few thousand (bench case:
// IcoSphere/20480).
inline constexpr std::size_t kDegenerateCavity = 4096;

std::expected<Run, VolumeMeshingError> triangulate(Mesh& mesh, const AdvancingFront& front, std::uint32_t first,
                                                   const CancelFlag& cancel,
                                                   std::size_t degenerate_cavity_cells = kDegenerateCavityCells);

// Joins the live front corners, the locked points and every point from
// `first` on into a Delaunay tetrahedralization of a start tetrahedron around
// them, whose four corners are appended to the mesh. Polls the flag before
// each candidate point. The points go in steps of a prime through the list;
// a run whose cavities reach `degenerate_cavity_cells` per point in all, or
// `kDegenerateCavity` in one, is started again with the points from `first`
// on before the others.
std::expected<Insertion, VolumeMeshingError> insert_points(Mesh& mesh, const AdvancingFront& front, std::uint32_t first,
                                                           const CancelFlag& cancel,
                                                           std::size_t degenerate_cavity_cells = kDegenerateCavityCells);

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion

namespace vossic::tools::tetrahedralize::delaunay {
using insertion::add_start_corners;
using insertion::Cell;
using insertion::insert_points;
using insertion::Insertion;
using insertion::points_axis_aligned_bounding_box;
using insertion::Tetrahedron;
using insertion::Triangulation;

// Builds a volume mesh from the tetrahedra (oriented validly), enters the
// domain's open elements and the start tetrahedron's faces as surface, locks
// every point and runs two boundary-recovery edge swap sweeps; returns the
// swapped tetrahedra, every point number unchanged.
std::expected<std::vector<Tetrahedron>, VolumeMeshingError> swap_to_conform(const Mesh& mesh,
                                                                            const std::vector<Tetrahedron>& tetrahedra,
                                                                            const std::array<PointIndex, 4>& start_corners,
                                                                            const CancelFlag& cancel);
}  // namespace vossic::tools::tetrahedralize::delaunay
