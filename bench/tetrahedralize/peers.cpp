// The peer settings. Every peer keeps the cage's triangles as they are (as
// our tool does), meshes with one thread, and is asked for the same size h.

#include "tetrahedralize/peers.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "tetrahedralize/mesh_files.hpp"

namespace vossic_bench {

namespace {

std::string short_number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// TetGen: -p meshes the cage as a piecewise linear complex, -Y keeps its
// triangles unsplit (as our tool does), -q bounds the radius-edge ratio and
// the smallest dihedral angle at about what our tool reaches, -a bounds every
// tetrahedron's volume by that of the regular tetrahedron with edge
// `edge_factor`·h, -F leaves out the face and edge files.
constexpr double kTetgenRadiusEdge = 1.5;
constexpr double kTetgenDihedralDegrees = 18.0;

std::vector<std::string> prepare_tetgen(const Cage& cage, double h, const std::filesystem::path& folder, double edge_factor) {
  write_poly(cage, folder / "cage.poly");
  const double edge = edge_factor * h;
  const double regular_volume = edge * edge * edge / (6.0 * std::sqrt(2.0));
  return {"-pYq" + short_number(kTetgenRadiusEdge) + "/" + short_number(kTetgenDihedralDegrees) + "a" + short_number(regular_volume) + "F",
          "cage.poly"};
}

// TetGen at its own default quality bound, radius-edge 2 (the bound our
// refinement works to), with no volume bound: TetGen's own count for the
// cage, the fair one for the share above 2.
std::vector<std::string> prepare_tetgen_q2(const Cage& cage, const std::filesystem::path& folder) {
  write_poly(cage, folder / "cage.poly");
  return {"-pYqF", "cage.poly"};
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
  return {"cage.geo", "-3", "-algo", algorithm, "-clmax", short_number(h), "-nt", "1", "-format", "msh2", "-o", "mesh.msh"};
}

std::expected<TetrahedralMesh, std::string> read_gmsh(const std::filesystem::path& folder) {
  return read_msh2(folder / "mesh.msh");
}

}  // namespace

const std::vector<Peer>& peers() {
  static const std::vector<Peer> all{
      // The volume of an edge-h tetrahedron is the largest that a mesh
      // with edges no longer than h can hold; a bound is a ceiling, so
      // TetGen ends far below it: at edge 2h it gives about our count.
      {"tetgen", "tetgen", [](const Cage& c, double h, const std::filesystem::path& f) { return prepare_tetgen(c, h, f, 1.0); },
       read_tetgen, {"Total running seconds:"}},
      {"tetgen_2h", "tetgen", [](const Cage& c, double h, const std::filesystem::path& f) { return prepare_tetgen(c, h, f, 2.0); },
       read_tetgen, {"Total running seconds:"}},
      {"tetgen_q2", "tetgen", [](const Cage& c, double, const std::filesystem::path& f) { return prepare_tetgen_q2(c, f); },
       read_tetgen, {"Total running seconds:"}},
      {"gmsh_del3d", "gmsh",
       [](const Cage& c, double h, const std::filesystem::path& f) { return prepare_gmsh(c, h, f, "del3d"); }, read_gmsh,
       {"Done meshing 3D (Wall", "Done optimizing mesh (Wall"}},
      {"gmsh_hxt", "gmsh",
       [](const Cage& c, double h, const std::filesystem::path& f) { return prepare_gmsh(c, h, f, "hxt"); }, read_gmsh,
       {"Done meshing 3D (Wall", "Done optimizing mesh (Wall"}},
  };
  return all;
}

}  // namespace vossic_bench
