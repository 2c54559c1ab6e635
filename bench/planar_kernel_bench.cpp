// The planar kernel (constrained Delaunay triangulation and refinement)
// timed against CGAL's Constrained_Delaunay_triangulation_2 and
// refine_Delaunay_mesh_2 on the same inputs; see bench/README.md.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cancellation_latency.hpp"
#include "command_line.hpp"
#include "core/tools/kernels/planar_triangulation/planar_stages.hpp"
#include "core/tools/kernels/planar_triangulation/triangulate_planar.hpp"
#include "core/tools/kernels/triangulate/triangulate.hpp"
#include "planar_kernel_bench.hpp"

namespace vossic::bench::planar {
namespace {

namespace kernel = vossic::tools::planar_triangulation;

struct KernelInput {
  std::vector<Vector2> points;
  std::vector<kernel::SegmentEnds> segments;
  std::vector<Vector2> holes;
  kernel::PlanarOptions options;
};

KernelInput to_kernel(const PlanarInput& input) {
  KernelInput k;
  for (const Point& p : input.points) k.points.push_back({p.x, p.y});
  k.segments.assign(input.segments.begin(), input.segments.end());
  for (const Point& p : input.holes) k.holes.push_back({p.x, p.y});
  if (input.maximum_area) k.options = {input.maximum_area, input.minimum_angle_degrees};
  return k;
}

// Without segments the kernel keeps no triangle (nothing is enclosed); the
// count it is compared on is that of the Delaunay triangulation it built,
// without the triangles at the enclosing corners.
std::size_t delaunay_triangles(const KernelInput& k) {
  auto store = kernel::stages::enclosing_store(k.points);
  kernel::stages::insert_points(store);
  std::size_t count = 0;
  for (const auto& t : store.triangles) {
    if (!t.alive) continue;
    bool enclosing = false;
    for (const std::uint32_t v : t.vertices) enclosing |= v >= k.points.size();
    count += !enclosing;
  }
  return count;
}

void BM_Vossic(benchmark::State& state, const PlanarInput& input) {
  const KernelInput k = to_kernel(input);
  std::size_t triangles = 0;
  for (auto _ : state) {
    auto result = kernel::triangulate_planar(k.points, k.segments, k.holes, k.options, kernel::never_cancelled());
    if (!result) {
      state.SkipWithError("the kernel refused the input");
      return;
    }
    triangles = result->triangles.size();
    benchmark::DoNotOptimize(result);
  }
  if (k.segments.empty()) triangles = delaunay_triangles(k);
  state.counters["triangles"] = static_cast<double>(triangles);
}

// An outline as one flat polygon of the triangulation tool.
PolygonMesh outline_polygon(const PlanarInput& input) {
  PolygonMesh mesh;
  for (const Point& p : input.points) mesh.positions.push_back({p.x, p.y, 0.0});
  mesh.polygon_sizes = {static_cast<std::uint32_t>(input.points.size())};
  for (std::uint32_t i = 0; i < input.points.size(); ++i) mesh.polygon_vertices.push_back(i);
  return mesh;
}

// The tool's parameters for an outline: no area limit, the input's angle.
tools::triangulate::TriangulateParameters outline_parameters(const PlanarInput& input) {
  tools::triangulate::TriangulateParameters parameters;
  parameters.max_area = std::nullopt;
  parameters.min_angle = input.minimum_angle_degrees;
  parameters.closed = false;
  return parameters;
}

// An outline through the whole triangulation tool, as vossic_triangulate
// runs it: one flat polygon, no area limit, the input's angle.
void BM_VossicTool(benchmark::State& state, const PlanarInput& input) {
  const PolygonMesh mesh = outline_polygon(input);
  const tools::triangulate::TriangulateParameters parameters = outline_parameters(input);
  std::size_t triangles = 0;
  for (auto _ : state) {
    auto result = tools::triangulate::triangulate(mesh, {}, parameters, kernel::never_cancelled());
    if (!result) {
      state.SkipWithError("the tool refused the outline");
      return;
    }
    triangles = result->triangles.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}

// Keeps each run's time and triangle count for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  struct Figures {
    double seconds = 0.0;
    double triangles = 0.0;
  };
  std::map<std::string, Figures> figures;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      std::string name = run.benchmark_name();
      name = name.substr(0, name.find('/', name.find('/') + 1));  // "<peer>/<input>"
      const auto it = run.counters.find("triangles");
      figures[name] = {run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit),
                       it == run.counters.end() ? 0.0 : static_cast<double>(it->second)};
    }
  }
};

