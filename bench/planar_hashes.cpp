// Runs the planar kernel and vossic_triangulate on the planar benchmark's
// inputs and a few more (refinement among scattered points, several angle
// and area limits, a closed box of six polygons that must conform along
// shared edges) and prints, per run, the triangle count, a hash of the
// result and the processor seconds: run it before and after a change that
// must keep these results bit for bit.
//
// Usage: vossic_planar_hashes [--large]   (--large adds the 100,000-gon)

#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/tools/kernels/planar_triangulation/triangulate_planar.hpp"
#include "planar_kernel_inputs.hpp"
#include "planar_result_hash.hpp"
#include "vossic.h"

namespace {

namespace kernel = vossic::tools::planar_triangulation;
using vossic::bench::planar::PlanarInput;

// This is processor time summed over all threads of the process, so a run that works on several
// threads can show more seconds than passed on the clock. Only the difference between two calls
// means anything.
double processor_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Callers pass zero triangles and a zero hash for a refused run, so the status column is what
// tells a failure from a result.
void print_row(const std::string& name, const char* status, std::size_t triangles, std::uint64_t hash,
               double seconds) {
  std::printf("| %s | %s | %zu | %016llx | %.2f |\n", name.c_str(), status, triangles,
              static_cast<unsigned long long>(hash), seconds);
  // Flushing each row keeps the finished ones visible when stdout is a pipe or file and a later
  // run takes long or aborts.
  std::fflush(stdout);
}

// Reads only the points, segments and holes of the input. Its own maximum_area and
// minimum_angle_degrees are ignored, so a caller that wants refinement must pass the limits again
// in `options`. The conversions stay outside the timed span.
void run_kernel(const PlanarInput& input, kernel::PlanarOptions options, const std::string& label) {
  std::vector<vossic::Vector2> points;
  for (const auto& p : input.points) points.push_back({p.x, p.y});
  std::vector<vossic::Vector2> holes;
  for (const auto& p : input.holes) holes.push_back({p.x, p.y});
  std::vector<kernel::SegmentEnds> segments(input.segments.begin(), input.segments.end());
  const double start = processor_seconds();
  const auto result = kernel::triangulate_planar(points, segments, holes, options, kernel::never_cancelled());
  const double seconds = processor_seconds() - start;
  if (!result) {
    // The string built here lives until the call ends, which keeps its c_str() valid inside
    // print_row.
    print_row("kernel " + label, ("error " + std::to_string(static_cast<int>(result.error()))).c_str(), 0, 0, seconds);
    return;
  }
  print_row("kernel " + label, "ok", result->triangles.size(), vossic_bench::planar_result_hash(*result), seconds);
}

// Polygons through the C interface; every polygon's corners index `positions`.
void run_tool(const std::string& label, const std::vector<VossicVector3>& positions,
              const std::vector<std::uint32_t>& sizes, const std::vector<std::uint32_t>& corners,
              double maximum_area, double minimum_angle, bool closed) {
  // The view only points into the caller's vectors, which must stay unchanged during the call.
  // Each entry of `sizes` takes that many consecutive entries of `corners`.
  const VossicPolygonMeshView cage{positions.data(), positions.size(), sizes.data(), sizes.size(), corners.data(),
                                   corners.size()};
  VossicTriangulateParameters parameters;
  // Defaults go in first so that fields not assigned below hold a defined value; calling this
  // later would overwrite the three settings.
  vossic_triangulate_parameters_default(&parameters);
  parameters.maximum_area = maximum_area;
  parameters.minimum_angle = minimum_angle;
  parameters.closed = closed ? 1 : 0;
  VossicTriangulation* triangulation = nullptr;
  const double start = processor_seconds();
  const VossicStatus status = vossic_triangulate(&cage, nullptr, 0, &parameters, nullptr, &triangulation);
  const double seconds = processor_seconds() - start;
  if (status != 0) {
    print_row("vossic_triangulate " + label, ("status " + std::to_string(status)).c_str(), 0, 0, seconds);
    return;
  }
  // The hash reads through the view's pointers into the triangulation's data, so the destroy has
  // to stay after print_row.
  VossicTriangulationView view;
  vossic_triangulation_view(triangulation, &view);
  print_row("vossic_triangulate " + label, "ok", view.triangle_count, vossic_bench::triangulation_view_hash(view),
            seconds);
  vossic_triangulation_destroy(triangulation);
}

// Takes the points in order as one flat polygon at z = 0 and does not read input.segments. Corner
// i names position i, and `closed` is false because a single flat polygon has a free border.
void run_outline(const PlanarInput& input) {
  std::vector<VossicVector3> positions;
  std::vector<std::uint32_t> corners;
  for (const auto& p : input.points) {
    corners.push_back(static_cast<std::uint32_t>(positions.size()));
    positions.push_back({p.x, p.y, 0.0});
  }
  run_tool(input.name, positions, {static_cast<std::uint32_t>(corners.size())}, corners, 0.0,
           input.minimum_angle_degrees, false);
}

// Scattered points inside a square outline, so that refinement works among them.
PlanarInput points_in_square(std::uint32_t n) {
  PlanarInput input = vossic::bench::planar::random_points(n);
  // Taken before the corners are added: with n = 1000 they become points 1000 to 1003, and the
  // last segment runs from 1003 back to 1000. The random points lie in [0, 1), so a margin of 0.01
  // keeps them strictly inside.
  const auto first = static_cast<std::uint32_t>(input.points.size());
  for (const auto& corner : {vossic::bench::planar::Point{-0.01, -0.01}, {1.01, -0.01}, {1.01, 1.01}, {-0.01, 1.01}}) {
    input.points.push_back(corner);
  }
  for (std::uint32_t i = 0; i < 4; ++i) input.segments.push_back({first + i, first + (i + 1) % 4});
  input.name += "_in_square";
  return input;
}

// A box of six quadrilaterals, turned outwards, sharing its twelve edges.
void run_box(double maximum_area, double minimum_angle) {
  std::vector<VossicVector3> positions;
  // The bits of k choose the corner: bit 0 gives x, bit 1 gives y (0 or 0.5) and bit 2 gives z (0
  // or 2). Corner 5 is (1, 0, 2).
  for (int k = 0; k < 8; ++k) positions.push_back({double(k & 1), 0.5 * double((k >> 1) & 1), 2.0 * double(k >> 2)});
  // The faces come in the order z = 0, z = 2, y = 0, y = 0.5, x = 0, x = 1. Two faces that share
  // an edge run along it in opposite directions, such as 0 to 2 in the first and 2 to 0 in the
  // fifth; reversing one face would break that.
  const std::vector<std::uint32_t> corners{0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4, 2, 6, 7, 3, 0, 4, 6, 2, 1, 3, 7, 5};
  run_tool("box/" + std::to_string(maximum_area) + "/" + std::to_string(minimum_angle), positions,
           {4, 4, 4, 4, 4, 4}, corners, maximum_area, minimum_angle, true);
}

}  // namespace

