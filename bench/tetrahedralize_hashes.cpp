// Meshes cages through vossic_tetrahedralize and prints, per cage, the
// status, the tetrahedron count, a hash of the result (FNV-1a 64 over the
// positions and the tetrahedra), the call's processor seconds and two quality
// figures: run it before and after a change that must keep the output bit
// for bit, or to see what a change of output does to quality.
//
// Usage: vossic_tetrahedralize_hashes CAGE[@AXIS SHIFT]...
//   CAGE is a real surface's name (Lever, Fandisk, ...), IcoSphere/T (T =
//   20·n² triangles) or Blade/612; "@x1e-9" shifts the cage by 1e-9 along x
//   after the edge length is taken. Every cage at its median edge length.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "tetrahedralize/named_cages.hpp"
#include "tetrahedralize/quality.hpp"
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
    auto named = vossic_bench::named_cage(argument);
    if (!named) {
      std::printf("%-24s %s\n", argument.c_str(), named.error().c_str());
      continue;
    }
    const vossic_bench::Cage& cage = named->cage;
    const double h = named->edge_length;
    const VossicTriangleMeshView view{cage.points.data(), cage.points.size(), &cage.triangles[0][0],
                                      cage.triangles.size()};
    VossicTetrahedralizeParameters parameters{};
    parameters.maximum_edge_length = h;
    vossic_anisotropy_default(&parameters.first_anisotropy);
    vossic_anisotropy_default(&parameters.second_anisotropy);
    VossicTetrahedralization* result = nullptr;
    const double start = processor_seconds();
    const VossicStatus status = vossic_tetrahedralize(&view, &parameters, nullptr, &result);
    const double seconds = processor_seconds() - start;
    if (status != 0) {
      std::printf("%-24s status %d  cpu %.2f s\n", argument.c_str(), static_cast<int>(status), seconds);
      continue;
    }
    VossicTetrahedralizationView out{};
    vossic_tetrahedralization_view(result, &out);
    std::uint64_t hash = 1469598103934665603ull;
    hash = fnv1a(hash, out.positions, out.position_count * sizeof(VossicVector3));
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
