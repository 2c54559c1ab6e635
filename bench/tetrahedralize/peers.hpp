// The peer meshers the benchmark runs beside our tool, each described by how
// its input is written, how it is called and how its mesh is read back.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "tetrahedralize/cages.hpp"
#include "tetrahedralize/quality.hpp"

namespace vossic_bench {

struct Peer {
  std::string name;     // benchmark name suffix, e.g. "tetgen"
  std::string program;  // looked up on PATH
  // Writes the cage for mesh size h into `folder` and gives the command line
  // after the program's name (the program runs in `folder`).
  std::vector<std::string> (*prepare)(const Cage& cage, double h, const std::filesystem::path& folder);
  // Reads the mesh the program left in `folder`.
  std::expected<TetrahedralMesh, std::string> (*read_back)(const std::filesystem::path& folder);
  // The texts after which the program prints the times of its own meshing
  // phases in seconds (summed; I/O and start-up left out).
  std::vector<std::string> own_time_markers;
};

// TetGen at two volume bounds and at its default quality bound alone, then
// gmsh's two Delaunay algorithms.
const std::vector<Peer>& peers();

}  // namespace vossic_bench
