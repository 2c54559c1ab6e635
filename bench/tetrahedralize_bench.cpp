// Tetrahedralization of closed cages through the public C interface, with
// our own quality evaluator: time, tetrahedron count, smallest dihedral
// angle and the radius-edge ratio distribution. Peers (TetGen, gmsh) are not
// run by this harness yet.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include "vossic.h"

namespace {

struct Cage {
  std::vector<VossicVector3> points;
  std::vector<std::array<std::uint32_t, 3>> triangles;
};

VossicVector3 v3(double x, double y, double z) { return VossicVector3{x, y, z}; }

// The unit cube with an n × n grid of squares per face, outward.
Cage grid_cube(int n) {
  Cage cage;
  std::map<std::array<int, 3>, std::uint32_t> numbers;
  auto point = [&](std::array<int, 3> g) {
    auto [it, fresh] = numbers.try_emplace(g, static_cast<std::uint32_t>(cage.points.size()));
    if (fresh) cage.points.push_back(v3(double(g[0]) / n, double(g[1]) / n, double(g[2]) / n));
    return it->second;
  };
  for (int axis = 0; axis < 3; ++axis) {
    for (const int side : {0, n}) {
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          std::array<std::uint32_t, 4> q{};
          const int di[4] = {0, 1, 1, 0}, dj[4] = {0, 0, 1, 1};
          for (int c = 0; c < 4; ++c) {
            std::array<int, 3> g{};
            g[axis] = side;
            g[(axis + 1) % 3] = i + di[c];
            g[(axis + 2) % 3] = j + dj[c];
            q[c] = point(g);
          }
          if (side == n) {
            cage.triangles.push_back({q[0], q[1], q[2]});
            cage.triangles.push_back({q[0], q[2], q[3]});
          } else {
            cage.triangles.push_back({q[0], q[2], q[1]});
            cage.triangles.push_back({q[0], q[3], q[2]});
          }
        }
      }
    }
  }
  return cage;
}

// The octahedron split `levels` times onto the unit sphere.
Cage sphere(int levels) {
  Cage cage;
  cage.points = {v3(1, 0, 0), v3(-1, 0, 0), v3(0, 1, 0), v3(0, -1, 0), v3(0, 0, 1), v3(0, 0, -1)};
  cage.triangles = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
  for (int level = 0; level < levels; ++level) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
    auto middle = [&](std::uint32_t a, std::uint32_t b) {
      auto [it, fresh] = middles.try_emplace(std::minmax(a, b), static_cast<std::uint32_t>(cage.points.size()));
      if (fresh) {
        const VossicVector3 p = cage.points[a], q = cage.points[b];
        const double x = (p.x + q.x) / 2, y = (p.y + q.y) / 2, z = (p.z + q.z) / 2;
        const double l = std::sqrt(x * x + y * y + z * z);
        cage.points.push_back(v3(x / l, y / l, z / l));
      }
      return it->second;
    };
    std::vector<std::array<std::uint32_t, 3>> finer;
    for (const auto& [a, b, c] : cage.triangles) {
      const std::uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
      finer.insert(finer.end(), {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}});
    }
    cage.triangles = std::move(finer);
  }
  return cage;
}

// A non-convex cage: the cube with one octant (x, y > 1/2) removed, as the
// L-shaped prism over the xy profile, its faces split into n steps.
Cage l_prism(int n) {
  Cage cube = grid_cube(2 * n);
  Cage cage;
  std::map<std::uint32_t, std::uint32_t> kept;
  auto inside_notch = [](const VossicVector3& p) { return p.x > 0.5 && p.y > 0.5; };
  // Faces of the cube that stay, then the two notch walls.
  for (const auto& t : cube.triangles) {
    const VossicVector3 c = v3((cube.points[t[0]].x + cube.points[t[1]].x + cube.points[t[2]].x) / 3,
                               (cube.points[t[0]].y + cube.points[t[1]].y + cube.points[t[2]].y) / 3, 0);
    if (inside_notch(c)) continue;
    std::array<std::uint32_t, 3> r{};
    for (int k = 0; k < 3; ++k) {
      auto [it, fresh] = kept.try_emplace(t[k], static_cast<std::uint32_t>(cage.points.size()));
      if (fresh) cage.points.push_back(cube.points[t[k]]);
      r[k] = it->second;
    }
    cage.triangles.push_back(r);
  }
  std::map<std::array<int, 3>, std::uint32_t> grid;
  const int m = 2 * n;
  for (const auto& [old, now] : kept) {
    const VossicVector3 p = cube.points[old];
    grid[{int(std::lround(p.x * m)), int(std::lround(p.y * m)), int(std::lround(p.z * m))}] = now;
  }
  auto at = [&](int i, int j, int k) {
    auto [it, fresh] = grid.try_emplace({i, j, k}, static_cast<std::uint32_t>(cage.points.size()));
    if (fresh) cage.points.push_back(v3(double(i) / m, double(j) / m, double(k) / m));
    return it->second;
  };
  for (int s = 0; s < n; ++s) {
    for (int k = 0; k < m; ++k) {
      // Wall x = 1/2 for y in [1/2, 1], facing +x; wall y = 1/2 for x in [1/2, 1], facing +y.
      const int i = n + s;
      cage.triangles.push_back({at(n, i, k), at(n, i + 1, k), at(n, i + 1, k + 1)});
      cage.triangles.push_back({at(n, i, k), at(n, i + 1, k + 1), at(n, i, k + 1)});
      cage.triangles.push_back({at(i, n, k), at(i, n, k + 1), at(i + 1, n, k + 1)});
      cage.triangles.push_back({at(i, n, k), at(i + 1, n, k + 1), at(i + 1, n, k)});
    }
  }
  return cage;
}

