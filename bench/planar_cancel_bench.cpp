// How soon a large planar call gives up after its cancellation flag is set,
// and how much memory it holds. The inputs are where single steps used to
// be long: a regular n-gon outline (100,000 vertices by default) refined to
// 20 degrees, once through the planar kernel and once through
// vossic_triangulate as a host calls it; a square around an n-gon hole
// through vossic_triangulate (the hole's seed is found by triangulating the
// hole first); the unit square refined by area to millions of triangles
// (the triangle list grows many times); and one segment crossing the
// n / 5 triangles between two rows of points (their Delaunay fill on each
// side of the segment is the slowest case, quadratic in the row). Each call runs once uncancelled
// (time, peak resident size, triangles, a hash of the result), then again
// with the flag raised at evenly spaced points of that run's wall time; for
// each point the processor and wall time from the flag to the call's
// return are printed (the return includes freeing the call's working
// store). Processor time is the calling thread's, so a busy machine does
// not stretch it.
//
// Usage: vossic_bench_planar_cancel [--vertices N] [--points K] [--area A] [--only WORD]
//   N     vertices of the outline and the hole, points of the rows (default 100000)
//   K     cancellation points per call (default 12)
//   A     the refined square's area limit (default 1e-6)
//   WORD  run only the calls whose label holds it (e.g. hole)

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/tools/kernels/planar_triangulation/triangulate_planar.hpp"
#include "planar_kernel_inputs.hpp"
#include "planar_result_hash.hpp"
#include "vossic.h"

namespace {

namespace kernel = vossic::tools::planar_triangulation;
using vossic::bench::planar::PlanarInput;

// What one call reports back to the thread that raised its flag.
struct Outcome {
  bool cancelled = false;
  std::size_t triangles = 0;
  std::uint64_t hash = 0;
};

// One interface: a call, and how to raise and lower the flag it reads.
struct Interface {
  std::function<Outcome()> call;
  std::function<void(std::uint8_t)> set_flag;
};

double clock_seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The process's peak resident size since the last reset, in MiB.
double peak_resident_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  }
  return 0.0;
}

// Starts the peak resident size afresh (Linux: "5" resets VmHWM).
void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Timed {
  Outcome outcome;
  double wall_ms = 0.0;  // the whole call
  double after_flag_cpu_ms = 0.0;
  double after_flag_wall_ms = 0.0;
  double peak_mib = 0.0;
};

// Runs the call on a worker thread and raises its flag after `delay_ms`
// (never when negative).
Timed run_call(const Interface& interface, double delay_ms) {
  Timed timed;
  double cpu_at_return = 0.0;
  std::chrono::steady_clock::time_point wall_at_return;
  interface.set_flag(0);
  reset_peak_resident();
  const auto wall_at_start = std::chrono::steady_clock::now();
  std::thread worker([&] {
    timed.outcome = interface.call();
    cpu_at_return = clock_seconds(CLOCK_THREAD_CPUTIME_ID);
    wall_at_return = std::chrono::steady_clock::now();
  });
  if (delay_ms >= 0.0) {
    clockid_t worker_clock{};
    pthread_getcpuclockid(worker.native_handle(), &worker_clock);
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delay_ms));
    const double cpu_at_flag = clock_seconds(worker_clock);
    const auto wall_at_flag = std::chrono::steady_clock::now();
    interface.set_flag(1);
    worker.join();
    timed.after_flag_cpu_ms = std::max(0.0, (cpu_at_return - cpu_at_flag) * 1e3);
    timed.after_flag_wall_ms =
        std::max(0.0, std::chrono::duration<double, std::milli>(wall_at_return - wall_at_flag).count());
  } else {
    worker.join();
  }
  timed.wall_ms = std::chrono::duration<double, std::milli>(wall_at_return - wall_at_start).count();
  timed.peak_mib = peak_resident_mib();
  return timed;
}

Interface kernel_interface(const PlanarInput& input) {
  std::vector<vossic::Vector2> points;
  for (const auto& p : input.points) points.push_back({p.x, p.y});
  std::vector<kernel::SegmentEnds> segments(input.segments.begin(), input.segments.end());
  std::vector<vossic::Vector2> holes;
  for (const auto& p : input.holes) holes.push_back({p.x, p.y});
  kernel::PlanarOptions options;
  options.minimum_angle = input.minimum_angle_degrees;
  options.maximum_area = input.maximum_area;
  auto flag = std::make_shared<kernel::CancelFlag>(0);
  return {[points, segments, holes, options, flag] {
            const auto result = kernel::triangulate_planar(points, segments, holes, options, *flag);
            if (!result) return Outcome{result.error() == kernel::PlanarError::Cancelled, 0, 0};
            return Outcome{false, result->triangles.size(), vossic_bench::planar_result_hash(*result)};
          },
          [flag](std::uint8_t value) { flag->store(value, std::memory_order_relaxed); }};
}

