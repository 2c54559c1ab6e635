/*
 * Builds a box as a regular grid of nodes, cuts each cell into six tetrahedra and wraps the result
 * for the library without copying it. box_mesh writes the nodes first, because the tetrahedra
 * refer to them by index and the orientation test reads their coordinates.
 */
#include "scenes/box_mesh.hpp"

namespace vossic::bench {
namespace {

// Dot product of the first edge with the cross product of the other two: six times the signed
// volume. Swapping two corners flips its sign.
double orientation(const std::vector<VossicVector3>& p, const std::array<std::uint32_t, 4>& t) {
  const VossicVector3 a = p[t[0]], b = p[t[1]], c = p[t[2]], d = p[t[3]];
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const double wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
  return ux * (vy * wz - vz * wy) + uy * (vz * wx - vx * wz) + uz * (vx * wy - vy * wx);
}

}  // namespace

BoxMesh box_mesh(VossicVector3 low, double cell, int nx, int ny, int nz) {
  // Each of the six paths from a cell's low corner to its high corner steps
  // once along every axis; the four corners it visits form one tetrahedron.
  static constexpr int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  BoxMesh mesh;
  mesh.positions.reserve(static_cast<std::size_t>(nx + 1) * (ny + 1) * (nz + 1));
  mesh.tetrahedra.reserve(static_cast<std::size_t>(6) * nx * ny * nz);
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
        mesh.positions.push_back({low.x + cell * i, low.y + cell * j, low.z + cell * k});
  // Must match the order of the loops above. With nx = 2 and ny = 1, corner (1, 1, 0) is node 1 +
  // 3 * 1 = 4.
  const auto node = [&](const int (&at)[3]) {
    return static_cast<std::uint32_t>(at[0] + (nx + 1) * (at[1] + (ny + 1) * at[2]));
  };
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        for (const auto& permutation : permutations) {
          int at[3] = {i, j, k};
          std::array<std::uint32_t, 4> t{};
          t[0] = node(at);
          for (int s = 0; s < 3; ++s) {
            ++at[permutation[s]];
            t[s + 1] = node(at);
          }
          // Even permutations come out positive: path {0, 1, 2} gives +cell³ and is swapped, while
          // {0, 2, 1} gives -cell³ and stays.
          if (orientation(mesh.positions, t) > 0) std::swap(t[2], t[3]);
          mesh.tetrahedra.push_back(t);
        }
  return mesh;
}

VossicTetrahedralMeshView mesh_view(const BoxMesh& mesh) {
  VossicTetrahedralMeshView view{};
  view.positions = mesh.positions.data();
  view.position_count = mesh.positions.size();
  // front() is undefined on an empty vector, hence the null. The arrays lie back to back, so this
  // pointer reaches all the indices.
  view.tetrahedrons = mesh.tetrahedra.empty() ? nullptr : mesh.tetrahedra.front().data();
  view.tetrahedron_count = mesh.tetrahedra.size();
  return view;
}

}  // namespace vossic::bench
