// The automatic cage of real surfaces, through the C interface as a host
// calls it: vossic_autocage at its defaults, then vossic_tetrahedralize at the
// cage's mean edge length. One line per surface: input triangles, cage faces,
// caging time, the cage triangles' smallest angles (the smallest, and how
// many fall below 5°, 10°, 20° and 30°), the smallest angle inside the cage
// between two triangles at an edge (no filling can have a smaller dihedral
// angle than this), and the tetrahedra's smallest dihedral angle and largest
// radius-edge ratio. A surface that fails to load,
// cage or mesh is counted as a failure, and the exit status is their number.
//
//   vossic_bench_cage_quality [NAME ...]   (default: every real surface)

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "tetrahedralize/quality.hpp"
#include "tetrahedralize/real_surfaces.hpp"
#include "vossic.h"

namespace {

using vossic_bench::Cage;

double angle_at(const VossicVector3& at, const VossicVector3& p, const VossicVector3& q) {
  const double ux = p.x - at.x, uy = p.y - at.y, uz = p.z - at.z;
  const double vx = q.x - at.x, vy = q.y - at.y, vz = q.z - at.z;
  const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), ux * vx + uy * vy + uz * vz) * 180.0 / std::numbers::pi;
}

struct CageShape {
  double smallest = 180.0;
  std::array<std::size_t, 4> below{};  // 5°, 10°, 20°, 30°
  double mean_edge = 0.0;
  // The smallest angle inside the cage between two triangles at an edge: a
  // bound on the smallest dihedral angle of any tetrahedra that fill it,
  // since the tetrahedra at that edge share this angle among them.
  double smallest_inner_dihedral = 360.0;
};

VossicVector3 minus(const VossicVector3& p, const VossicVector3& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
double dot3(const VossicVector3& u, const VossicVector3& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }
VossicVector3 cross3(const VossicVector3& u, const VossicVector3& v) {
  return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

// The angle inside the closed, outward-oriented cage at each edge shared by
// two triangles, in degrees (above 180 at a reflex edge); the smallest one.
double smallest_inner_dihedral(const VossicTriangleMeshView& cage) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::size_t>> edges;
  for (std::size_t t = 0; t < cage.triangle_count; ++t) {
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = cage.triangles[3 * t + k], b = cage.triangles[3 * t + (k + 1) % 3];
      edges[{std::min(a, b), std::max(a, b)}].push_back(t);
    }
  }
  double smallest = 360.0;
  for (const auto& [edge, triangles] : edges) {
    if (triangles.size() != 2) continue;
    const VossicVector3& a = cage.positions[edge.first];
    const VossicVector3 axis = minus(cage.positions[edge.second], a);
    const double axis2 = dot3(axis, axis);
    VossicVector3 towards[2], normal[2];
    for (int k = 0; k < 2; ++k) {
      const std::uint32_t* c = cage.triangles + 3 * triangles[k];
      const std::uint32_t far = c[0] != edge.first && c[0] != edge.second ? c[0] : (c[1] != edge.first && c[1] != edge.second ? c[1] : c[2]);
      const VossicVector3 v = minus(cage.positions[far], a);
      const double along = dot3(v, axis) / axis2;
      towards[k] = {v.x - along * axis.x, v.y - along * axis.y, v.z - along * axis.z};
      normal[k] = cross3(minus(cage.positions[c[1]], cage.positions[c[0]]), minus(cage.positions[c[2]], cage.positions[c[0]]));
    }
    const double c = dot3(towards[0], towards[1]) / std::sqrt(dot3(towards[0], towards[0]) * dot3(towards[1], towards[1]));
    double angle = std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / std::numbers::pi;
    if (dot3(towards[1], normal[0]) > 0.0) angle = 360.0 - angle;
    smallest = std::min(smallest, angle);
  }
  return smallest;
}