// The points as one polygon of vossic_triangulate, those from `hole_start`
// on as its hole: no area limit, open.
Interface c_interface(const PlanarInput& input, std::size_t hole_start) {
  auto positions = std::make_shared<std::vector<VossicVector3>>();
  auto corners = std::make_shared<std::vector<std::uint32_t>>();
  for (const auto& p : input.points) {
    corners->push_back(static_cast<std::uint32_t>(positions->size()));
    positions->push_back({p.x, p.y, 0.0});
  }
  std::vector<VossicFaceHole> holes;
  if (hole_start < input.points.size()) {
    holes.push_back({0, static_cast<std::uint32_t>(hole_start),
                     static_cast<std::uint32_t>(input.points.size() - hole_start)});
  }
  VossicCancelFlag* raw = nullptr;
  vossic_cancel_flag_create(&raw);
  std::shared_ptr<VossicCancelFlag> flag(raw, vossic_cancel_flag_destroy);
  const double angle = input.minimum_angle_degrees;
  return {[positions, corners, holes, angle, flag] {
            const std::uint32_t size = static_cast<std::uint32_t>(corners->size());
            const VossicPolygonMeshView cage{positions->data(), positions->size(), &size, 1, corners->data(),
                                             corners->size()};
            VossicTriangulateParameters parameters;
            vossic_triangulate_parameters_default(&parameters);
            parameters.maximum_area = 0.0;
            parameters.minimum_angle = angle;
            parameters.closed = 0;
            VossicTriangulation* triangulation = nullptr;
            const VossicStatus status = vossic_triangulate(&cage, holes.data(), holes.size(), &parameters, flag.get(), &triangulation);
            Outcome outcome{status == 18, 0, 0};
            if (status == 0) {
              VossicTriangulationView view;
              vossic_triangulation_view(triangulation, &view);
              outcome.triangles = view.triangle_count;
              outcome.hash = vossic_bench::triangulation_view_hash(view);
            }
            vossic_triangulation_destroy(triangulation);
            return outcome;
          },
          [flag](std::uint8_t value) { vossic_cancel_flag_set(flag.get(), value); }};
}

void measure(const std::string& label, const Interface& call, int points) {
  const char* name = label.c_str();
  const Timed whole = run_call(call, -1.0);
  std::printf("| %s | uncancelled | %.0f | | | %.0f | %zu | %016llx |\n", name, whole.wall_ms, whole.peak_mib,
              whole.outcome.triangles, static_cast<unsigned long long>(whole.outcome.hash));
  std::fflush(stdout);
  double worst_cpu = 0.0;
  double worst_wall = 0.0;
  double worst_peak = 0.0;
  for (int k = 1; k <= points; ++k) {
    const double delay = whole.wall_ms * k / (points + 1);
    const Timed cut = run_call(call, delay);
    if (!cut.outcome.cancelled) {
      std::printf("| %s | flag at %.0f ms | %.0f | finished first | | %.0f | | |\n", name, delay, cut.wall_ms,
                  cut.peak_mib);
      continue;
    }
    worst_cpu = std::max(worst_cpu, cut.after_flag_cpu_ms);
    worst_wall = std::max(worst_wall, cut.after_flag_wall_ms);
    worst_peak = std::max(worst_peak, cut.peak_mib);
    std::printf("| %s | flag at %.0f ms | %.0f | %.1f | %.1f | %.0f | | |\n", name, delay, cut.wall_ms,
                cut.after_flag_cpu_ms, cut.after_flag_wall_ms, cut.peak_mib);
    std::fflush(stdout);
  }
  std::printf("| %s | worst of %d | | **%.1f** | **%.1f** | %.0f | | |\n", name, points, worst_cpu, worst_wall,
              worst_peak);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t vertices = 100'000;
  int points = 12;
  double area = 1e-6;
  std::string only;
  for (int a = 1; a + 1 < argc; a += 2) {
    if (std::strcmp(argv[a], "--vertices") == 0) vertices = static_cast<std::uint32_t>(std::atol(argv[a + 1]));
    if (std::strcmp(argv[a], "--points") == 0) points = std::atoi(argv[a + 1]);
    if (std::strcmp(argv[a], "--area") == 0) area = std::atof(argv[a + 1]);
    if (std::strcmp(argv[a], "--only") == 0) only = argv[a + 1];
  }
  const PlanarInput circle = vossic::bench::planar::circle_outline(vertices);
  const PlanarInput hole = vossic::bench::planar::square_around_hole(vertices);
  const PlanarInput square = vossic::bench::planar::refined_square(area);
  const PlanarInput crossing = vossic::bench::planar::crossing_segment(vertices / 5);
  std::printf("| call on input | run | call ms | cpu ms after flag | wall ms after flag | peak MiB | triangles | hash |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|---|\n");
  const auto run = [&](const std::string& label, const Interface& call) {
    if (label.find(only) != std::string::npos) measure(label, call, points);
  };
  run("kernel on " + circle.name, kernel_interface(circle));
  run("vossic_triangulate on " + circle.name, c_interface(circle, circle.points.size()));
  run("vossic_triangulate on " + hole.name, c_interface(hole, 4));
  run("kernel on " + square.name, kernel_interface(square));
  run("kernel on " + crossing.name, kernel_interface(crossing));
  return 0;
}
