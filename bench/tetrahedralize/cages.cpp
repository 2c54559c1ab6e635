// The benchmark's cages: a gridded cube, subdivided spheres and an L-shaped
// prism, on grids the caller picks.

#include "tetrahedralize/cages.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace vossic_bench {

namespace {
VossicVector3 v3(double x, double y, double z) { return VossicVector3{x, y, z}; }

}  // namespace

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

// Points on rings about the tube's centre line; ring i sits at angle
// 2πi/around about y, point j of a ring at angle 2πj/across about the tube.
Cage torus(int around, int across, double tube) {
  constexpr double pi = 3.14159265358979323846;
  Cage cage;
  for (int i = 0; i < around; ++i) {
    const double u = 2 * pi * i / around;
    for (int j = 0; j < across; ++j) {
      const double w = 2 * pi * j / across, r = 1 + tube * std::cos(w);
      cage.points.push_back(v3(r * std::cos(u), tube * std::sin(w), r * std::sin(u)));
    }
  }
  auto at = [&](int i, int j) { return static_cast<std::uint32_t>((i % around) * across + j % across); };
  for (int i = 0; i < around; ++i) {
    for (int j = 0; j < across; ++j) {
      // Outward: a step in j (about the tube) crossed with a step in i
      // (about the axis) points away from the tube's centre line.
      cage.triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
      cage.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
  }
  return cage;
}

}  // namespace vossic_bench

namespace vossic_bench {

// Points on a face are numbered by their barycentric grid steps scaled to
// the whole icosahedron's corners, so a point on a shared edge is made once.
Cage icosphere(int n) {
  const double g = (1 + std::sqrt(5.0)) / 2;
  const std::array<VossicVector3, 12> corner{v3(-1, g, 0), v3(1, g, 0),  v3(-1, -g, 0), v3(1, -g, 0), v3(0, -1, g), v3(0, 1, g),
                                             v3(0, -1, -g), v3(0, 1, -g), v3(g, 0, -1),  v3(g, 0, 1),   v3(-g, 0, -1), v3(-g, 0, 1)};
  const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                            {11, 10, 2}, {10, 7, 6}, {7, 1, 8},   {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                            {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  Cage cage;
  // A point is keyed by its weights on the corners (exact integers).
  std::map<std::array<int, 12>, std::uint32_t> numbers;
  auto point = [&](const int f, int i, int j) {
    std::array<int, 12> key{};
    key[faces[f][0]] += n - i - j;
    key[faces[f][1]] += i;
    key[faces[f][2]] += j;
    auto [it, fresh] = numbers.try_emplace(key, static_cast<std::uint32_t>(cage.points.size()));
    if (fresh) {
      double x = 0, y = 0, z = 0;
      for (int c = 0; c < 12; ++c) x += key[c] * corner[c].x, y += key[c] * corner[c].y, z += key[c] * corner[c].z;
      const double l = std::sqrt(x * x + y * y + z * z);
      cage.points.push_back(v3(x / l, y / l, z / l));
    }
    return it->second;
  };
  for (int f = 0; f < 20; ++f) {
    for (int i = 0; i < n; ++i) {
      for (int j = 0; i + j < n; ++j) {
        cage.triangles.push_back({point(f, i, j), point(f, i + 1, j), point(f, i, j + 1)});
        if (i + j + 1 < n) cage.triangles.push_back({point(f, i + 1, j), point(f, i + 1, j + 1), point(f, i, j + 1)});
      }
    }
  }
  return cage;
}

}  // namespace vossic_bench

namespace vossic_bench {

// Points are numbered in the order the faces first use them: axis by axis,
// the lower side first, each square's two triangles in turn.
Cage blade(double length, double width, double thickness, std::array<int, 3> steps, double radius, double twist) {
  const std::array<double, 3> lower{0, -width / 2, -thickness / 2};
  const std::array<double, 3> upper{length, width / 2, thickness / 2};
  Cage cage;
  std::map<std::array<int, 3>, std::uint32_t> numbers;
  auto point = [&](const std::array<int, 3>& g) {
    auto [it, fresh] = numbers.try_emplace(g, static_cast<std::uint32_t>(cage.points.size()));
    if (fresh) {
      std::array<double, 3> p{};
      for (int axis = 0; axis < 3; ++axis) p[axis] = lower[axis] + (upper[axis] - lower[axis]) * g[axis] / steps[axis];
      const double turn = twist * p[0];
      const double y = p[1] * std::cos(turn) - p[2] * std::sin(turn);
      const double z = p[1] * std::sin(turn) + p[2] * std::cos(turn);
      const double bend = p[0] / radius;
      cage.points.push_back(v3((radius + z) * std::sin(bend), y, (radius + z) * std::cos(bend)));
    }
    return it->second;
  };
  for (int axis = 0; axis < 3; ++axis) {
    const int a = axis == 0 ? 1 : 0;
    const int b = axis == 2 ? 1 : 2;
    // The triangles below turn about +a × +b; flipped where that points inward.
    const bool cyclic = (a == 0 && b == 1) || (a == 1 && b == 2);
    for (const int side : {0, 1}) {
      const bool flip = cyclic != (side == 1);
      for (int u = 0; u < steps[a]; ++u) {
        for (int v = 0; v < steps[b]; ++v) {
          std::array<std::array<int, 3>, 4> q{};
          const int du[4] = {0, 1, 1, 0}, dv[4] = {0, 0, 1, 1};
          for (int c = 0; c < 4; ++c) {
            q[c][axis] = side * steps[axis];
            q[c][a] = u + du[c];
            q[c][b] = v + dv[c];
          }
          for (const auto& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
            const std::uint32_t p0 = point(q[t[0]]);
            const std::uint32_t p1 = point(q[flip ? t[2] : t[1]]);
            const std::uint32_t p2 = point(q[flip ? t[1] : t[2]]);
            cage.triangles.push_back({p0, p1, p2});
          }
        }
      }
    }
  }
  return cage;
}

}  // namespace vossic_bench