int main(int argc, char** argv) {
  const bool large = argc > 1 && std::strcmp(argv[1], "--large") == 0;
  namespace planar = vossic::bench::planar;
  std::printf("| run | status | triangles | hash | cpu s |\n|---|---|---:|---|---:|\n");
  run_kernel(planar::disc_with_holes(std::nullopt), {}, "disc_with_holes");
  // The area is given twice because run_kernel looks only at the options. std::to_string keeps six
  // decimals, so 1e-4 is labelled 0.000100 and much smaller areas would share one label.
  for (const double area : {1e-3, 1e-4}) {
    for (const double angle : {20.0, 30.0, 33.0}) {
      run_kernel(planar::disc_with_holes(area), {area, angle},
                 "disc_refined/" + std::to_string(area) + "/" + std::to_string(angle));
    }
  }
  run_kernel(planar::disc_with_holes(std::nullopt), {std::nullopt, 33.0}, "disc_with_holes/angle 33");
  for (const std::uint32_t n : {1'000u, 10'000u}) {
    const PlanarInput scattered = points_in_square(n);
    run_kernel(scattered, {std::nullopt, 25.0}, scattered.name + "/angle 25");
    run_kernel(scattered, {1e-4, 20.0}, scattered.name + "/1e-4/20");
  }
  std::vector<std::uint32_t> circles{5'000u, 10'000u, 20'000u};
  if (large) circles.push_back(100'000u);
  // Each circle goes through the kernel and the C interface. The two hashes cover different data,
  // so compare a row only with the same row of another run.
  for (const std::uint32_t n : circles) {
    const PlanarInput circle = planar::circle_outline(n);
    run_kernel(circle, {std::nullopt, 20.0}, circle.name);
    run_outline(circle);
  }
  // These two rows are missing where the coastline cannot be read, so compare outputs from
  // machines that agree on this.
  if (const auto coastline = planar::coastline_outline()) {
    run_kernel(*coastline, {std::nullopt, 20.0}, coastline->name);
    run_outline(*coastline);
  }
  for (const double area : {0.0, 0.01, 0.001}) {
    for (const double angle : {20.0, 30.0}) run_box(area, angle);
  }
  // A refused run shows only in its row; the exit code stays 0.
  return 0;
}
