#pragma once

#include <cstddef>

namespace vossic::tools::tetrahedralize::volume_meshing {

// Whether the edge swaps left the front between thin walls: thousands of its
// triangles uncovered, and a large share of them. Cheese's swaps leave
// 4,615 to 4,635 of 17,786 (26 %) in every run as given and shifted, and its
// passes then build most of the inside between the walls a few faces a
// round (13,362 faces open after the cleanup, 1,244 after the first pass);
// with the faces recovered first, half as many stay open and the first pass
// takes a quarter of the time. Small thin parts leave a large share but a
// few hundred (Lever, Anchor, Oblong, Blade/612: 177 to 354), which their
// passes close cheaply and with better shapes than the recovery's; large
// solids a few percent (Pump 1,383 or 5 %, Turbine 1,038 to 1,100 or 6 %).
inline bool swaps_left_walls(std::size_t uncovered, std::size_t open) {
  constexpr std::size_t kLeastUncovered = 1000;
  constexpr std::size_t kShareDivisor = 8;
  return uncovered >= kLeastUncovered && kShareDivisor * uncovered >= open;
}

}  // namespace vossic::tools::tetrahedralize::volume_meshing
