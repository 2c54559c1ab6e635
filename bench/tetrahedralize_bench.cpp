// Tetrahedralization of closed cages: our vossic_tetrahedralize through the
// public C interface beside the peer programs TetGen and gmsh (run on files
// this harness writes and reads back), every mesh judged by our own
// evaluator: time, tetrahedron count, smallest dihedral angle and the
// radius-edge ratio distribution. A peer that is not installed is skipped
// with a message. Pass --large to add the sizes of about 1M tetrahedra.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "tetrahedralize/cages.hpp"
#include "tetrahedralize/peer_process.hpp"
#include "tetrahedralize/peers.hpp"
#include "tetrahedralize/quality.hpp"
#include "vossic.h"

namespace {

using vossic_bench::Cage;

void report(benchmark::State& state, const vossic_bench::Quality& q) {
  state.counters["tetrahedra"] = double(q.tetrahedra);
  state.counters["min_dihedral_deg"] = q.smallest_dihedral_degrees;
  state.counters["median_radius_edge"] = q.median_radius_edge;
  state.counters["p99_radius_edge"] = q.p99_radius_edge;
  state.counters["worst_radius_edge"] = q.worst_radius_edge;
  state.counters["volume"] = q.volume;
}

void run_vossic(benchmark::State& state, const Cage& cage, double h) {
  const VossicTriangleMeshView view{cage.points.data(), cage.points.size(), &cage.triangles[0][0], cage.triangles.size()};
  VossicTetrahedralizeParameters parameters{};
  parameters.maximum_edge_length = h;
  vossic_anisotropy_default(&parameters.first_anisotropy);
  vossic_anisotropy_default(&parameters.second_anisotropy);
  VossicTetrahedralization* result = nullptr;
  for (auto _ : state) {
    vossic_tetrahedralization_destroy(result);
    result = nullptr;
    if (vossic_tetrahedralize(&view, &parameters, nullptr, &result) != VOSSIC_STATUS_OK) {
      state.SkipWithError(vossic_last_error_message());
      return;
    }
  }
  VossicTetrahedralizationView out{};
  vossic_tetrahedralization_view(result, &out);
  report(state, vossic_bench::evaluate({out.positions, out.position_count}, {out.tetrahedrons, 4 * out.tetrahedron_count}));
  vossic_tetrahedralization_destroy(result);
}

// The peer's process is timed from start to exit (reading the cage and
// writing the mesh included); writing its input and reading its output back
// are not timed. `own_s` is the meshing time the peer prints itself (its
// meshing and optimizing phases, without start-up and file I/O).
void run_peer(benchmark::State& state, const vossic_bench::Peer& peer, const std::filesystem::path& program, const Cage& cage,
              double h) {
  vossic_bench::ScratchFolder folder;
  std::vector<std::string> arguments = peer.prepare(cage, h, folder.path());
  arguments.insert(arguments.begin(), program.string());
  for (auto _ : state) {
    const auto seconds = vossic_bench::run_timed(arguments, folder.path(), folder.path() / "log.txt");
    if (!seconds) {
      state.SkipWithError(seconds.error().c_str());
      return;
    }
    state.SetIterationTime(*seconds);
  }
  const auto mesh = peer.read_back(folder.path());
  if (!mesh) {
    state.SkipWithError(mesh.error().c_str());
    return;
  }
  report(state, vossic_bench::evaluate(mesh->points, mesh->tetrahedra));
  double own = 0;
  for (const std::string& marker : peer.own_time_markers) own += vossic_bench::number_after(folder.path() / "log.txt", marker).value_or(0.0);
  state.counters["own_s"] = own;
}

struct Case {
  std::string name;  // e.g. "Cube/14"
  std::function<Cage()> cage;
  double h;
};

// The cages' own edges are about h long, because h acts inside the volume
// only through the size grading from the cage. Each family at about 10k and
// 100k tetrahedra (and 1M with --large).
std::vector<Case> cases(bool large) {
  std::vector<Case> all;
  auto cube = [&](int n) { all.push_back({"Cube/" + std::to_string(n), [n] { return vossic_bench::grid_cube(n); }, 1.0 / n}); };
  auto sphere = [&](int levels) {
    all.push_back({"Sphere/" + std::to_string(levels), [levels] { return vossic_bench::sphere(levels); },
                   2.0 * std::numbers::pi / (4.0 * (1 << levels))});
  };
  auto prism = [&](int n) { all.push_back({"LPrism/" + std::to_string(n), [n] { return vossic_bench::l_prism(n); }, 0.5 / n}); };
  cube(14), cube(30);
  sphere(4), sphere(5);
  prism(7), prism(16);
  if (large) cube(64), sphere(6), prism(34);
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  vossic_bench::CommandLine command_line = vossic_bench::read_command_line(argc, argv);
  const bool large = command_line.large;
  std::vector<char*>& arguments = command_line.benchmark;
  struct Found {
    const vossic_bench::Peer* peer;
    std::filesystem::path program;
  };
  std::vector<Found> found;
  for (const vossic_bench::Peer& peer : vossic_bench::peers()) {
    if (const auto program = vossic_bench::find_program(peer.program)) {
      found.push_back({&peer, *program});
    } else {
      std::fprintf(stderr, "%s is not installed: the %s comparison is skipped (Debian package %s)\n", peer.program.c_str(),
                   peer.name.c_str(), peer.program.c_str());
    }
  }
  // One call per benchmark; the tools of one case run next to each other.
  for (const Case& c : cases(large)) {
    const auto cage = std::make_shared<Cage>(c.cage());
    const double h = c.h;
    benchmark::RegisterBenchmark(("BM_" + c.name + "/vossic").c_str(), [cage, h](benchmark::State& s) { run_vossic(s, *cage, h); })
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(1);
    for (const Found& f : found) {
      benchmark::RegisterBenchmark(("BM_" + c.name + "/" + f.peer->name).c_str(),
                                   [cage, h, f](benchmark::State& s) { run_peer(s, *f.peer, f.program, *cage, h); })
          ->Unit(benchmark::kSecond)
          ->UseManualTime()
          ->Iterations(1);
    }
  }
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
