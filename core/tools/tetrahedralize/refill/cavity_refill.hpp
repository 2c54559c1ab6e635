#pragma once

#include <cstdint>

#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {

// Closes what the front passes leave open: between the close walls of thin
// parts they end in flat cavities that no rule fits. Each cavity (open
// elements joined by shared corners) is grown by the tetrahedra behind the
// faces a new inner point does not see, never across a surface element,
// until one point sees every face; the cone of tetrahedra from that point
// then fills the grown cavity. Where no point does, points that see parts
// of it fill those parts, a bounded number of times. Inverted elements and
// elements doubled on a face are deleted first. Leaves the open elements of
// the domain rebuilt; what the rounds could not fill stays open. With
// `stop_at_open`, the cavities after the first one left open are not tried:
// for a refill that is kept only when it closes every cavity. With
// `open_elements_current`, the mesh's open elements and point types are
// those find_open_elements and calculate_surfaces_of_node give now (as a
// front pass leaves them), and are not found again unless elements go.
void refill_cavities(Mesh& mesh, std::uint32_t domain, bool stop_at_open = false, bool open_elements_current = false);

}  // namespace vossic::tools::tetrahedralize::volume_meshing
