// The peer settings. Every peer keeps the cage's triangles as they are (as
// our tool does), meshes with one thread, and is asked for the same size h.

#include "tetrahedralize/peers.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "tetrahedralize/mesh_files.hpp"

namespace vossic_bench {

namespace {

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// TetGen: -p meshes the cage as a piecewise linear complex, -Y keeps its
// triangles unsplit, -q bounds the radius-edge ratio and the smallest
// dihedral angle, -a bounds every tetrahedron's volume by that of the
// regular tetrahedron with edge h, -F leaves out the face and edge files.
constexpr double kTetgenRadiusEdge = 1.5;
constexpr double kTetgenDihedralDegrees = 18.0;

std::vector<std::string> prepare_tetgen(const Cage& cage, double h, const std::filesystem::path& folder) {
  write_poly(cage, folder / "cage.poly");
  const double regular_volume = h * h * h / (6.0 * std::sqrt(2.0));
  return {"-pYq" + number(kTetgenRadiusEdge) + "/" + number(kTetgenDihedralDegrees) + "a" + number(regular_volume) + "F",
          "cage.poly"};
}

std::expected<TetrahedralMesh, std::string> read_tetgen(const std::filesystem::path& folder) {
  return read_node_ele(folder / "cage.1.node", folder / "cage.1.ele");
}

// gmsh: the STL cage merged as one discrete surface that bounds one volume;
// its triangles are kept, and the volume is meshed at sizes taken from the
// surface and capped at h (-clmax).
std::vector<std::string> prepare_gmsh(const Cage& cage, double h, const std::filesystem::path& folder, const char* algorithm) {
  write_stl(cage, folder / "cage.stl");
  std::ofstream geo(folder / "cage.geo");
  geo << "Merge \"cage.stl\";\nSurface Loop(1) = {1};\nVolume(1) = {1};\n";
  return {"cage.geo", "-3", "-algo", algorithm, "-clmax", number(h), "-nt", "1", "-format", "msh2", "-o", "mesh.msh"};
}

std::expected<TetrahedralMesh, std::string> read_gmsh(const std::filesystem::path& folder) {
  return read_msh2(folder / "mesh.msh");
}

}  // namespace

const std::vector<Peer>& peers() {
  static const std::vector<Peer> all{
      {"tetgen", "tetgen", prepare_tetgen, read_tetgen, "Total running seconds:"},
      {"gmsh_del3d", "gmsh",
       [](const Cage& c, double h, const std::filesystem::path& f) { return prepare_gmsh(c, h, f, "del3d"); }, read_gmsh,
       "Done meshing 3D (Wall"},
      {"gmsh_hxt", "gmsh",
       [](const Cage& c, double h, const std::filesystem::path& f) { return prepare_gmsh(c, h, f, "hxt"); }, read_gmsh,
       "Done meshing 3D (Wall"},
  };
  return all;
}

}  // namespace vossic_bench
