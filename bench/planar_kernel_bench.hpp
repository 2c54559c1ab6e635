#pragma once

#include "planar_kernel_inputs.hpp"

namespace vossic::bench::planar {

// Registers "cgal/<input name>": the same input through CGAL (peer/cgal_planar_bench.cpp).
void register_cgal(const PlanarInput& input);

}  // namespace vossic::bench::planar
