#include "core/tools/tetrahedralize/delaunay/cavity.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "core/tools/tetrahedralize/kernel/geometry/geometric_tests.hpp"

namespace vossic::tools::tetrahedralize::delaunay::insertion {
namespace {

using Error = std::expected<void, VolumeMeshingError>;

// Spheres that almost hold the point are touched (they may share a sphere
// with the new cells); spheres that hold it within rounding join the cavity
// (unless ties stay out), those below the clear factor hold it clearly.
constexpr double kTouchedFactor = 1.00000001;
constexpr double kCavityFactor = 1.000000000001;
constexpr double kClearFactor = 1.0 - 1e-12;
// The point sees a face from the cell's side only beyond this distance.
constexpr double kVisibilityTolerance = -1e-10;
// Absolute tolerances on squared lengths and centres for co-spherical cells.
constexpr double kCosphericalTolerance = 1e-8;
constexpr double kSameSphereTolerance = 1e-10;

// Whether x is not clearly on the cell's side of its face k.
// A live cell's corners are mesh points: read without the number check of
// `position`.
bool sees_face(const Triangulation& t, const Cell& c, int k, const Vector3& x) {
  const Vector3& a = t.points[c.corners[kFaceTable[k][0]] - 1];
  const Vector3& b = t.points[c.corners[kFaceTable[k][1]] - 1];
  const Vector3& cc = t.points[c.corners[kFaceTable[k][2]] - 1];
  Vector3 m = (b - a).cross(cc - a);
  const double length = m.length();
  if (length != 0.0) m /= length;
  if (m.dot(t.points[c.corners[k] - 1] - a) > 0.0) m = -m;
  return m.dot(x - a) > kVisibilityTolerance;
}

// Adds every live member of the cell's sphere cycle to the cavity; returns
// how many it added, or stops once it added more than `budget`.
std::expected<std::size_t, VolumeMeshingError> walk_cycle(Triangulation& t, std::uint32_t start, std::size_t budget) {
  const std::size_t limit = t.links.size();
  std::size_t visited = 0;
  std::size_t added = 0;
  std::uint32_t current = start;
  while (true) {
    const std::uint32_t next = t.links[current - 1];
    if (next == 0 || next > t.links.size()) return std::unexpected(VolumeMeshingError::internal("link, error"));
    if (next == start) return added;
    if (++visited > limit) return std::unexpected(VolumeMeshingError::internal("links have loop"));
    if (!t.cell(next).deleted()) {
      t.cavity.add(next);
      if (++added > budget) return added;
    }
    current = next;
  }
}

// Gathers in `touched` the cells across the boundary faces whose spheres
// nearly hold the point, each at its first face. These are the cells outside
// the cavity that its growth found near (every one was a neighbour of a
// member tested there), in the order the growth met them: it went through
// the members in this order, face by face.
void gather_touched(Triangulation& t, const Vector3& x) {
  t.touched.clear();
  for (const BoundaryFace& face : t.boundary) {
    if (face.outer == 0) continue;
    const Cell& c = t.cells[face.outer - 1];
    if (c.radius_squared * kTouchedFactor > (x - c.centre).length_squared()) t.touched.add(face.outer);
  }
}

// Whether a touched cell has the point on its sphere within the absolute
// tolerance.
bool cospherical(Triangulation& t, const Vector3& x) {
  for (const std::uint32_t number : t.touched.members()) {
    const Cell& c = t.cell(number);
    if (std::abs((x - c.centre).length_squared() - c.radius_squared) < kCosphericalTolerance) return true;
  }
  return false;
}

// Gives a new cell the sphere of the first touched cell outside the cavity
// with the same sphere, and joins that cell's cycle. The new cells join the
// touched ones after their own turn; those in the cavity's former slots are
// skipped by number, so a new cell in a reused slot is never matched.
void join_sphere(Triangulation& t, std::uint32_t number) {
  Cell& fresh = t.cell(number);
  for (const std::uint32_t q : t.touched.members()) {
    if (t.cavity.contains(q)) continue;
    const Cell& other = t.cell(q);
    if (std::abs(fresh.radius_squared - other.radius_squared) < kSameSphereTolerance &&
        (fresh.centre - other.centre).length() < kSameSphereTolerance) {
      fresh.centre = other.centre;
      fresh.radius_squared = other.radius_squared;
      t.links[number - 1] = t.links[q - 1];
      t.links[q - 1] = number;
      break;
    }
  }
  t.touched.add(number);
}

}  // namespace

bool holds_clearly(const Cell& c, const Vector3& x) {
  return c.radius_squared * kClearFactor > (x - c.centre).length_squared();
}

std::expected<bool, VolumeMeshingError> grow_cavity(Triangulation& t, const Vector3& x, std::uint32_t seed, Ties ties,
                                                    bool again) {
  if (again) {
    t.cavity.start_again();
  } else {
    t.cavity.clear();
  }
  t.cavity.add(seed);
  std::size_t tied = 0;
  std::size_t wave_start = 0;
  while (wave_start < t.cavity.size()) {
    const std::size_t wave_end = t.cavity.size();
    for (std::size_t i = wave_start; i < wave_end; ++i) {
      // Nearly every cell is alone on its sphere.
      const std::uint32_t member = t.cavity.members()[i];
      if (t.links[member - 1] == member) continue;
      // A cycle on a sphere through the point counts as ties: its cells
      // share that sphere.
      const bool counted = ties == Ties::Inside && !again && !holds_clearly(t.cells[member - 1], x);
      const std::size_t budget = counted ? kCrowdedTies - tied : std::numeric_limits<std::size_t>::max();
      const auto walked = walk_cycle(t, member, budget);
      if (!walked) return std::unexpected(walked.error());
      if (!counted) continue;
      if (*walked > budget) return false;
      tied += *walked;
    }
    for (std::size_t i = wave_start; i < wave_end; ++i) {
      // The neighbours' spheres lie anywhere in the cell rows: fetch those
      // of the next member while this one's are tested.
      if (i + 1 < t.cavity.size()) {
        for (const std::uint32_t ahead : t.cells[t.cavity.members()[i + 1] - 1].neighbours) {
          if (ahead != 0) __builtin_prefetch(&t.cells[ahead - 1]);
        }
      }
      // Members and their neighbours are live cells: read without the
      // number check of `cell`.
      const Cell& member = t.cells[t.cavity.members()[i] - 1];
      for (int k = 0; k < 4; ++k) {
        const std::uint32_t other = member.neighbours[k];
        if (other == 0 || t.cavity.contains(other)) continue;
        if (again && !t.cavity.held_before(other)) continue;
        const Cell& neighbour = t.cells[other - 1];
        const double d2 = (x - neighbour.centre).length_squared();
        bool holds = neighbour.radius_squared * kCavityFactor > d2;
        if (holds && !(neighbour.radius_squared * kClearFactor > d2)) {
          if (ties == Ties::Outside) {
            holds = false;
          } else if (!again && ++tied > kCrowdedTies) {
            return false;
          }
        }
        if (holds || sees_face(t, member, k, x)) t.cavity.add(other);
      }
    }
    wave_start = wave_end;
  }
  return true;
}

std::expected<void, VolumeMeshingError> fill_cavity(Triangulation& t, PointIndex point) {
  const Vector3 x = t.position(point);

  // Each boundary face remembers the cell across it, which the new cell on
  // it will meet.
  std::vector<BoundaryFace>& boundary = t.boundary;
  boundary.clear();
  for (const std::uint32_t number : t.cavity.members()) {
    const Cell& c = t.cells[number - 1];
    for (int k = 0; k < 4; ++k) {
      if (c.neighbours[k] != 0 && t.cavity.contains(c.neighbours[k])) continue;
      const auto& face = kFaceTable[k];
      boundary.push_back({{c.corners[face[0]], c.corners[face[1]], c.corners[face[2]], point}, c.neighbours[k]});
    }
  }

  for (const std::uint32_t number : t.cavity.members()) {
    Cell& c = t.cells[number - 1];
    t.links[number - 1] = 0;
    c.mark_deleted();
    t.box_order.remove(number);
  }
  t.free_cells.insert(t.free_cells.end(), t.cavity.members().begin(), t.cavity.members().end());

  gather_touched(t, x);
  const bool check_spheres = cospherical(t, x);
  t.edge_links.reset(3 * boundary.size());
  for (const auto& [corners, outer] : boundary) {
    const std::uint32_t number = t.place_cavity_cell(corners, outer);
    t.starts.enter(corners, number);
    // The boundary's corners are live cells' corners and the point.
    const Vector3& p0 = t.points[corners[0] - 1];
    const auto centre = geometric_tests::sphere_centre(p0, t.points[corners[1] - 1], t.points[corners[2] - 1],
                                                       t.points[corners[3] - 1]);
    if (!centre) return std::unexpected(VolumeMeshingError::internal(kFlatCellText));
    Cell& fresh = t.cells[number - 1];
    fresh.centre = *centre;
    fresh.radius_squared = (p0 - *centre).length_squared();
    if (check_spheres) join_sphere(t, number);
    t.finish_cell(number, fresh.centre, fresh.radius_squared);
  }
  return {};
}

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
