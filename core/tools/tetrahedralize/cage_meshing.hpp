#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/anisotropy/anisotropy.hpp"
#include "core/tools/tetrahedralize/volume_meshing.hpp"
#include "core/tools/triangle_mesh/triangle_mesh.hpp"

namespace vossic::tools::tetrahedralize::cage_meshing {

// A region, the convex hull of its points, meshed with the shorter edge
// length h / cbrt(scale).
struct DensityRegion {
  std::vector<Vector3> points;
  // A value of 0 or less means 1.
  double scale = 1.0;
};

struct TetrahedralizeParameters {
  std::vector<DensityRegion> density_regions;
  double maximum_edge_length = 1.0;
  std::pair<Anisotropy, Anisotropy> anisotropies;
};

struct Tetrahedralization {
  // Input coordinates; the used cage points first, bit for bit as given.
  TetrahedralMesh mesh;
  // Positions in the region list of the regions ignored, ascending.
  std::vector<std::uint64_t> ignored_regions;
};

// Why a tetrahedralization was refused; the order is fixed (the C interface
// maps each onto a status).
enum class TetrahedralizeError : std::uint8_t {
  BadScales,
  Cancelled,
  MeshingFailed,
  NoTetrahedrons,
  InvalidCage,
  EdgeLengthTooSmall,
};

// The variant's fixed message.
std::string_view message(TetrahedralizeError error);

// Fills a closed, outward, self-intersection-free triangle cage with
// tetrahedra near the maximum edge length, in the working space of the two
// anisotropies, then carves and refills each group of kept density regions
// at its shorter edge length.
std::expected<Tetrahedralization, TetrahedralizeError> tetrahedralize(const triangle_mesh::TriangleMesh& cage,
                                                                      const TetrahedralizeParameters& parameters,
                                                                      const CancelFlag& cancel);

}  // namespace vossic::tools::tetrahedralize::cage_meshing
