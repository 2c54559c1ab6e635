#include <optional>

#include "core/tools/tetrahedralize/delaunay/cleanup.hpp"
#include "core/tools/tetrahedralize/delaunay/cleanup/removal.hpp"

// The removal of the parts outside the domain: tetrahedra are joined across
// their faces except across open elements, and each part takes the inside
// answer of its first tetrahedron's centroid.
namespace vossic::tools::tetrahedralize::delaunay::cleanup {
namespace {

enum class Side : std::uint8_t { Unclassified, Inside, Outside };

using Neighbours = std::array<std::optional<std::uint32_t>, 4>;

// neighbours_off_the_boundary: per tetrahedron, the tetrahedron across each
// face that is not an open element.
std::vector<Neighbours> neighbours_off_the_boundary(const Mesh& mesh, const std::vector<Tetrahedron>& tetrahedra) {
  IndexTupleMap<3> boundary;
  for (const OpenElement& open : mesh.open_elements) boundary.insert(sorted_face(open.corners));
  struct FaceOwner {
    std::uint32_t tetrahedron = 0;
    std::uint32_t face = 0;
  };
  IndexTupleMap<3, FaceOwner> owners;
  std::vector<Neighbours> neighbours(tetrahedra.size());
  for (std::size_t i = 0; i < tetrahedra.size(); ++i) {
    const auto tetrahedron_faces = faces(tetrahedra[i]);
    for (std::uint32_t k = 0; k < 4; ++k) {
      const auto key = sorted_face(tetrahedron_faces[k]);
      if (boundary.contains_key(key)) continue;
      const auto here = static_cast<std::uint32_t>(i);
      const auto [owner, created] = owners.get_or_insert_with(key, [&] { return FaceOwner{here, k}; });
      if (created) continue;
      neighbours[owner->tetrahedron][owner->face] = here;
      neighbours[i][k] = owner->tetrahedron;
    }
  }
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
  for (std::size_t first = 0; first < tetrahedra.size(); ++first) {
    if (sides[first] != Side::Unclassified) continue;
    const Side side = front.inside(centroid(mesh, tetrahedra[first])) ? Side::Inside : Side::Outside;
    sides[first] = side;
    stack.assign(1, static_cast<std::uint32_t>(first));
    while (!stack.empty()) {
      const std::uint32_t current = stack.back();
      stack.pop_back();
      for (const auto& next : neighbours[current]) {
        if (!next || sides[*next] != Side::Unclassified) continue;
        sides[*next] = side;
        stack.push_back(*next);
      }
    }
  }
  for (std::size_t i = tetrahedra.size(); i-- > 0;) {
    if (sides[i] == Side::Outside) remove_at(tetrahedra, i);
  }
}

}  // namespace vossic::tools::tetrahedralize::delaunay::cleanup
