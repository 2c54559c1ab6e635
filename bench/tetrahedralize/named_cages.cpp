#include "tetrahedralize/named_cages.hpp"

#include "tetrahedralize/real_surfaces.hpp"
#include "tetrahedralize/surface_files.hpp"

namespace vossic_bench {
namespace {

std::expected<Cage, std::string> cage_named(const std::string& name) {
  if (name.starts_with("IcoSphere/")) {
    const int triangles = std::stoi(name.substr(10));
    int n = 1;
    while (20 * n * n < triangles) ++n;
    return icosphere(n);
  }
  if (name == "Blade/612") return blade(2.0, 0.4, 0.05, {3, 24, 3}, 1.0, 1.5);
  for (const RealSurface& surface : real_surfaces()) {
    if (surface.name == name) return load(surface);
  }
  return std::unexpected("no cage named " + name);
}

}  // namespace

std::expected<NamedCage, std::string> named_cage(const std::string& argument) {
  const std::size_t at = argument.find('@');
  auto cage = cage_named(argument.substr(0, at));
  if (!cage) return std::unexpected(cage.error());
  if (cage->triangles.empty()) return std::unexpected("no triangles");
  const double h = median_edge_length(*cage);
  if (at != std::string::npos && argument.size() > at + 2) {
    const int axis = argument[at + 1] - 'x';
    const double shift = std::stod(argument.substr(at + 2));
    for (VossicVector3& p : cage->points) (axis == 0 ? p.x : axis == 1 ? p.y : p.z) += shift;
  }
  return NamedCage{std::move(*cage), h};
}

}  // namespace vossic_bench
