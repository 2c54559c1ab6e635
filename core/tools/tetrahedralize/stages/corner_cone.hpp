#pragma once

#include <cstdint>

#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {

// Fills a domain that its front passes could not close, as a last resort,
// with the cone from one of its own surface points: where some corner sees
// every open face of the domain that does not hold it (each makes a validly
// oriented tetrahedron with it), those tetrahedra cover the domain exactly
// once, by the winding argument of the cavity refill. A flat pyramid over a
// finely split base and a hair-thin prism with long sides are such domains:
// no front rule fits a tetrahedron thousands of times wider than high, and
// their apex or any corner sees the whole surface. Of the corners that do,
// the one whose worst tetrahedron is best shaped fills it (the first of
// equals). Reads the domain's open elements as find_open_elements left them;
// true when it filled the domain, which then has none left.
bool fill_from_a_corner(Mesh& mesh, std::uint32_t domain);

}  // namespace vossic::tools::tetrahedralize::volume_meshing
