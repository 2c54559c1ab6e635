// Tetrahedralization of closed cages: our vossic_tetrahedralize through the
// public C interface beside the peer programs TetGen and gmsh (run on files
// this harness writes and reads back), every mesh judged by our own
// evaluator: time, peak memory, tetrahedron count, smallest dihedral angle
// and the radius-edge ratio distribution. The cages are built shapes (cubes,
// spheres, a non-convex prism) and real surfaces from Debian packages; a
// failure of any tool is an error row and a "failed" cell in the summary. A
// peer that is not installed is skipped with a message. Pass --large to add
// the sizes of about 1M tetrahedra and the 200,000-triangle sphere.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "tetrahedralize/cages.hpp"
#include "tetrahedralize/hard_cages.hpp"
#include "tetrahedralize/peer_process.hpp"
#include "tetrahedralize/peers.hpp"
#include "tetrahedralize/quality.hpp"
#include "tetrahedralize/real_surfaces.hpp"
#include "tetrahedralize/surface_files.hpp"
#include "vossic.h"

namespace {

using vossic_bench::Cage;

// A case's cage, made on first use so that a filtered run reads no file it
// does not mesh; h = 0 stands for the cage's median edge length.
struct Case {
  std::string name;  // e.g. "Cube/14"
  std::function<std::expected<Cage, std::string>()> make;
  double h = 0;
  bool real = false;  // meshed by the two peers the real surfaces are judged against
  std::optional<std::expected<Cage, std::string>> made;

