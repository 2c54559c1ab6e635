// CGAL as the peer of the planar kernel: the same inputs through its
// Constrained_Delaunay_triangulation_2 (exact-predicates kernel) and
// refine_Delaunay_mesh_2. Only called and timed here.
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <list>
#include <map>
#include <utility>
#include <vector>

#include "planar_kernel_bench.hpp"

namespace vossic::bench::planar {
namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Delaunay_mesh_vertex_base_2<Kernel>;
using FaceBase = CGAL::Delaunay_mesh_face_base_2<Kernel>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Triangulation = CGAL::Constrained_Delaunay_triangulation_2<Kernel, DataStructure>;
using Criteria = CGAL::Delaunay_mesh_size_criteria_2<Triangulation>;
using CgalPoint = Kernel::Point_2;

constexpr double kPi = 3.14159265358979323846;

// With segments the points and constraints go in through one call; without them the result is a
// plain Delaunay triangulation.
void insert(Triangulation& cdt, const PlanarInput& input) {
  std::vector<CgalPoint> points;
  points.reserve(input.points.size());
  for (const Point& p : input.points) points.emplace_back(p.x, p.y);
  if (input.segments.empty()) {
    cdt.insert(points.begin(), points.end());
    return;
  }
  // Each segment names its two ends by position in input.points, so points has to keep the input's
  // order.
  std::vector<std::pair<std::size_t, std::size_t>> indices;
  for (const auto& s : input.segments) indices.emplace_back(s[0], s[1]);
  cdt.insert_constraints(points.begin(), points.end(), indices.begin(), indices.end());
}

// The faces inside the domain: reached from the infinite face across an odd
// number of constrained edges (outside the disc 0, inside 1, in a hole 2).
std::size_t faces_in_domain(const Triangulation& cdt) {
  // Holds the depth of each face reached so far and doubles as the visited mark. The outer loop
  // takes one region at a time, the inner loop floods it up to its constrained edges.
  std::map<Triangulation::Face_handle, int> level;
  std::list<std::pair<Triangulation::Face_handle, int>> border{{cdt.infinite_face(), 0}};
  std::size_t inside = 0;
  while (!border.empty()) {
    // Copied rather than bound by reference, because pop_front destroys the element.
    auto [start, depth] = border.front();
    border.pop_front();
    // A region is queued once for each constrained edge it was seen across, so later entries find
    // it already flooded.
    if (level.count(start)) continue;
    std::list<Triangulation::Face_handle> queue{start};
    level[start] = depth;
    while (!queue.empty()) {
      const auto face = queue.front();
      queue.pop_front();
      if (!cdt.is_infinite(face) && depth % 2 == 1) ++inside;
      for (int i = 0; i < 3; ++i) {
        const auto next = face->neighbor(i);
        if (level.count(next)) continue;
        if (cdt.is_constrained({face, i})) {
          border.emplace_back(next, depth + 1);
        } else {
          // Marked when queued, not when taken out; otherwise a face with two neighbours in the
          // region could be queued and counted twice.
          level[next] = depth;
          queue.push_back(next);
        }
      }
    }
  }
  return inside;
}

void BM_Cgal(benchmark::State& state, const PlanarInput& input) {
  std::size_t triangles = 0;
  for (auto _ : state) {
    // Built afresh in each iteration, so the time covers insertion, any refinement, the counting
    // and the destruction.
    Triangulation cdt;
    insert(cdt, input);
    if (input.maximum_area || input.outline) {
      // The size bound limits edge length: the edge of the equilateral
      // triangle whose area is the area limit (0: no bound, for an outline).
      const double edge = input.maximum_area ? std::sqrt(4.0 * *input.maximum_area / std::sqrt(3.0)) : 0.0;
      // The criteria take the angle bound as a squared sine: 20 degrees gives 0.342 squared, about
      // 0.117.
      const double sine = std::sin(input.minimum_angle_degrees * kPi / 180.0);
      std::vector<CgalPoint> seeds;
      for (const Point& h : input.holes) seeds.emplace_back(h.x, h.y);
      // The final false marks the seeded regions as outside the domain, so holes stay unrefined.
      CGAL::refine_Delaunay_mesh_2(cdt, seeds.begin(), seeds.end(), Criteria(sine * sine, edge), false);
      // The count below adds up, so without this reset it would grow with each iteration.
      triangles = 0;
      // Faces in holes or outside the outline stay in the triangulation, so only those flagged as
      // in the domain count.
      for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) triangles += f->is_in_domain();
    } else if (input.segments.empty()) {
      triangles = cdt.number_of_faces();
    } else {
      // Insertion alone does not set the domain flags, hence the flood by depth.
      triangles = faces_in_domain(cdt);
    }
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}

}  // namespace

void register_cgal(const PlanarInput& input) {
  auto* b = benchmark::RegisterBenchmark(("cgal/" + input.name).c_str(), BM_Cgal, input)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
  // Large inputs run once instead of repeating until the library's minimum time: 20,000 points
  // suffice with an outline, 100,000 are needed without.
  if (input.points.size() >= 100'000 || (input.outline && input.points.size() >= 20'000)) b->Iterations(1);
}

}  // namespace vossic::bench::planar
