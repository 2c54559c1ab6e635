#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/common/anisotropy.hpp"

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

// Where meshing failed, the first detail of a MeshingFailed refusal.
enum class FailedStage : std::uint32_t {
  EdgeLength = 1,     // the maximum edge length is not positive
  SizeRange = 2,      // the cage lies beyond the range of the mesh size boxes
  Internal = 3,       // a stage met a state it cannot go on from
  FrontPasses = 4,    // the front was still open after the last pass
  FinalCheck = 5,     // a tetrahedron came out flat or inverted
  DensityRegion = 6,  // a density region's cavity could not be refilled
  ShortEdge = 7,      // a cage edge is too short beside the cage for the mesher
};

// A refusal and the two indices that locate it. An InvalidCage refusal holds
// the edge (a, b), a != b, that is open or doubled, or (k, k) for a point k
// that is not finite or else a triangle k that is malformed, crosses another,
// is the first of a shell counting a region twice or (k = 0) belongs to a
// cage turned inward; a MeshingFailed refusal holds
// its stage and the used cage point nearest to the failure (0 where the
// stage has no place). Other refusals hold (0, 0).
struct TetrahedralizeFailure {
  TetrahedralizeError error;
  std::uint32_t first_detail = 0;
  std::uint32_t second_detail = 0;

  constexpr TetrahedralizeFailure(TetrahedralizeError e, std::uint32_t first = 0,  // NOLINT: implicit on purpose
                                  std::uint32_t second = 0)
      : error(e), first_detail(first), second_detail(second) {}
  static constexpr TetrahedralizeFailure meshing_failed(FailedStage stage, std::uint32_t point = 0) {
    return {TetrahedralizeError::MeshingFailed, static_cast<std::uint32_t>(stage), point};
  }

  bool operator==(TetrahedralizeError other) const { return error == other; }
  bool operator==(const TetrahedralizeFailure&) const = default;
};

// The variant's fixed message.
std::string_view message(TetrahedralizeError error);
inline std::string_view message(const TetrahedralizeFailure& failure) { return message(failure.error); }

}  // namespace vossic::tools::tetrahedralize::cage_meshing