struct Quality {
  double smallest_dihedral_degrees = 180.0;
  double median_radius_edge = 0.0;
  double worst_radius_edge = 0.0;
};

double angle_between_faces(const std::array<VossicVector3, 4>& p, int a, int b) {
  // The dihedral angle at the edge opposite corners a and b.
  auto sub = [](VossicVector3 x, VossicVector3 y) { return v3(x.x - y.x, x.y - y.y, x.z - y.z); };
  auto cross = [](VossicVector3 x, VossicVector3 y) {
    return v3(x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x);
  };
  auto dot = [](VossicVector3 x, VossicVector3 y) { return x.x * y.x + x.y * y.y + x.z * y.z; };
  int e[2], k = 0;
  for (int i = 0; i < 4; ++i) {
    if (i != a && i != b) e[k++] = i;
  }
  const VossicVector3 axis = sub(p[e[1]], p[e[0]]);
  const VossicVector3 na = cross(axis, sub(p[a], p[e[0]]));
  const VossicVector3 nb = cross(axis, sub(p[b], p[e[0]]));
  const double c = dot(na, nb) / std::sqrt(dot(na, na) * dot(nb, nb));
  return std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

Quality evaluate(const VossicTetrahedralizationView& view) {
  Quality q;
  std::vector<double> ratios;
  for (std::size_t t = 0; t < view.tetrahedron_count; ++t) {
    std::array<VossicVector3, 4> p{};
    for (int k = 0; k < 4; ++k) p[k] = view.positions[view.tetrahedrons[4 * t + k]];
    for (int a = 0; a < 4; ++a) {
      for (int b = a + 1; b < 4; ++b) q.smallest_dihedral_degrees = std::min(q.smallest_dihedral_degrees, angle_between_faces(p, a, b));
    }
    // Circumradius over the shortest edge.
    const double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y, az = p[1].z - p[0].z;
    const double bx = p[2].x - p[0].x, by = p[2].y - p[0].y, bz = p[2].z - p[0].z;
    const double cx = p[3].x - p[0].x, cy = p[3].y - p[0].y, cz = p[3].z - p[0].z;
    const double a2 = ax * ax + ay * ay + az * az, b2 = bx * bx + by * by + bz * bz, c2 = cx * cx + cy * cy + cz * cz;
    const double det = 2 * (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx));
    const double ox = (a2 * (by * cz - bz * cy) - b2 * (ay * cz - az * cy) + c2 * (ay * bz - az * by)) / det;
    const double oy = -(a2 * (bx * cz - bz * cx) - b2 * (ax * cz - az * cx) + c2 * (ax * bz - az * bx)) / det;
    const double oz = (a2 * (bx * cy - by * cx) - b2 * (ax * cy - ay * cx) + c2 * (ax * by - ay * bx)) / det;
    double shortest = INFINITY;
    for (int i = 0; i < 4; ++i) {
      for (int j = i + 1; j < 4; ++j) {
        const double dx = p[i].x - p[j].x, dy = p[i].y - p[j].y, dz = p[i].z - p[j].z;
        shortest = std::min(shortest, std::sqrt(dx * dx + dy * dy + dz * dz));
      }
    }
    ratios.push_back(std::sqrt(ox * ox + oy * oy + oz * oz) / shortest);
  }
  if (!ratios.empty()) {
    std::sort(ratios.begin(), ratios.end());
    q.median_radius_edge = ratios[ratios.size() / 2];
    q.worst_radius_edge = ratios.back();
  }
  return q;
}

void run(benchmark::State& state, const Cage& cage, double h) {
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
  const Quality q = evaluate(out);
  state.counters["tetrahedra"] = double(out.tetrahedron_count);
  state.counters["min_dihedral_deg"] = q.smallest_dihedral_degrees;
  state.counters["median_radius_edge"] = q.median_radius_edge;
  state.counters["worst_radius_edge"] = q.worst_radius_edge;
  vossic_tetrahedralization_destroy(result);
}

// The cage's edges are made about as long as h, since h acts inside the
// volume only through the grading from the cage.
void BM_Cube(benchmark::State& state) {
  const int n = int(state.range(0));
  run(state, grid_cube(n), 1.0 / n);
}
void BM_Sphere(benchmark::State& state) {
  const int levels = int(state.range(0));
  run(state, sphere(levels), 2.0 * std::numbers::pi / (4.0 * (1 << levels)));
}
void BM_LPrism(benchmark::State& state) {
  const int n = int(state.range(0));
  run(state, l_prism(n), 0.5 / n);
}

}  // namespace

BENCHMARK(BM_Cube)->Arg(14)->Arg(30)->Arg(64)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Sphere)->Arg(4)->Arg(5)->Arg(6)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_LPrism)->Arg(7)->Arg(16)->Arg(34)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
