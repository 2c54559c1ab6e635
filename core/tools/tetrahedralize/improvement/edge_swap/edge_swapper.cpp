/*
 * Keeps the tables an edge swap sweep reads and finds the ring of points around one edge. The
 * constructor takes over or files the element rows and, for boundary recovery alone, indexes the
 * open faces; under other goals the index stays empty and is_open_face answers false. gather_shell
 * sets the current edge and its shell, which oriented_ring_start and vertex_after then read, so it
 * has to run before them. The fans functions use no such state and lay out the replacement
 * tetrahedra from a finished ring.
 */
#include <algorithm>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/improvement/edge_pairs.hpp"
#include "core/tools/tetrahedralize/improvement/edge_swap/edge_swap.hpp"

namespace vossic::tools::tetrahedralize::improvement::edge_swap {
namespace {

bool holds(const VolumeElement& element, PointIndex point) { return edge_pairs::holds(element.corners, point); }

}  // namespace

EdgeSwapper::EdgeSwapper(Mesh& mesh, ImprovementGoal goal, std::optional<swap_values::ElementRows>& rows)
    : mesh_(mesh), table_(rows ? std::move(*rows) : swap_values::ElementRows(mesh)) {
  // A moved-from optional still holds a value, so it is emptied here lest the caller take the
  // spent rows for usable ones.
  rows.reset();
  // Every goal but the legality repair visits every element, and a mesh
  // has about 1.2 edges per element.
  if (goal != ImprovementGoal::BoundaryRecovery) return;
  on_open_face_.assign(mesh.points().size(), 0);
  std::vector<std::array<PointIndex, 3>> faces;
  std::vector<std::array<PointIndex, 3>> apexes;
  faces.reserve(mesh.open_elements().size());
  apexes.reserve(3 * mesh.open_elements().size());
  for (const OpenElement& open : mesh.open_elements()) {
    const auto [p, q, r] = mesh::sorted_triangle(open.corners);
    faces.push_back({p, q, r});
    // One entry per edge, smaller end first: face (2, 5, 9) gives (2, 5, 9), (2, 9, 5) and (5, 9,
    // 2).
    apexes.push_back({p, q, r});
    apexes.push_back({p, r, q});
    apexes.push_back({q, r, p});
    for (const PointIndex k : open.corners) {
      mesh.point(k);  // a number out of range is an internal fault
      on_open_face_[k - 1] = 1;
    }
  }
  open_faces_ = mesh::SmallestCornerRows<3>(faces);
  open_face_apexes_ = mesh::SmallestCornerRows<3>(apexes);
}

void EdgeSwapper::gather_shell(PointIndex a, PointIndex b) {
  a_ = a;
  b_ = b;
  std::size_t size = 0;
  table_.for_each(a, [&](ElementIndex e) {
    const VolumeElement& element = mesh_.volume_element(e);
    // Most of a's row misses b: that test first.
    if (element.deleted || !holds(element, b) || !holds(element, a)) return;
    // Entries from size on are left over from earlier shells, so the search for repeats stops
    // there.
    const auto end = shell_room_.begin() + static_cast<std::ptrdiff_t>(size);
    if (std::find(shell_room_.begin(), end, e) != end) return;
    if (size == shell_room_.size()) shell_room_.resize(2 * size + 16);
    shell_room_[size++] = e;
  });
  shell_size_ = size;
}

// Needs a non-empty shell. Exchanging two corners flips the orientation's sign, so a positive (a,
// b, v, u) means (a, b, u, v) is not positive; a flat element yields (v, u).
std::pair<PointIndex, PointIndex> EdgeSwapper::oriented_ring_start() const {
  std::array<PointIndex, 2> others{};
  int found = 0;
  for (const PointIndex corner : mesh_.volume_element(shell().front()).corners) {
    if (corner == a_ || corner == b_) continue;
    if (found == 2) error::fault("a tetrahedron on the edge has two other vertices");
    others[found++] = corner;
  }
  if (found != 2) error::fault("a tetrahedron on the edge has two other vertices");
  const auto [u, v] = others;
  return has_wrong_orientation({a_, b_, v, u}) ? std::pair{u, v} : std::pair{v, u};
}

// With shell elements (a, b, 1, 2) and (a, b, 2, 3) in that order, v = 2 gives 3. Empty when no
// shell element holds v.
std::optional<PointIndex> EdgeSwapper::vertex_after(PointIndex v) const {
  const std::span<const ElementIndex> shell = this->shell();
  for (auto it = shell.rbegin(); it != shell.rend(); ++it) {
    const VolumeElement& element = mesh_.volume_element(*it);
    if (!holds(element, v)) continue;
    std::optional<PointIndex> last;
    for (const PointIndex corner : element.corners) {
      if (corner != a_ && corner != b_ && corner != v) last = corner;
    }
    return last;
  }
  return std::nullopt;
}

bool EdgeSwapper::has_wrong_orientation(const Corners& corners) const {
  return swap_values::orientation(mesh_, corners) > 0.0;
}

bool EdgeSwapper::is_open_face(PointIndex p, PointIndex q, PointIndex r) const {
  // Few points lie on an open face: most triangles are answered without hashing.
  if (!on_open_face(p) || !on_open_face(q) || !on_open_face(r)) return false;
  return open_faces_.contains(mesh::sorted_triangle({p, q, r}));
}

std::vector<Corners> fans(const std::vector<PointIndex>& ring, PointIndex a, PointIndex b, std::size_t j) {
  std::vector<Corners> tetrahedra;
  fans(ring, a, b, j, tetrahedra);
  return tetrahedra;
}

// The ring needs at least two points, as n − 2 is unsigned and would wrap. For n = 5 and j = 3,
// the fan covers ring positions (3, 4, 0), (3, 0, 1) and (3, 1, 2), each joined to b and then a:
// six tetrahedra.
void fans(const std::vector<PointIndex>& ring, PointIndex a, PointIndex b, std::size_t j,
          std::vector<Corners>& tetrahedra) {
  const std::size_t n = ring.size();
  tetrahedra.clear();
  tetrahedra.reserve(2 * (n - 2));
  for (std::size_t i = 0; i < 2 * (n - 2); ++i) tetrahedra.push_back(fan_tetrahedron(ring, a, b, j, i));
}

}  // namespace vossic::tools::tetrahedralize::improvement::edge_swap