  const std::expected<Cage, std::string>& cage() {
    if (!made) made = make();
    return *made;
  }
  double edge_length() {
    if (h == 0 && cage()) h = vossic_bench::median_edge_length(*cage());
    return h;
  }
};

// One tool's outcome on one case, for the summary.
struct Outcome {
  std::string error;  // empty when it meshed
  double seconds = 0;
  double processor_seconds = 0;  // user and system time of the call or program
  double peak_megabytes = 0;
  vossic_bench::Quality quality;
};

std::vector<std::string> case_order;
std::map<std::string, std::map<std::string, Outcome>> outcomes;  // case, tool

void report(benchmark::State& state, const Outcome& o) {
  const vossic_bench::Quality& q = o.quality;
  state.counters["tetrahedra"] = double(q.tetrahedra);
  state.counters["tets_per_s"] = double(q.tetrahedra) / o.seconds;
  state.counters["cpu_s"] = o.processor_seconds;
  state.counters["peak_MB"] = o.peak_megabytes;
  state.counters["min_dihedral_deg"] = q.smallest_dihedral_degrees;
  state.counters["median_radius_edge"] = q.median_radius_edge;
  state.counters["p99_radius_edge"] = q.p99_radius_edge;
  state.counters["worst_radius_edge"] = q.worst_radius_edge;
  state.counters["share_radius_edge_above_2"] = q.share_radius_edge_above_2;
  state.counters["volume"] = q.volume;
  state.counters["below_1e-9"] = double(q.below_scene_rule);
}

void fail(benchmark::State& state, Outcome& o, const std::string& why) {
  o.error = why;
  state.SkipWithError(why.c_str());
}

// The process's peak resident memory is kept from its start, so the largest
// case run before a small one set the small one's figure. Before each call
// the memory freed by the earlier cases goes back to the system and the
// kernel's peak is reset to what the process holds then (writing 5 to
// clear_refs); read after the call it is the call's own peak, the harness
// and the cage included. Where the reset is refused the peak so far stands.
void reset_own_peak() {
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

double own_peak_megabytes() {
  if (const auto kilobytes = vossic_bench::number_after("/proc/self/status", "VmHWM:")) return *kilobytes / 1024.0;
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

double own_processor_seconds() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto in_seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
  return in_seconds(usage.ru_utime) + in_seconds(usage.ru_stime);
}

void run_vossic(benchmark::State& state, Case& c) {
  Outcome& o = outcomes[c.name]["vossic"];
  if (!c.cage()) return fail(state, o, c.cage().error());
  const Cage& cage = *c.cage();
  const VossicTriangleMeshView view{cage.points.data(), cage.points.size(), &cage.triangles[0][0], cage.triangles.size()};
  VossicTetrahedralizeParameters parameters{};
  parameters.maximum_edge_length = c.edge_length();
  vossic_anisotropy_default(&parameters.first_anisotropy);
  vossic_anisotropy_default(&parameters.second_anisotropy);
  VossicTetrahedralization* result = nullptr;
  reset_own_peak();
  for (auto _ : state) {
    vossic_tetrahedralization_destroy(result);
    result = nullptr;
    const auto start = std::chrono::steady_clock::now();
    const double processor_start = own_processor_seconds();
    const VossicStatus status = vossic_tetrahedralize(&view, &parameters, nullptr, &result);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.processor_seconds = own_processor_seconds() - processor_start;
    if (status != VOSSIC_STATUS_OK) {
      return fail(state, o, "status " + std::to_string(int(status)) + ": " + vossic_last_error_message());
    }
  }
  o.peak_megabytes = own_peak_megabytes();
  VossicTetrahedralizationView out{};
  vossic_tetrahedralization_view(result, &out);
  o.quality = vossic_bench::evaluate({out.positions, out.position_count}, {out.tetrahedrons, 4 * out.tetrahedron_count});
  vossic_tetrahedralization_destroy(result);
  report(state, o);
}

// The peer's process is timed from start to exit (reading the cage and
// writing the mesh included); writing its input and reading its output back
// are not timed. `own_s` is the meshing time the peer prints itself (its
// meshing and optimizing phases, without start-up and file I/O).
void run_peer(benchmark::State& state, const vossic_bench::Peer& peer, const std::filesystem::path& program, Case& c) {
  Outcome& o = outcomes[c.name][peer.name];
  if (!c.cage()) return fail(state, o, c.cage().error());
  vossic_bench::ScratchFolder folder;
  std::vector<std::string> arguments = peer.prepare(*c.cage(), c.edge_length(), folder.path());
  arguments.insert(arguments.begin(), program.string());
  for (auto _ : state) {
    const auto run = vossic_bench::run_timed(arguments, folder.path(), folder.path() / "log.txt");
    if (!run) return fail(state, o, run.error());
    o.seconds = run->seconds;
    o.processor_seconds = run->processor_seconds;
    o.peak_megabytes = run->peak_megabytes;
    state.SetIterationTime(run->seconds);
  }
  const auto mesh = peer.read_back(folder.path());
  if (!mesh) return fail(state, o, mesh.error());
  o.quality = vossic_bench::evaluate(mesh->points, mesh->tetrahedra);
  report(state, o);
  double own = 0;
  for (const std::string& marker : peer.own_time_markers) own += vossic_bench::number_after(folder.path() / "log.txt", marker).value_or(0.0);
  state.counters["own_s"] = own;
}

// The built cages' own edges are about h long, because h acts inside the
// volume only through the size grading from the cage. Each family at about
// 10k and 100k tetrahedra (and 1M with --large). The real surfaces are
// meshed at their median edge length.
std::vector<std::shared_ptr<Case>> cases(bool large) {
  std::vector<std::shared_ptr<Case>> all;
  auto add = [&](std::string name, std::function<Cage()> cage, double h) {
    all.push_back(std::make_shared<Case>(Case{std::move(name), [cage] { return std::expected<Cage, std::string>(cage()); }, h, false, {}}));
  };
  auto cube = [&](int n) { add("Cube/" + std::to_string(n), [n] { return vossic_bench::grid_cube(n); }, 1.0 / n); };
  auto sphere = [&](int levels) {
    add("Sphere/" + std::to_string(levels), [levels] { return vossic_bench::sphere(levels); }, 2.0 * std::numbers::pi / (4.0 * (1 << levels)));
  };
  auto prism = [&](int n) { add("LPrism/" + std::to_string(n), [n] { return vossic_bench::l_prism(n); }, 0.5 / n); };
  // Every cage point on one sphere: the case the Delaunay point location
  // finds hardest. n = 100 is the 200,000-triangle cage.
  auto icosphere = [&](int n) { add("IcoSphere/" + std::to_string(20 * n * n), [n] { return vossic_bench::icosphere(n); }, 0); };
  // A bent, twisted blade thinner than its triangles are long: the front
  // passes leave flat cavities in it as on Turbine's blades (612 triangles).
  add("Blade/612", [] { return vossic_bench::blade(2.0, 0.4, 0.05, {3, 24, 3}, 1.0, 1.5); }, 0);
  cube(14), cube(30);
  sphere(4), sphere(5);
  prism(7), prism(16);
  icosphere(32);
  if (large) cube(64), sphere(6), prism(34), icosphere(100);
  for (const vossic_bench::RealSurface& s : vossic_bench::real_surfaces()) {
    all.push_back(std::make_shared<Case>(Case{"Real/" + s.name, [s] { return vossic_bench::load(s); }, 0, true, {}}));
  }
  // Generated hard cages, set against the same two peers: thin pipes (one
  // ring of long triangles, walls down to 1:100 of the radius), a hollow
  // box and tee, a flanged pipe tee, a hex nut, a gear, a flange and an L
  // bracket as a CSG library writes them, hair-thin needles, a flat pyramid
  // and star cages.
  for (const char* name : {"Pipe/96/15/0.8/100/2", "Pipe/96/15/0.15/100/2", "Pipe/48/15/0.8/100/2", "Pipe/96/15/0.8/20/2",
                           "Pipe/96/15/0.8/100/5", "ThinBox/1/0.01", "ThinTee/0.01", "PipeTee/96/0.8", "HexNut/384",
                           "Gear/24/384", "Flange/6/96", "Bracket/96", "Needle/8/5e-5/2", "Needle/8/5e-5/100",
                           "FlatPyramid/61/60/1e-3", "Star/1", "Star/4"}) {
    const std::string cage = name;
    all.push_back(std::make_shared<Case>(Case{"Hard/" + cage, [cage] { return vossic_bench::hard_cage(cage); }, 0, true, {}}));
  }
  return all;
}

// One line per case: each tool's time (call time for ours, whole process
// for the peers) and the peers' time over ours side by side, then the mesh
// figures of all three.
void print_summary(const std::vector<std::string>& tools) {
  auto seconds = [](const Outcome* o) -> std::string {
    if (o == nullptr) return "-";
    if (!o->error.empty()) return "failed";
    char text[64];
    std::snprintf(text, sizeof text, "%.3g s (cpu %.3g s)", o->seconds, o->processor_seconds);
    return text;
  };
  std::printf("\nsummary: seconds (ours: call; peers: whole process) and processor seconds, peer / ours of each, "
              "tetrahedra, peak memory, smallest dihedral (deg), share of radius-edge ratio above 2 (%%)\n");
  for (const std::string& name : case_order) {
    const auto& row = outcomes[name];
    auto find = [&](const std::string& tool) -> const Outcome* {
      const auto it = row.find(tool);
      return it == row.end() ? nullptr : &it->second;
    };
    const Outcome* ours = find("vossic");
    if (ours == nullptr) continue;
    std::printf("%-22s", name.c_str());
    for (const std::string& tool : tools) {
      const Outcome* o = find(tool);
      if (o == nullptr) continue;
      std::printf(" | %s %s", tool.c_str(), seconds(o).c_str());
      if (tool != "vossic" && o->error.empty() && ours->error.empty()) {
        std::printf(" (%.2fx, cpu %.2fx)", o->seconds / ours->seconds, o->processor_seconds / ours->processor_seconds);
      }
    }
    for (const std::string& tool : tools) {
      const Outcome* o = find(tool);
      if (o == nullptr || !o->error.empty()) continue;
      std::printf(" | %s %zu tets %.3g MB %.2f deg %.3f%%", tool.c_str(), o->quality.tetrahedra, o->peak_megabytes,
                  o->quality.smallest_dihedral_degrees, 100 * o->quality.share_radius_edge_above_2);
    }
    std::printf("\n");
    for (const std::string& tool : tools) {
      const Outcome* o = find(tool);
      if (o != nullptr && !o->error.empty()) std::printf("    %s: %s\n", tool.c_str(), o->error.substr(0, 200).c_str());
    }
  }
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
  std::vector<std::string> tools{"vossic"};
  for (const vossic_bench::Peer& peer : vossic_bench::peers()) {
    if (const auto program = vossic_bench::find_program(peer.program)) {
      found.push_back({&peer, *program});
      tools.push_back(peer.name);
    } else {
      std::fprintf(stderr, "%s is not installed: the %s comparison is skipped (Debian package %s)\n", peer.program.c_str(),
                   peer.name.c_str(), peer.program.c_str());
    }
  }
  // One call per benchmark; the tools of one case run next to each other.
  // The real surfaces are set against TetGen (with its volume bound and at
  // its quality bound alone) and gmsh's del3d only.
  for (const std::shared_ptr<Case>& c : cases(large)) {
    case_order.push_back(c->name);
    benchmark::RegisterBenchmark(("BM_" + c->name + "/vossic").c_str(), [c](benchmark::State& s) { run_vossic(s, *c); })
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(1);
    for (const Found& f : found) {
      if (c->real && f.peer->name != "tetgen" && f.peer->name != "tetgen_q2" && f.peer->name != "gmsh_del3d") continue;
      benchmark::RegisterBenchmark(("BM_" + c->name + "/" + f.peer->name).c_str(),
                                   [c, f](benchmark::State& s) { run_peer(s, *f.peer, f.program, *c); })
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
  print_summary(tools);
  return 0;
}
