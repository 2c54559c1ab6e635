#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "core/tools/tetrahedralize/delaunay/cleanup/cleanup.hpp"
#include "core/tools/tetrahedralize/delaunay/cleanup/removal.hpp"
#include "core/tools/tetrahedralize/kernel/containers/face_groups.hpp"

// The removal of the parts outside the domain: tetrahedra are joined across
// their faces except across open elements, and each part takes the inside
// answer of its first tetrahedron's centroid.
namespace vossic::tools::tetrahedralize::delaunay::cleanup {
namespace {

enum class Side : std::uint8_t { Unclassified, Found, Inside, Outside };

// No tetrahedron across a face.
constexpr std::uint32_t kNone = 0xffffffffu;

using Neighbours = std::array<std::uint32_t, 4>;

// neighbours_off_the_boundary: per tetrahedron, the tetrahedron across each
// face that is not an open element. Of a face that more than two tetrahedra
// share, the first links to the last and every later one to the first, as a
// map of first owners in list order links them.
std::vector<Neighbours> neighbours_off_the_boundary(const Mesh& mesh, const std::vector<Tetrahedron>& tetrahedra) {
  IndexTupleMap<3> boundary;
  for (const OpenElement& open : mesh.open_elements()) boundary.insert(sorted_face(open.corners));
  std::vector<Neighbours> neighbours(tetrahedra.size(), Neighbours{kNone, kNone, kNone, kNone});
  std::uint32_t largest = 0;
  for (const Tetrahedron& t : tetrahedra) largest = std::max({largest, t[0], t[1], t[2], t[3]});
  using containers::face_groups::FaceSlot;
  containers::face_groups::for_each_face_group(
      tetrahedra.size(), largest, [&](std::size_t i) -> const Tetrahedron& { return tetrahedra[i]; },
      [&](std::span<const FaceSlot> group) {
        if (group.size() < 2 || boundary.contains_key(group.front().corners)) return;
        const FaceSlot& owner = group.front();
        neighbours[owner.tetrahedron][owner.face] = group.back().tetrahedron;
        for (const FaceSlot& other : group.subspan(1)) neighbours[other.tetrahedron][other.face] = owner.tetrahedron;
      });
  return neighbours;
}

Vector3 centroid(const Mesh& mesh, const Tetrahedron& t) {
  return (mesh.position(t[0]) + mesh.position(t[1]) + mesh.position(t[2]) + mesh.position(t[3])) * 0.25;
}

}  // namespace

void remove_outer(const Mesh& mesh, const AdvancingFront& front, std::vector<Tetrahedron>& tetrahedra) {
  const std::vector<Neighbours> neighbours = neighbours_off_the_boundary(mesh, tetrahedra);
  std::vector<Side> sides(tetrahedra.size(), Side::Unclassified);
  std::vector<std::uint32_t> stack;
  // Gives the part of `first` (the tetrahedra reachable from it that still
  // have the side `from`) the side `to`.
  const auto spread = [&](std::size_t first, Side from, Side to) {
    sides[first] = to;
    stack.assign(1, static_cast<std::uint32_t>(first));
    while (!stack.empty()) {
      const std::uint32_t current = stack.back();
      stack.pop_back();
      for (const std::uint32_t next : neighbours[current]) {
        if (next == kNone || sides[next] != from) continue;
        sides[next] = to;
        stack.push_back(next);
      }
    }
  };
  // The parts do not depend on the answers: they are found first, and the
  // inside test then reads the front once for all their first centroids.
  std::vector<std::uint32_t> firsts;
  std::vector<Vector3> centroids;
  for (std::size_t first = 0; first < tetrahedra.size(); ++first) {
    if (sides[first] != Side::Unclassified) continue;
    firsts.push_back(static_cast<std::uint32_t>(first));
    centroids.push_back(centroid(mesh, tetrahedra[first]));
    spread(first, Side::Unclassified, Side::Found);
  }
  const std::vector<bool> inside = front.inside_each(centroids);
  for (std::size_t k = 0; k < firsts.size(); ++k) spread(firsts[k], Side::Found, inside[k] ? Side::Inside : Side::Outside);
  for (std::size_t i = tetrahedra.size(); i-- > 0;) {
    if (sides[i] == Side::Outside) remove_at(tetrahedra, i);
  }
}

}  // namespace vossic::tools::tetrahedralize::delaunay::cleanup
