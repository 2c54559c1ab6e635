// The files exchanged with the peer meshers: cages written in their input
// formats, tetrahedral meshes read back from their output formats.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "tetrahedralize/cages.hpp"
#include "tetrahedralize/quality.hpp"

namespace vossic_bench {

// TetGen's piecewise linear complex: the cage's points (numbered from 1) and
// one triangular facet per cage triangle, no holes, no regions.
void write_poly(const Cage& cage, const std::filesystem::path& file);

// The cage as an ASCII STL solid, its triangles in cage order.
void write_stl(const Cage& cage, const std::filesystem::path& file);

// TetGen's .node and .ele output (any first index, attributes and markers
// skipped).
std::expected<TetrahedralMesh, std::string> read_node_ele(const std::filesystem::path& node, const std::filesystem::path& ele);

// The 4-node tetrahedra (element type 4) and their nodes from an ASCII MSH
// 2.2 file.
std::expected<TetrahedralMesh, std::string> read_msh2(const std::filesystem::path& file);

}  // namespace vossic_bench
