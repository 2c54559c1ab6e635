// Meshes named cages (as vossic_tetrahedralize_hashes names them) at their
// median edge length with the library's stage clocks on and prints, per
// cage, each stage's time and share of the whole and the counts the stages
// keep: where a change of speed comes from, without an instrumented build.
//
// Usage: vossic_tetrahedralize_profile CAGE...
//   The stages of "tetrahedralize" add up to its whole; those of "volume
//   meshing" (the cage's volume and each density region's hole) lie within
//   "cage volume", and each domain's stages within "domains".

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/profile/profile.hpp"
#include "core/tools/tetrahedralize/pipeline.hpp"
#include "tetrahedralize/named_cages.hpp"
#include "tetrahedralize/surface_files.hpp"

namespace {

namespace cage_meshing = vossic::tools::tetrahedralize::cage_meshing;

void print(const vossic::profile::Profile& profile) {
  const vossic::profile::Stage* whole = profile.stage("tetrahedralize");
  const double total = whole != nullptr ? whole->seconds : 0.0;
  for (const vossic::profile::Stage& stage : profile.stages) {
    std::printf("  %-24s %9.4f s  %5.1f %%  %8llu entries\n", std::string(stage.name).c_str(), stage.seconds,
                total > 0.0 ? 100.0 * stage.seconds / total : 0.0, static_cast<unsigned long long>(stage.count));
  }
  for (const vossic::profile::Counter& counter : profile.counters) {
    std::printf("  %-24s %12llu\n", std::string(counter.name).c_str(), static_cast<unsigned long long>(counter.value));
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int a = 1; a < argc; ++a) {
    const std::string argument = argv[a];
    auto named = vossic_bench::cage_named(argument);
    if (!named || named->triangles.empty()) {
      std::printf("%-24s %s\n", argument.c_str(), named ? "no triangles" : named.error().c_str());
      continue;
    }
    vossic::tools::triangle_mesh::TriangleMesh cage;
    for (const VossicVector3& p : named->points) cage.positions.push_back({p.x, p.y, p.z});
    cage.triangles = named->triangles;
    cage_meshing::TetrahedralizeParameters parameters;
    parameters.maximum_edge_length = vossic_bench::median_edge_length(*named);
    const std::atomic<std::uint8_t> clear{0};
    vossic::profile::Profile profile;
    const auto result = cage_meshing::tetrahedralize(cage, parameters, clear, &profile);
    if (result) {
      std::printf("%s: %zu tetrahedra\n", argument.c_str(), result->mesh.tetrahedrons.size());
    } else {
      std::printf("%s: refused (%s)\n", argument.c_str(), std::string(cage_meshing::message(result.error())).c_str());
    }
    print(profile);
    std::fflush(stdout);
  }
  return 0;
}
