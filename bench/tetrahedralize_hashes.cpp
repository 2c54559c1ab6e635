// Meshes cages through vossic_tetrahedralize and prints, per cage, the
// status, the tetrahedron count, a hash of the result (FNV-1a 64 over the
// positions and the tetrahedra), the call's processor seconds and two quality
// figures: run it before and after a change that must keep the output bit
// for bit, or to see what a change of output does to quality.
//
// Usage: vossic_tetrahedralize_hashes CAGE[@AXIS SHIFT][%SEED][^EXPONENT]...
//   CAGE is a real surface's name (Lever, Fandisk, ...), IcoSphere/T (T =
//   20·n² triangles), Blade/612 or a generated hard cage (Pipe/96/15/0.8/100/2,
//   ThinBox/1/0.01, HexNut/384, Flange/6/96, Bracket/96, Needle/8/5e-5/100,
//   FlatPyramid/61/60/1e-3, Star/3, NestedShells: see tetrahedralize/hard_cages.hpp); "@x1e-9" shifts the
//   cage by 1e-9 along x after the edge length is taken, "%3" renumbers its
//   points, triangles and corners with seed 3, "^20" scales it (and the edge
//   length) by 2^20 exactly. Every cage at its median edge length. The hash
//   of a scaled run is taken of the positions scaled back, so it matches the
//   unscaled run's hash exactly when the mesh is the same mesh scaled.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "tetrahedralize/cages.hpp"
#include "tetrahedralize/hard_cages.hpp"
#include "tetrahedralize/named_cages.hpp"
#include "tetrahedralize/quality.hpp"
#include "tetrahedralize/surface_files.hpp"
#include "vossic.h"

namespace {

double processor_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::uint64_t fnv1a(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

int main(int argc, char** argv) {
  for (int a = 1; a < argc; ++a) {
    const std::string argument = argv[a];
    const std::size_t end_of_name = argument.find_first_of("@%^");
    auto cage = vossic_bench::cage_named(argument.substr(0, end_of_name));
    if (!cage || cage->triangles.empty()) {
      std::printf("%-24s %s\n", argument.c_str(), cage ? "no triangles" : cage.error().c_str());
      continue;
    }
    double h = vossic_bench::median_edge_length(*cage);
    const auto modifier = [&](char mark) -> std::optional<std::string> {
      const std::size_t at = argument.find(mark);
      if (at == std::string::npos) return std::nullopt;
      return argument.substr(at + 1, argument.find_first_of("@%^", at + 1) - at - 1);
    };
    if (const auto shift = modifier('@'); shift && shift->size() > 1) {
      const int axis = (*shift)[0] - 'x';
      const double by = std::stod(shift->substr(1));
      for (VossicVector3& p : cage->points) (axis == 0 ? p.x : axis == 1 ? p.y : p.z) += by;
    }
    if (const auto seed = modifier('%')) *cage = vossic_bench::renumbered(std::move(*cage), static_cast<unsigned>(std::stoul(*seed)));
    const int exponent = modifier('^') ? std::stoi(*modifier('^')) : 0;
    *cage = vossic_bench::scaled(std::move(*cage), exponent);
    h = std::ldexp(h, exponent);
    const VossicTriangleMeshView view{cage->points.data(), cage->points.size(), &cage->triangles[0][0],
                                      cage->triangles.size()};
    VossicTetrahedralizeParameters parameters{};
    parameters.maximum_edge_length = h;
    vossic_anisotropy_default(&parameters.first_anisotropy);
    vossic_anisotropy_default(&parameters.second_anisotropy);
    VossicTetrahedralization* result = nullptr;
    const double start = processor_seconds();
    const VossicStatus status = vossic_tetrahedralize(&view, &parameters, nullptr, &result);
    const double seconds = processor_seconds() - start;
    if (status != 0) {
      VossicErrorDetails details{};
      vossic_last_error_details(&details);
      std::printf("%-24s status %d (%u, %u)  cpu %.2f s\n", argument.c_str(), static_cast<int>(status),
                  details.first_detail, details.second_detail, seconds);
      continue;
    }
    VossicTetrahedralizationView out{};
    vossic_tetrahedralization_view(result, &out);
    std::vector<VossicVector3> unscaled(out.positions, out.positions + out.position_count);
    for (VossicVector3& p : unscaled) p = {std::ldexp(p.x, -exponent), std::ldexp(p.y, -exponent), std::ldexp(p.z, -exponent)};
    std::uint64_t hash = 1469598103934665603ull;
    hash = fnv1a(hash, unscaled.data(), unscaled.size() * sizeof(VossicVector3));
    hash = fnv1a(hash, out.tetrahedrons, out.tetrahedron_count * 4 * sizeof(std::uint32_t));
    const vossic_bench::Quality quality =
        vossic_bench::evaluate({out.positions, out.position_count}, {out.tetrahedrons, out.tetrahedron_count * 4});
    std::printf("%-24s status 0  %9zu tetrahedra  hash %016llx  cpu %.2f s  min dihedral %.4g deg  radius-edge > 2 %.3f %%\n",
                argument.c_str(), out.tetrahedron_count, static_cast<unsigned long long>(hash), seconds,
                quality.smallest_dihedral_degrees, 100.0 * quality.share_radius_edge_above_2);
    std::fflush(stdout);
    vossic_tetrahedralization_destroy(result);
  }
  return 0;
}