void print_summary(const SummaryReporter& reporter, const std::vector<PlanarInput>& inputs) {
  std::printf("\n%-18s %12s %12s %12s %12s %10s\n", "input", "ours ms", "cgal ms", "ours tris", "cgal tris",
              "cgal/ours");
  for (const PlanarInput& input : inputs) {
    const auto ours = reporter.figures.find("vossic/" + input.name);
    const auto peer = reporter.figures.find("cgal/" + input.name);
    if (ours == reporter.figures.end()) continue;
    std::printf("%-18s %12.2f", input.name.c_str(), ours->second.seconds * 1e3);
    if (peer == reporter.figures.end()) {
      std::printf(" %12s %12.0f %12s %10s\n", "-", ours->second.triangles, "-", "-");
      continue;
    }
    std::printf(" %12.2f %12.0f %12.0f %9.2fx\n", peer->second.seconds * 1e3, ours->second.triangles,
                peer->second.triangles, peer->second.seconds / ours->second.seconds);
  }
}

// The work the tool does after its flag is set, over a run of delays, for
// the outlines that take long enough to be cancelled.
void print_cancellation_latency(const std::vector<PlanarInput>& inputs, bool large) {
  std::printf("\n%-18s %14s %14s %6s\n", "cancelled input", "worst cpu ms", "worst wall ms", "runs");
  for (const PlanarInput& input : inputs) {
    if (!input.outline || input.points.size() < 20'000 || (input.points.size() >= 100'000 && !large)) continue;
    const PolygonMesh mesh = outline_polygon(input);
    const tools::triangulate::TriangulateParameters parameters = outline_parameters(input);
    const auto latency = vossic_bench::cancellation_latency([&](const kernel::CancelFlag& flag) {
      const auto result = tools::triangulate::triangulate(mesh, {}, parameters, flag);
      return !result && result.error() == tools::triangulate::TriangulateError(
                                              tools::triangulate::TriangulateErrorKind::Cancelled);
    });
    std::printf("%-18s %14.2f %14.2f %6d\n", input.name.c_str(), latency.worst_cpu_ms, latency.worst_wall_ms,
                latency.cancelled_runs);
  }
}

}  // namespace
}  // namespace vossic::bench::planar

int main(int argc, char** argv) {
  using namespace vossic::bench::planar;
  vossic_bench::CommandLine command_line = vossic_bench::read_command_line(argc, argv);
  const bool large = command_line.large;
  std::vector<char*>& args = command_line.benchmark;
  // The area limit of the refined disc: about 60,000 triangles.
  constexpr double kRefinedArea = 1e-4;
  std::vector<PlanarInput> inputs{random_points(10'000), random_points(100'000)};
  if (large) inputs.push_back(random_points(1'000'000));
  // Not one of the comparison's inputs: the same points handed over in
  // spatial order, which is what CGAL sorts them into before inserting.
  inputs.push_back(hilbert_sorted(random_points(100'000)));
  inputs.push_back(disc_with_holes(std::nullopt));
  inputs.push_back(disc_with_holes(kRefinedArea));
  for (const std::uint32_t n : {5'000u, 10'000u, 20'000u, 100'000u}) inputs.push_back(circle_outline(n));
  if (auto coastline = coastline_outline()) inputs.push_back(std::move(*coastline));

  for (const PlanarInput& input : inputs) {
    auto* ours = benchmark::RegisterBenchmark(("vossic/" + input.name).c_str(), input.outline ? BM_VossicTool : BM_Vossic,
                                              input)
                     ->UseRealTime()
                     ->Unit(benchmark::kMillisecond);
    if (input.points.size() >= 100'000 || (input.outline && input.points.size() >= 20'000)) ours->Iterations(1);
#ifdef VOSSIC_BENCH_HAVE_CGAL
    register_cgal(input);
#endif
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_summary(reporter, inputs);
  print_cancellation_latency(inputs, large);
  benchmark::Shutdown();
  return 0;
}
