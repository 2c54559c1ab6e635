/*
 * Resolves a cage name by trying the sphere prefix, the one blade, then the real surfaces; any
 * other name goes to hard_cage, whose result or error is returned.
 */
#include "tetrahedralize/named_cages.hpp"

#include "tetrahedralize/hard_cages.hpp"
#include "tetrahedralize/real_surfaces.hpp"
#include "tetrahedralize/surface_files.hpp"

namespace vossic_bench {

std::expected<Cage, std::string> cage_named(const std::string& name) {
  if (name.starts_with("IcoSphere/")) {
    const int triangles = std::stoi(name.substr(10));
    // T = 500 stops at n = 5 (20·25); 501 goes on to 6.
    int n = 1;
    while (20 * n * n < triangles) ++n;
    return icosphere(n);
  }
  if (name == "Blade/612") return blade(2.0, 0.4, 0.05, {3, 24, 3}, 1.0, 1.5);
  for (const RealSurface& surface : real_surfaces()) {
    if (surface.name == name) return load(surface);
  }
  return hard_cage(name);
}

}  // namespace vossic_bench
