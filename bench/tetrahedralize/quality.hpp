// Our own quality figures of a tetrahedral mesh, the same for every tool so
// that their meshes are judged by one yardstick.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vossic.h"

namespace vossic_bench {

// A tetrahedral mesh as read back from any tool: points, and four 0-based
// point indices per tetrahedron (either orientation).
struct TetrahedralMesh {
  std::vector<VossicVector3> points;
  std::vector<std::uint32_t> tetrahedra;
};

struct Quality {
  std::size_t tetrahedra = 0;
  double smallest_dihedral_degrees = 180.0;
  double median_radius_edge = 0.0;  // circumradius over shortest edge; 0.612 for the regular tetrahedron
  double p99_radius_edge = 0.0;     // 99th percentile
  double worst_radius_edge = 0.0;
  double share_radius_edge_above_2 = 0.0;  // fraction of the tetrahedra
  double volume = 0.0;  // sum of the tetrahedra's unsigned volumes: shows that the same domain was filled
  // Tetrahedra whose orientation value is not beyond 1e-9 in magnitude: a
  // scene refuses them (either orientation, as the peers' meshes may be
  // turned the other way).
  std::size_t below_scene_rule = 0;
};

Quality evaluate(std::span<const VossicVector3> points, std::span<const std::uint32_t> tetrahedra);

}  // namespace vossic_bench
