/*
 * Thins out a list of tetrahedra around the mesh's open elements, which are triangles the
 * tetrahedra should have as faces. One pass finds the triangles that no tetrahedron has as a face,
 * and two of the removals take such a list to decide what stands in their way. Flat tetrahedra and
 * wrongly joined quadrilaterals are handled by marking points and passing the marks to
 * remove_marked; crossing tetrahedra are dropped one at a time. The removals change the tetrahedra
 * in place and leave the list of uncovered triangles as it was, so it describes the tetrahedra
 * from which it was computed.
 */
#include "core/tools/tetrahedralize/delaunay/cleanup/cleanup.hpp"

#include <algorithm>
#include <cmath>

#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/tools/tetrahedralize/delaunay/cleanup/removal.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/float_box_grid.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/geometric_tests.hpp"

namespace vossic::tools::tetrahedralize::delaunay::cleanup {
namespace {

// Flatness factors: a flat tetrahedron of the insertion, and the nearly flat
// quadrilateral of two triangles split the wrong way.
constexpr double kDegenerateFlatness = 1e-8;
constexpr double kQuadrilateralFlatness = 1e-4;
// Tetrahedron boxes grow by 1% before the triangle search.
constexpr double kBoxGrowth = 0.01;

bool flat(const Mesh& mesh, const std::array<PointIndex, 4>& points, double factor) {
  const Vector3& p0 = mesh.position(points[0]);
  const Vector3 e1 = mesh.position(points[1]) - p0;
  const Vector3 e2 = mesh.position(points[2]) - p0;
  const Vector3 e3 = mesh.position(points[3]) - p0;
  const double l = e1.length() + e2.length() + e3.length();
  return std::abs(e1.dot(e2.cross(e3))) < factor * l * l * l;
}

std::array<PointIndex, 2> sorted_pair(PointIndex a, PointIndex b) { return {std::min(a, b), std::max(a, b)}; }

}  // namespace

// Face k leaves out corner k, and all four are wound the same way as seen from the corner left
// out. The lookups below sort the corners first, so there the winding plays no part.
std::array<Face, 4> faces(const Tetrahedron& t) {
  return {{{t[1], t[2], t[3]}, {t[2], t[0], t[3]}, {t[0], t[1], t[3]}, {t[1], t[0], t[2]}}};
}

// Only tetrahedra whose corners all have indices up to n are tested. A flat one marks its four
// points, not itself, so the marks can reach its neighbours too.
void remove_degenerate(const Mesh& mesh, std::vector<Tetrahedron>& tetrahedra, std::uint32_t n) {
  std::vector<bool> marked(mesh.points().size() + 1, false);
  for (const Tetrahedron& t : tetrahedra) {
    const bool among_first = std::all_of(t.begin(), t.end(), [&](PointIndex p) { return p <= n; });
    if (among_first && flat(mesh, t, kDegenerateFlatness)) {
      for (const PointIndex p : t) marked[p] = true;
    }
  }
  remove_marked(tetrahedra, marked);
}

// Triangles with the same three corners share one map entry, which keeps a single index; only the
// triangle with that index can be reported, so a duplicate is not listed twice.
std::vector<std::uint32_t> uncovered_open_elements(const Mesh& mesh, const std::vector<Tetrahedron>& tetrahedra) {
  struct Coverage {
    std::uint32_t index = 0;
    bool covered = false;
  };
  IndexTupleMap<3, Coverage> coverage;
  // Most faces have a corner on no open element (a block point): those are
  // not looked up.
  std::vector<std::uint8_t> open_corner(mesh.points().size() + 1, 0);
  for (std::size_t i = 0; i < mesh.open_elements().size(); ++i) {
    const auto& corners = mesh.open_elements()[i].corners;
    coverage.insert(sorted_face(corners), {static_cast<std::uint32_t>(i), false});
    for (const PointIndex p : corners) open_corner[p] = 1;
  }
  for (const Tetrahedron& t : tetrahedra) {
    for (const Face& face : faces(t)) {
      // Every key in the map consists of marked corners only, so a face with one unmarked corner
      // cannot match and skipping it loses nothing.
      if (!open_corner[face[0]] || !open_corner[face[1]] || !open_corner[face[2]]) continue;
      if (Coverage* entry = coverage.get_mut(sorted_face(face))) entry->covered = true;
    }
  }
  std::vector<std::uint32_t> uncovered;
  for (std::size_t i = 0; i < mesh.open_elements().size(); ++i) {
    const Coverage* entry = coverage.get(sorted_face(mesh.open_elements()[i].corners));
    if (entry->index == i && !entry->covered) uncovered.push_back(static_cast<std::uint32_t>(i));
  }
  return uncovered;
}

// Triangles (1, 2, 3) and (2, 1, 4) share edge 1-2 and have far corners 3 and 4. If a tetrahedron
// has the edge 3-4 and the four points are nearly flat, the quadrilateral is split along the other
// diagonal, and 3 and 4 are marked.
void remove_crossed_quadrilaterals(const Mesh& mesh, std::vector<Tetrahedron>& tetrahedra,
                                   const std::vector<std::uint32_t>& uncovered) {
  // far_corners_of_open_edges: per edge of the uncovered triangles, the
  // corner opposite it in the first triangle and in the last one after it.
  IndexTupleMap<2, std::array<PointIndex, 2>> far_corners;
  for (const std::uint32_t i : uncovered) {
    const auto [a, b, c] = mesh.open_elements()[i].corners;
    const std::array<std::array<PointIndex, 3>, 3> edges{{{a, b, c}, {b, c, a}, {c, a, b}}};
    for (const auto& [p, q, far] : edges) {
      // The 0 means that no second triangle has met this edge yet.
      const auto [entry, created] = far_corners.get_or_insert_with(sorted_pair(p, q), [&] {
        return std::array<PointIndex, 2>{far, 0};
      });
      if (!created) (*entry)[1] = far;
    }
  }
  // Only the joins of far corners are looked for among the tetrahedron
  // edges, so no set of every edge is built.
  IndexTupleMap<2, bool> joins;
  std::vector<std::uint8_t> far_corner(mesh.points().size() + 1, 0);
  // All joins are entered as not found before the tetrahedra are searched, so a pair shared by
  // several edges cannot reset a hit.
  for (const auto& [edge, far] : far_corners.entries()) {
    joins.insert(sorted_pair(far[0], far[1]), false);
    far_corner[far[0]] = 1;
    far_corner[far[1]] = 1;
  }
  if (joins.empty()) return;
  for (const Tetrahedron& t : tetrahedra) {
    for (int i = 0; i < 4; ++i) {
      if (!far_corner[t[i]]) continue;
      for (int j = i + 1; j < 4; ++j) {
        if (!far_corner[t[j]]) continue;
        if (bool* found = joins.get_mut(sorted_pair(t[i], t[j]))) *found = true;
      }
    }
  }
  std::vector<bool> marked(mesh.points().size() + 1, false);
  for (const auto& [edge, far] : far_corners.entries()) {
    const auto [g, h] = sorted_pair(far[0], far[1]);
    // The pair was entered from these same entries, so the lookup always succeeds.
    if (!*joins.get({g, h})) continue;
    if (flat(mesh, {edge[0], edge[1], g, h}, kQuadrilateralFlatness)) {
      marked[g] = true;
      marked[h] = true;
    }
  }
  remove_marked(tetrahedra, marked);
}

void remove_intersecting(const Mesh& mesh, std::vector<Tetrahedron>& tetrahedra,
                         const std::vector<std::uint32_t>& uncovered) {
  if (uncovered.empty()) return;
  const auto triangle = [&](std::uint32_t i) {
    const auto& c = mesh.open_elements()[i].corners;
    return geometric_tests::Triangle{mesh.position(c[0]), mesh.position(c[1]), mesh.position(c[2])};
  };
  // The uncovered faces' boxes in single precision, as a search tree keeps
  // them; their corners and tolerances once, each is met by many tetrahedra.
  std::vector<float_box_grid::FloatBox> boxes;
  std::vector<geometric_tests::Triangle> triangles;
  std::vector<double> tolerances;
  boxes.reserve(uncovered.size());
  triangles.reserve(uncovered.size());
  tolerances.reserve(uncovered.size());
  // Triangles, tolerances and boxes are filled in the order of the uncovered list, so the number k
  // the grid hands back indexes all of them.
  for (const std::uint32_t i : uncovered) {
    triangles.push_back(triangle(i));
    tolerances.push_back(geometric_tests::TetrahedronTriangleTest::tolerance(triangles.back()));
    const AxisAlignedBoundingBox box = AxisAlignedBoundingBox::of_points(triangles.back());
    boxes.push_back(float_box_grid::float_box(box.minimum, box.maximum));
  }
  // A query that misses the box around them all finds none of them.
  float_box_grid::FloatBox all = boxes.front();
  for (const float_box_grid::FloatBox& box : boxes) {
    for (int axis = 0; axis < 3; ++axis) {
      all[axis] = std::min(all[axis], box[axis]);
      all[3 + axis] = std::max(all[3 + axis], box[3 + axis]);
    }
  }
  const float_box_grid::FloatBoxGrid grid(std::move(boxes));
  std::size_t index = 0;
  while (index < tetrahedra.size()) {
    const Tetrahedron& t = tetrahedra[index];
    const geometric_tests::TetrahedronCorners positions{mesh.position(t[0]), mesh.position(t[1]), mesh.position(t[2]),
                                                        mesh.position(t[3])};
    AxisAlignedBoundingBox box = AxisAlignedBoundingBox::of_points(positions);
    box.minimum -= (box.maximum - box.minimum) * kBoxGrowth;
    // The minimum has already moved, so the extent used here is the widened one: a box from 0 to 1
    // becomes -0.01 to 1.0101.
    box.maximum += (box.maximum - box.minimum) * kBoxGrowth;
    const float_box_grid::FloatBox query = float_box_grid::float_box(box.minimum, box.maximum);
    if (!float_box_grid::found_by(all, query)) {
      ++index;
      continue;
    }
    // The search stops at the first crossed triangle.
    bool crossed = false;
    geometric_tests::TetrahedronTriangleTest test(positions, t);
    grid.visit_overlapping(query, [&](std::uint32_t k) {
      crossed = test.intersects(triangles[k], mesh.open_elements()[uncovered[k]].corners, tolerances[k]);
      return !crossed;
    });
    if (crossed) {
      // The index stays put, so whatever tetrahedron now has this place is tested next. The
      // reference t must not be read after this call.
      remove_at(tetrahedra, index);
    } else {
      ++index;
    }
  }
}

}  // namespace vossic::tools::tetrahedralize::delaunay::cleanup
