#include <algorithm>
#include <string>

#include "core/error/internal_fault.hpp"
#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/tools/tetrahedralize/delaunay/insertion.hpp"

// The cell store of the Delaunay insertion: slots, spheres, the box tree and
// the linking of new cells to their neighbours.
namespace vossic::tools::tetrahedralize::delaunay::insertion {
namespace {

// The faces as linking enters them, face k opposite corner k; only the
// sorted triple is used, so their orientation does not matter here.
constexpr std::array<std::array<int, 3>, 4> kLinkFaces{{{1, 2, 3}, {0, 2, 3}, {1, 3, 0}, {0, 2, 1}}};
// A cell's box reaches this fraction of its extent beyond its upper corner.
constexpr double kCellBoxGrowth = 0.01;

std::array<PointIndex, 3> sorted_face(const Cell& cell, const std::array<int, 3>& face) {
  std::array<PointIndex, 3> key{cell.corners[face[0]], cell.corners[face[1]], cell.corners[face[2]]};
  std::sort(key.begin(), key.end());
  return key;
}

}  // namespace

Triangulation::Triangulation(std::vector<Vector3> positions, const Vector3& tree_lower, const Vector3& tree_upper)
    : points(std::move(positions)), search_tree(tree_lower, tree_upper) {}

Cell& Triangulation::cell(std::uint32_t number) {
  if (number == 0 || number > cells.size()) error::fault("the triangulation has no cell " + std::to_string(number));
  return cells[number - 1];
}

const Vector3& Triangulation::position(PointIndex point) const {
  if (point == 0 || point > points.size()) error::fault("the triangulation has no point " + std::to_string(point));
  return points[point - 1];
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
  touched.add(number);
  const std::array<Vector3, 4> corners{position(c.corners[0]), position(c.corners[1]), position(c.corners[2]),
                                       position(c.corners[3])};
  const AxisAlignedBoundingBox box = AxisAlignedBoundingBox::of_points(corners);
  search_tree.insert(box.minimum, box.maximum + (box.maximum - box.minimum) * kCellBoxGrowth, number);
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
