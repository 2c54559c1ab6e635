#include <algorithm>
#include <string>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/delaunay/insertion.hpp"

// The cell store of the Delaunay insertion: slots, spheres and the linking
// of new cells to their neighbours.
namespace vossic::tools::tetrahedralize::delaunay::insertion {
namespace {

// The faces as linking enters them, face k opposite corner k; only the
// sorted triple is used, so their orientation does not matter here.
constexpr std::array<std::array<int, 3>, 4> kLinkFaces{{{1, 2, 3}, {0, 2, 3}, {1, 3, 0}, {0, 2, 1}}};

std::array<PointIndex, 3> sorted_face(const Cell& cell, const std::array<int, 3>& face) {
  std::array<PointIndex, 3> key{cell.corners[face[0]], cell.corners[face[1]], cell.corners[face[2]]};
  std::sort(key.begin(), key.end());
  return key;
}

}  // namespace

Triangulation::Triangulation(std::vector<Vector3> positions, const Vector3& tree_lower, const Vector3& tree_upper)
    : points(std::move(positions)), box_order(tree_lower, tree_upper) {}

void Triangulation::reserve_for(std::size_t inserted) {
  // A Delaunay tetrahedralization holds about six to seven cells per point,
  // more between thin walls (bench case: Cheese): a row that outgrows its
  // room is copied whole into one twice as large. Room that is never
  // written costs no memory.
  const std::size_t cell_room = 10 * inserted + 64;
  cells.reserve(cell_room);
  links.reserve(cell_room);
  // Sized for 10 cells per point too, the box order costs the calls more
  // page faults, not fewer (bench cases: Cheese, Pump).
  box_order.reserve(8 * inserted + 64);
}

void Triangulation::release_search_state() {
  box_order = CellBoxOrder(Vector3{}, Vector3{});
  starts = PointLocationStarts();
  links = {};
  free_cells = {};
  face_links = {};
  edge_links = {};
  cavity = {};
  touched = {};
  boundary = {};
  seed_candidates = {};
}

void Triangulation::no_cell(std::uint32_t number) {
  error::fault("the triangulation has no cell " + std::to_string(number));
}

void Triangulation::no_point(PointIndex point) {
  error::fault("the triangulation has no point " + std::to_string(point));
}

namespace {

// The face of the cell on the points a, b and c: the one
// opposite the first of its corners 0 to 2 that is none of them, else 3.
int face_on(const Cell& cell, PointIndex a, PointIndex b, PointIndex c) {
  for (int f = 0; f < 3; ++f) {
    const PointIndex p = cell.corners[f];
    if (p != a && p != b && p != c) return f;
  }
  return 3;
}

}  // namespace

std::uint32_t Triangulation::place_cavity_cell(const std::array<PointIndex, 4>& corners, std::uint32_t outer) {
  std::uint32_t number = 0;
  if (!free_cells.empty()) {
    number = free_cells.back();
    free_cells.pop_back();
  } else {
    cells.emplace_back();
    number = static_cast<std::uint32_t>(cells.size());
  }
  // Every field is written here but the sphere, which the caller stores
  // next: the cell is not cleared first.
  Cell& fresh = cells[number - 1];
  fresh.corners = corners;
  const auto [a, b, c, p] = corners;
  // Faces 0, 1 and 2 hold the point with the edges (b, c), (a, c), (a, b).
  const std::array<std::array<PointIndex, 2>, 3> edges{{{b, c}, {a, c}, {a, b}}};
  for (std::uint32_t k = 0; k < 3; ++k) {
    // The other cell's face on the edge and the point is the one the edge
    // was recorded with.
    const EdgeLinks::Link other = edge_links.find_or_record(edges[k][0], edges[k][1], number, k);
    fresh.neighbours[k] = other.cell;
    if (other.cell != 0) cells[other.cell - 1].neighbours[other.face] = number;
  }
  fresh.neighbours[3] = outer;
  if (outer != 0) {
    // The cell across a boundary face is live: read without the number check.
    Cell& across = cells[outer - 1];
    across.neighbours[face_on(across, a, b, c)] = number;
  }
  if (links.size() < number) links.resize(number, 0);
  links[number - 1] = number;
  return number;
}

std::uint32_t Triangulation::place_cell(const std::array<PointIndex, 4>& corners) {
  std::uint32_t number = 0;
  if (!free_cells.empty()) {
    number = free_cells.back();
    free_cells.pop_back();
    cell(number) = Cell{};
  } else {
    cells.emplace_back();
    number = static_cast<std::uint32_t>(cells.size());
  }
  cell(number).corners = corners;
  link_neighbours(number);
  if (links.size() < number) links.resize(number, 0);
  links[number - 1] = number;
  return number;
}

void Triangulation::finish_cell(std::uint32_t number, const Vector3& centre, double radius_squared) {
  Cell& c = cell(number);
  c.centre = centre;
  c.radius_squared = radius_squared;
  // A new cell stands on the start corners, or on live cells' corners and
  // the point being inserted: all mesh points.
  box_order.insert(
      cell_box(points[c.corners[0] - 1], points[c.corners[1] - 1], points[c.corners[2] - 1], points[c.corners[3] - 1]),
      number);
  recent_cell = number;
}

void Triangulation::link_neighbours(std::uint32_t number) {
  for (int k = 0; k < 4; ++k) {
    const auto key = sorted_face(cell(number), kLinkFaces[k]);
    const auto [value, created] = face_links.get_or_insert_with(key, [&] { return number; });
    if (created) {
      cell(number).neighbours[k] = 0;
      continue;
    }
    const std::uint32_t other = *value;
    cell(number).neighbours[k] = other;
    if (other == 0) continue;
    // The face of the other cell on the same three points lies opposite its
    // one corner outside them.
    Cell& neighbour = cell(other);
    int opposite = 3;
    for (int f = 0; f < 3; ++f) {
      if (std::find(key.begin(), key.end(), neighbour.corners[f]) == key.end()) {
        opposite = f;
        break;
      }
    }
    neighbour.neighbours[opposite] = number;
  }
}

std::vector<Tetrahedron> Triangulation::into_tetrahedrons() const {
  std::vector<Tetrahedron> result;
  result.reserve(cells.size());
  for (const Cell& c : cells) result.push_back(c.corners);
  return result;
}

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
