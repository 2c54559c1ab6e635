#include <algorithm>

#include "core/tools/tetrahedralize/delaunay/insertion.hpp"
#include "core/tools/tetrahedralize/improvement/edge_swap/edge_swap.hpp"

// Boundary recovery right after insertion: the Delaunay tetrahedra become a
// temporary volume mesh whose surface is the domain's front (in both
// orientations) and the start tetrahedron, and two edge swap sweeps bring
// missing front faces and edges into it.
namespace vossic::tools::tetrahedralize::delaunay {
namespace {

// The faces of the start tetrahedron by corner, face k opposite corner k.
constexpr std::array<std::array<int, 3>, 4> kStartFaces{{{1, 2, 3}, {2, 0, 3}, {0, 1, 3}, {1, 0, 2}}};
// Recovery sweeps; the second picks up what the first made possible.
constexpr int kRecoverySweeps = 2;

// What a sweep reads of the tetrahedra: the rest is rebuilt before each sweep
// (open faces, frozen marks) or a cache of the corners (legality).
bool same_tetrahedra(const std::vector<VolumeElement>& a, const std::vector<VolumeElement>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const VolumeElement& x, const VolumeElement& y) {
    return x.corners == y.corners && x.domain == y.domain && x.deleted == y.deleted;
  });
}

double orientation(const Mesh& mesh, const Tetrahedron& t) {
  const Vector3& p0 = mesh.position(t[0]);
  return (mesh.position(t[1]) - p0).dot((mesh.position(t[2]) - p0).cross(mesh.position(t[3]) - p0));
}

Mesh conforming_mesh(const Mesh& mesh, const std::vector<Tetrahedron>& tetrahedra,
                     const std::array<PointIndex, 4>& start_corners) {
  Mesh temporary;
  // The rows are sized at once: grown by doubling, their copies into fresh
  // pages took most of this step's time on a large cage.
  temporary.reserve_points(mesh.points().size());
  // The swaps append their new tetrahedra until a sweep's compression:
  // room for a quarter more, more than the bench's cages add (Cheese,
  // Triceratops, Pump), spares a copy of the whole row at the first append.
  temporary.reserve_volume_elements(tetrahedra.size() + tetrahedra.size() / 4);
  temporary.reserve_surface_elements(2 * mesh.open_elements().size() + kStartFaces.size());
  for (const MeshPoint& p : mesh.points()) temporary.add_point(p.position);
  for (Tetrahedron t : tetrahedra) {
    // The library's valid orientation has a triple product that is not positive.
    if (orientation(temporary, t) > 0.0) std::swap(t[2], t[3]);
    VolumeElement& element = temporary.volume_element(temporary.add_volume_element({}));
    element.corners = t;
    element.domain = 1;
  }
  temporary.add_face_descriptor({1, 0});
  for (const OpenElement& open : mesh.open_elements()) {
    const auto [a, b, c] = open.corners;
    temporary.add_surface_element({{a, b, c}, 1});
    temporary.add_surface_element({{a, c, b}, 1});
  }
  for (const auto& face : kStartFaces) {
    temporary.add_surface_element({{start_corners[face[0]], start_corners[face[1]], start_corners[face[2]]}, 1});
  }
  // Locked points keep their numbers through the compressions of the swaps.
  for (PointIndex k = 1; k <= temporary.points().size(); ++k) temporary.lock_point(k);
  return temporary;
}

}  // namespace

std::expected<std::vector<Tetrahedron>, VolumeMeshingError> swap_to_conform(const Mesh& mesh,
                                                                            const std::vector<Tetrahedron>& tetrahedra,
                                                                            const std::array<PointIndex, 4>& start_corners,
                                                                            const CancelFlag& cancel) {
  Mesh temporary = conforming_mesh(mesh, tetrahedra, start_corners);
  std::vector<VolumeElement> before;
  for (int sweep = 0; sweep < kRecoverySweeps; ++sweep) {
    // A sweep that swapped nothing leaves the next one the same start, so
    // that one would swap nothing either.
    if (sweep > 0 && same_tetrahedra(before, temporary.volume_elements())) break;
    // Only a sweep that another follows needs its start kept.
    if (sweep + 1 < kRecoverySweeps) before = temporary.volume_elements();
    temporary.find_open_elements(0);
    // Every point is locked, and so fixed, whatever the search marked.
    temporary.calculate_surfaces_of_node();
    temporary.free_open_elements_environment(1);
    if (auto swapped = improvement::edge_swap::swap_edges(temporary, ImprovementGoal::BoundaryRecovery, cancel);
        !swapped) {
      return std::unexpected(swapped.error());
    }
  }
  std::vector<Tetrahedron> result;
  result.reserve(temporary.volume_elements().size());
  for (const VolumeElement& element : temporary.volume_elements()) result.push_back(element.corners);
  return result;
}

}  // namespace vossic::tools::tetrahedralize::delaunay
