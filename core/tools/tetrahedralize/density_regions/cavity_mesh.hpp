#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/common/anisotropy.hpp"
#include "core/tools/tetrahedralize/kernel/tetrahedralization.hpp"

namespace vossic::tools::tetrahedralize::density_regions::cavity_mesh {

using Tetrahedron = std::array<std::uint32_t, 4>;
using Triangle = std::array<std::uint32_t, 3>;
using cage_meshing::TetrahedralizeError;

// Face f of a tetrahedron, opposite corner f, listed inward (the reverse of
// the outward convention), so a hole's faces come out facing out of it.
inline constexpr std::array<std::array<int, 3>, 4> kCavityFaces = {{{3, 2, 1}, {2, 3, 0}, {1, 0, 3}, {0, 1, 2}}};

Triangle face_of(const Tetrahedron& t, int f);

// An editable tetrahedral mesh over two point lists that always grow
// together: meshing space (`points`) and input coordinates
// (`output_points`), one index naming the same point in both.
struct CavityMesh {
  std::optional<AnisotropicMap> map;
  std::vector<Vector3> points;
  std::vector<Vector3> output_points;
  // The first meshing's tetrahedra still in place.
  std::vector<Tetrahedron> elements;
  // Tetrahedra made by refills, in order of creation.
  std::vector<Tetrahedron> new_elements;
  // The first meshing's surface triangles, corners sorted ascending; never
  // updated.
  std::set<Triangle> surface_faces;

  static CavityMesh create(std::vector<Vector3> points, std::vector<Vector3> output_points,
                           std::vector<Tetrahedron> tetrahedra, std::span<const Triangle> surface,
                           std::optional<AnisotropicMap> map);

  // Removes the tetrahedra of `elements` meeting the regions (in order) and
  // returns them, in order of removal.
  std::vector<Tetrahedron> carve(std::span<const std::vector<Vector3>> regions);

  // Appends a meshing-space point (and its input-coordinate image); its index.
  std::expected<std::uint32_t, TetrahedralizeError> add_node(const Vector3& point);

  // Splits edge (x, y) at m in `elements`, `new_elements` and `carved`.
  void split_tetrahedrons(std::uint32_t x, std::uint32_t y, std::uint32_t m, std::vector<Tetrahedron>& carved);

  // The used points (input coordinates, in order) and all tetrahedra:
  // the kept ones, then the new ones.
  TetrahedralMesh into_tetrahedral_mesh() &&;
};

// Splits every entry holding both x and y: y becomes m in place, and a copy
// with x replaced by m is appended.
template <std::size_t N>
void split_list(std::vector<std::array<std::uint32_t, N>>& list, std::uint32_t x, std::uint32_t y, std::uint32_t m) {
  const std::size_t count = list.size();
  for (std::size_t k = 0; k < count; ++k) {
    int at_x = -1, at_y = -1;
    for (std::size_t c = 0; c < N; ++c) {
      if (list[k][c] == x) at_x = static_cast<int>(c);
      if (list[k][c] == y) at_y = static_cast<int>(c);
    }
    if (at_x < 0 || at_y < 0) continue;
    auto copy = list[k];
    copy[static_cast<std::size_t>(at_x)] = m;
    list[k][static_cast<std::size_t>(at_y)] = m;
    list.push_back(copy);
  }
}

// One face-connected part of a carved list.
struct Component {
  std::vector<Tetrahedron> elements;
  // Per element and face, the component position across it.
  std::vector<std::array<std::optional<std::uint32_t>, 4>> neighbours;

  // The faces without a neighbour, in element and face order.
  std::vector<Triangle> boundary_faces() const;
};

// Takes the component of the carved list's first tetrahedron out of it.
Component pop_component(std::vector<Tetrahedron>& carved);

// The summed absolute volume of the tetrahedra, in meshing space.
double carved_volume(std::span<const Tetrahedron> carved, std::span<const Vector3> points);

}  // namespace vossic::tools::tetrahedralize::density_regions::cavity_mesh