CageShape shape_of(const VossicTriangleMeshView& cage) {
  static constexpr double kLimits[4] = {5.0, 10.0, 20.0, 30.0};
  CageShape shape;
  double edges = 0.0;
  for (std::size_t t = 0; t < cage.triangle_count; ++t) {
    const VossicVector3& a = cage.positions[cage.triangles[3 * t]];
    const VossicVector3& b = cage.positions[cage.triangles[3 * t + 1]];
    const VossicVector3& c = cage.positions[cage.triangles[3 * t + 2]];
    const double smallest = std::min({angle_at(a, b, c), angle_at(b, c, a), angle_at(c, a, b)});
    shape.smallest = std::min(shape.smallest, smallest);
    for (int k = 0; k < 4; ++k) shape.below[k] += smallest < kLimits[k];
    for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
      edges += std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    }
  }
  shape.mean_edge = cage.triangle_count == 0 ? 0.0 : edges / (3.0 * static_cast<double>(cage.triangle_count));
  shape.smallest_inner_dihedral = smallest_inner_dihedral(cage);
  return shape;
}

// Runs one surface; false when a stage failed (the line says which).
bool run(const vossic_bench::RealSurface& surface) {
  const auto loaded = vossic_bench::load(surface);
  if (!loaded) {
    std::printf("%-13s FAILED: %s\n", surface.name.c_str(), loaded.error().c_str());
    return false;
  }
  const Cage& input = *loaded;
  std::vector<std::uint32_t> sizes(input.triangles.size(), 3);
  VossicPolygonMeshView view{};
  view.positions = input.points.data();
  view.position_count = input.points.size();
  view.polygon_sizes = sizes.data();
  view.polygon_size_count = sizes.size();
  view.polygon_vertices = input.triangles.empty() ? nullptr : input.triangles.front().data();
  view.polygon_vertex_count = 3 * input.triangles.size();
  VossicAutocageParameters parameters;
  vossic_autocage_parameters_default(&parameters);
  VossicTriangleMesh* cage = nullptr;
  const auto start = std::chrono::steady_clock::now();
  const VossicStatus caged = vossic_autocage(&view, &parameters, nullptr, &cage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (caged != VOSSIC_STATUS_OK) {
    std::printf("%-13s %7zu FAILED: autocage: %s\n", surface.name.c_str(), input.triangles.size(),
                vossic_last_error_message());
    return false;
  }
  VossicTriangleMeshView cage_view;
  vossic_triangle_mesh_view(cage, &cage_view);
  const CageShape shape = shape_of(cage_view);
  std::printf("%-13s %7zu %5zu %7.2f %6.2f %3zu %3zu %3zu %3zu %6.2f", surface.name.c_str(), input.triangles.size(),
              cage_view.triangle_count, seconds, shape.smallest, shape.below[0], shape.below[1], shape.below[2],
              shape.below[3], shape.smallest_inner_dihedral);
  VossicTetrahedralizeParameters tetrahedralize{};
  tetrahedralize.maximum_edge_length = shape.mean_edge;
  vossic_anisotropy_default(&tetrahedralize.first_anisotropy);
  vossic_anisotropy_default(&tetrahedralize.second_anisotropy);
  VossicTetrahedralization* body = nullptr;
  const VossicStatus meshed = vossic_tetrahedralize(&cage_view, &tetrahedralize, nullptr, &body);
  bool ok = meshed == VOSSIC_STATUS_OK;
  if (ok) {
    VossicTetrahedralizationView tetrahedra;
    vossic_tetrahedralization_view(body, &tetrahedra);
    const vossic_bench::Quality quality =
        vossic_bench::evaluate({tetrahedra.positions, tetrahedra.position_count},
                               {tetrahedra.tetrahedrons, 4 * tetrahedra.tetrahedron_count});
    std::printf(" %6zu %6.2f %7.2f\n", quality.tetrahedra, quality.smallest_dihedral_degrees, quality.worst_radius_edge);
  } else {
    std::printf(" FAILED: tetrahedralize: %s\n", vossic_last_error_message());
  }
  vossic_tetrahedralization_destroy(body);
  vossic_triangle_mesh_destroy(cage);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%-13s %7s %5s %7s %6s %3s %3s %3s %3s %6s %6s %6s %7s\n", "surface", "input", "cage", "s", "angle", "<5",
              "<10", "<20", "<30", "cdihed", "tets", "dihed", "r/e");
  int failures = 0;
  for (const vossic_bench::RealSurface& surface : vossic_bench::real_surfaces()) {
    if (argc > 1 && std::find(argv + 1, argv + argc, surface.name) == argv + argc) continue;
    failures += run(surface) ? 0 : 1;
  }
  return failures;
}
