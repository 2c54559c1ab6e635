// Closed surfaces read from the files that packages ship (STL, ASCII or
// binary, and OFF), turned into cages: corners with equal coordinates
// become one point, and the triangles are turned outward.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tetrahedralize/cages.hpp"

namespace vossic_bench {

// The surface in `bytes` (an STL or OFF file's whole content). Triangles are
// kept in file order; a file whose enclosed volume is negative has every
// triangle reversed, so the cage faces outward.
std::expected<Cage, std::string> read_surface(std::string_view bytes);

// The median length of the cage's triangle edges.
double median_edge_length(const Cage& cage);

}  // namespace vossic_bench
