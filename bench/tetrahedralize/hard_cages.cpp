#include "tetrahedralize/hard_cages.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <random>
#include <sstream>
#include <vector>

namespace vossic_bench {
namespace {

using Triangle = std::array<std::uint32_t, 3>;

std::uint32_t add(Cage& cage, double x, double y, double z) {
  cage.points.push_back(VossicVector3{x, y, z});
  return static_cast<std::uint32_t>(cage.points.size() - 1);
}

// The quad a, b, c, d (counter-clockwise seen from outside) as two triangles.
void quad(Cage& cage, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  cage.triangles.push_back({a, b, c});
  cage.triangles.push_back({a, c, d});
}

// The box [lower, upper]³ as 8 points and 6 quads, outward or inward.
void box(Cage& cage, double lower, double upper, bool outward) {
  const auto first = static_cast<std::uint32_t>(cage.points.size());
  for (int k = 0; k < 8; ++k) add(cage, k & 1 ? upper : lower, k & 2 ? upper : lower, k & 4 ? upper : lower);
  static constexpr std::uint32_t kQuads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : kQuads) {
    if (outward) {
      quad(cage, first + q[0], first + q[1], first + q[2], first + q[3]);
    } else {
      quad(cage, first + q[0], first + q[3], first + q[2], first + q[1]);
    }
  }
}

// Orders the triangle a, b, c so that its normal points along `outward`.
void oriented(Cage& cage, std::uint32_t a, std::uint32_t b, std::uint32_t c, const std::array<double, 3>& outward) {
  const VossicVector3 &p = cage.points[a], &q = cage.points[b], &r = cage.points[c];
  const double u[3] = {q.x - p.x, q.y - p.y, q.z - p.z}, v[3] = {r.x - p.x, r.y - p.y, r.z - p.z};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  if (n[0] * outward[0] + n[1] * outward[1] + n[2] * outward[2] >= 0) {
    cage.triangles.push_back({a, b, c});
  } else {
    cage.triangles.push_back({a, c, b});
  }
}

// Triangulates the convex region between two parallel point rows (each in
// order along the same direction) by zipping them, normals along `outward`.
void zip(Cage& cage, const std::vector<std::uint32_t>& row, const std::vector<std::uint32_t>& other,
         const std::array<double, 3>& outward, const std::array<double, 3>& along) {
  const auto position = [&](std::uint32_t i) {
    const VossicVector3& p = cage.points[i];
    return p.x * along[0] + p.y * along[1] + p.z * along[2];
  };
  std::size_t i = 0, j = 0;
  while (i + 1 < row.size() || j + 1 < other.size()) {
    const bool step_row = j + 1 == other.size() || (i + 1 < row.size() && position(row[i + 1]) <= position(other[j + 1]));
    if (step_row) {
      oriented(cage, row[i], row[i + 1], other[j], outward);
      ++i;
    } else {
      oriented(cage, row[i], other[j + 1], other[j], outward);
      ++j;
    }
  }
}

using PointNumbers = std::map<std::array<double, 3>, std::uint32_t>;

// The number of the point x, y, z, added on first use, so that faces built
// apart share their corners (−0 is taken as 0).
std::uint32_t shared_point(Cage& cage, PointNumbers& numbers, double x, double y, double z) {
  const auto [it, fresh] = numbers.try_emplace({x + 0.0, y + 0.0, z + 0.0}, static_cast<std::uint32_t>(cage.points.size()));
  if (fresh) add(cage, x + 0.0, y + 0.0, z + 0.0);
  return it->second;
}

// Triangulates a planar face with one round hole as a CSG library fans it:
// `sides` are the face's four boundary rows in turn around it (each ending
// where the next starts), `hole` the hole's points in the same turn, a
// multiple of 4 of them, starting at the one that faces side 0. Each side is
// fanned to the hole point it faces and each corner to the quarter of the
// hole between two such points: near the tangents the fans' triangles are
// narrower than a degree.
void fan_around_hole(Cage& cage, const std::array<std::vector<std::uint32_t>, 4>& sides,
                     const std::vector<std::uint32_t>& hole, const std::array<double, 3>& outward) {
  const std::size_t m = hole.size(), quarter = m / 4;
  for (std::size_t s = 0; s < 4; ++s) {
    const std::vector<std::uint32_t>& side = sides[s];
    for (std::size_t j = 0; j + 1 < side.size(); ++j) oriented(cage, side[j], side[j + 1], hole[s * quarter], outward);
    for (std::size_t k = s * quarter; k < (s + 1) * quarter; ++k) oriented(cage, hole[k], hole[(k + 1) % m], side.back(), outward);
  }
}

// The wall between a row of points and its copy moved along the row's axis
// (a closed loop, or an open arc): a quad per segment, facing away from
// `centre` (on the axis, in the first row's plane), or towards it where the
// wall bounds a hole or a hollow.
void wall(Cage& cage, const std::vector<std::uint32_t>& row, const std::vector<std::uint32_t>& copy, bool closed,
          const VossicVector3& centre, bool hollow) {
  const std::size_t m = row.size(), segments = closed ? m : m - 1;
  const double sign = hollow ? -1.0 : 1.0;
  for (std::size_t k = 0; k < segments; ++k) {
    const std::size_t next = (k + 1) % m;
    const VossicVector3 &p = cage.points[row[k]], &q = cage.points[row[next]];
    const std::array<double, 3> outward{sign * ((p.x + q.x) / 2 - centre.x), sign * ((p.y + q.y) / 2 - centre.y),
                                        sign * ((p.z + q.z) / 2 - centre.z)};
    oriented(cage, row[k], row[next], copy[next], outward);
    oriented(cage, row[k], copy[next], copy[k], outward);
  }
}

std::vector<std::string> parts(const std::string& name) {
  std::vector<std::string> result;
  std::stringstream in(name);
  for (std::string part; std::getline(in, part, '/');) result.push_back(part);
  return result;
}

}  // namespace

Cage pipe(int segments, double outer, double wall, double length, int rings) {
  Cage cage;
  const auto n = static_cast<std::uint32_t>(segments);
  // ring r, wall w (0 outer, 1 inner), segment k
  const auto at = [&](int r, int w, std::uint32_t k) { return static_cast<std::uint32_t>((2 * r + w) * n + k % n); };
  for (int r = 0; r < rings; ++r) {
    for (int w = 0; w < 2; ++w) {
      const double radius = w == 0 ? outer : outer - wall;
      for (std::uint32_t k = 0; k < n; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / n;
        add(cage, radius * std::cos(angle), radius * std::sin(angle), length * r / (rings - 1));
      }
    }
  }
  for (std::uint32_t k = 0; k < n; ++k) {
    for (int r = 0; r + 1 < rings; ++r) {
      quad(cage, at(r, 0, k), at(r, 0, k + 1), at(r + 1, 0, k + 1), at(r + 1, 0, k));
      quad(cage, at(r, 1, k), at(r + 1, 1, k), at(r + 1, 1, k + 1), at(r, 1, k + 1));
    }
    quad(cage, at(0, 0, k), at(0, 1, k), at(0, 1, k + 1), at(0, 0, k + 1));
    const int top = rings - 1;
    quad(cage, at(top, 0, k), at(top, 0, k + 1), at(top, 1, k + 1), at(top, 1, k));
  }
  return cage;
}

Cage thin_box(double side, double wall) {
  Cage cage;
  box(cage, 0.0, side, true);
  box(cage, wall, side - wall, false);
  return cage;
}

Cage thin_tee(double wall) {
  const double w = wall;
  const std::array<std::vector<double>, 3> lines{{{0, w, 1, 1 + w, 2 - w, 2, 3 - w, 3}, {0, w, 1 - w, 1},
                                                  {-2, -2 + w, 0, w, 1 - w, 1}}};
  const auto in_box = [](const std::array<double, 3>& p, std::array<double, 3> lower, std::array<double, 3> upper) {
    return lower[0] < p[0] && p[0] < upper[0] && lower[1] < p[1] && p[1] < upper[1] && lower[2] < p[2] && p[2] < upper[2];
  };
  // Whether the cell (i, j, k) is wall; cells beyond the grid are not.
  const auto solid = [&](std::array<int, 3> c) {
    std::array<double, 3> centre{};
    for (int a = 0; a < 3; ++a) {
      if (c[a] < 0 || c[a] + 1 >= int(lines[a].size())) return false;
      centre[a] = (lines[a][c[a]] + lines[a][c[a] + 1]) / 2;
    }
    const bool outer = in_box(centre, {0, 0, 0}, {3, 1, 1}) || in_box(centre, {1, 0, -2}, {2, 1, 0});
    const bool inner = in_box(centre, {w, w, w}, {3 - w, 1 - w, 1 - w}) || in_box(centre, {1 + w, w, -2 + w}, {2 - w, 1 - w, w});
    return outer && !inner;
  };
  Cage cage;
  std::map<std::array<int, 3>, std::uint32_t> numbers;
  const auto point = [&](std::array<int, 3> g) {
    const auto [it, fresh] = numbers.try_emplace(g, static_cast<std::uint32_t>(cage.points.size()));
    if (fresh) add(cage, lines[0][g[0]], lines[1][g[1]], lines[2][g[2]]);
    return it->second;
  };
  // Each face between a wall cell and a cell that is not, outward from the wall.
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    for (int i = -1; i + 1 < int(lines[a].size()); ++i) {
      for (int j = 0; j + 1 < int(lines[b].size()); ++j) {
        for (int k = 0; k + 1 < int(lines[c].size()); ++k) {
          std::array<int, 3> below{}, above{};
          below[a] = i, below[b] = j, below[c] = k;
          above = below;
          above[a] = i + 1;
          const bool s0 = solid(below), s1 = solid(above);
          if (s0 == s1) continue;
          std::array<std::uint32_t, 4> q{};
          const int dj[4] = {0, 1, 1, 0}, dk[4] = {0, 0, 1, 1};
          for (int n = 0; n < 4; ++n) {
            std::array<int, 3> g{};
            g[a] = i + 1, g[b] = j + dj[n], g[c] = k + dk[n];
            q[n] = point(g);
          }
          if (s0) {
            quad(cage, q[0], q[1], q[2], q[3]);  // normal along +a
          } else {
            quad(cage, q[0], q[3], q[2], q[1]);
          }
        }
      }
    }
  }
  return cage;
}

Cage pipe_tee(int segments, double wall) {
  // Run along x from -50 to 50 and branch along z from 0 to 50, outer radius
  // 15, flanges of radius 22 and thickness 3 at the three ends. Both tubes
  // share one polygon of `segments` sides (a multiple of 4), so the union's
  // seams lie in the planes x = ±z and their points are exact polygon corners.
  const int n = segments;
  constexpr double kEnd = 50, kFlangeFrom = 47, kOuter = 15, kFlange = 22;
  const double inner = kOuter - wall;
  std::vector<double> c(n), s(n);
  for (int k = 0; k <= n / 4; ++k) {
    const double angle = 2.0 * std::numbers::pi * k / n;
    const double ck = k == n / 4 ? 0.0 : std::cos(angle), sk = k == 0 ? 0.0 : std::sin(angle);
    const int mirrored[4] = {k, n / 2 - k, n / 2 + k, n - k};
    const double cs[4][2] = {{ck, sk}, {-ck, sk}, {-ck, -sk}, {ck, -sk}};
    for (int q = 0; q < 4; ++q) {
      if (mirrored[q] < n) c[mirrored[q]] = cs[q][0], s[mirrored[q]] = cs[q][1];
    }
  }
  Cage cage;
  PointNumbers numbers;
  const auto point = [&](double x, double y, double z) { return shared_point(cage, numbers, x, y, z); };
  // The run's point at corner e of radius `radius` and the branch's, at a
  // station along their axes.
  const auto run = [&](int e, double radius, double x) { return point(x, radius * c[e % n], radius * s[e % n]); };
  const auto branch = [&](int e, double radius, double z) { return point(radius * s[e % n], radius * c[e % n], z); };
  for (int k = 0; k < n; ++k) {
    const double mid = 2.0 * std::numbers::pi * (k + 0.5) / n;
    const std::array<double, 3> run_out{0, std::cos(mid), std::sin(mid)}, run_in{0, -std::cos(mid), -std::sin(mid)};
    const std::array<double, 3> branch_out{std::sin(mid), std::cos(mid), 0}, branch_in{-std::sin(mid), -std::cos(mid), 0};
    const bool top = k < n / 2;
    for (const double radius : {kOuter, inner}) {
      const double to = radius == kOuter ? kFlangeFrom : kEnd;
      const auto& out = radius == kOuter ? run_out : run_in;
      // The run's wall: where it is below the branch, cut at x = ±z.
      const auto stations = [&](int e, double from, double until) {
        std::vector<std::uint32_t> row{run(e, radius, from)};
        if (from < 0 && until > 0 && s[e % n] == 0) row.push_back(run(e, radius, 0));
        row.push_back(run(e, radius, until));
        return row;
      };
      if (top) {
        zip(cage, stations(k, -to, -radius * s[k]), stations(k + 1, -to, -radius * s[(k + 1) % n]), out, {1, 0, 0});
        zip(cage, stations(k, radius * s[k], to), stations(k + 1, radius * s[(k + 1) % n], to), out, {1, 0, 0});
      } else {
        zip(cage, stations(k, -to, to), stations(k + 1, -to, to), out, {1, 0, 0});
      }
      const auto& branch_side = radius == kOuter ? branch_out : branch_in;
      zip(cage, {branch(k, radius, std::abs(radius * s[k])), branch(k, radius, to)},
          {branch(k + 1, radius, std::abs(radius * s[(k + 1) % n])), branch(k + 1, radius, to)}, branch_side, {0, 0, 1});
    }
    // The flanges: rim, face at the end, face towards the tee's middle.
    for (const double end : {-kEnd, kEnd}) {
      const double back = end < 0 ? -kFlangeFrom : kFlangeFrom, sign = end < 0 ? -1 : 1;
      zip(cage, {run(k, kFlange, std::min(end, back)), run(k, kFlange, std::max(end, back))},
          {run(k + 1, kFlange, std::min(end, back)), run(k + 1, kFlange, std::max(end, back))}, run_out, {1, 0, 0});
      zip(cage, {run(k, inner, end), run(k, kFlange, end)}, {run(k + 1, inner, end), run(k + 1, kFlange, end)}, {sign, 0, 0}, run_out);
      zip(cage, {run(k, kOuter, back), run(k, kFlange, back)}, {run(k + 1, kOuter, back), run(k + 1, kFlange, back)}, {-sign, 0, 0}, run_out);
    }
    zip(cage, {branch(k, kFlange, kFlangeFrom), branch(k, kFlange, kEnd)}, {branch(k + 1, kFlange, kFlangeFrom), branch(k + 1, kFlange, kEnd)},
        branch_out, {0, 0, 1});
    zip(cage, {branch(k, inner, kEnd), branch(k, kFlange, kEnd)}, {branch(k + 1, inner, kEnd), branch(k + 1, kFlange, kEnd)}, {0, 0, 1}, branch_out);
    zip(cage, {branch(k, kOuter, kFlangeFrom), branch(k, kFlange, kFlangeFrom)},
        {branch(k + 1, kOuter, kFlangeFrom), branch(k + 1, kFlange, kFlangeFrom)}, {0, 0, -1}, branch_out);
  }
  return cage;
}

Cage hex_nut(int segments) {
  // Circumradius 1, bore radius 0.5, height 0.8. Each end face is fanned
  // from the hexagon's corners to the bore's points, as a CSG library
  // triangulates a face with a hole: the fans' triangles and the bore's
  // strips are narrower than a degree at a few hundred segments.
  const int n = segments;
  constexpr double kBore = 0.5, kHeight = 0.8;
  Cage cage;
  const auto ring = [&](double radius, int count, double z) {
    const auto first = static_cast<std::uint32_t>(cage.points.size());
    for (int k = 0; k < count; ++k) {
      const double angle = 2.0 * std::numbers::pi * k / count;
      add(cage, radius * std::cos(angle), radius * std::sin(angle), z);
    }
    return first;
  };
  const std::uint32_t corner[2] = {ring(1.0, 6, 0.0), ring(1.0, 6, kHeight)};
  const std::uint32_t bore[2] = {ring(kBore, n, 0.0), ring(kBore, n, kHeight)};
  const auto b = [&](int end, int k) { return bore[end] + static_cast<std::uint32_t>(k % n); };
  const auto h = [&](int end, int j) { return corner[end] + static_cast<std::uint32_t>(j % 6); };
  for (int end = 0; end < 2; ++end) {
    const std::array<double, 3> face{0, 0, end == 0 ? -1.0 : 1.0};
    for (int k = 0; k < n; ++k) {
      // The corner nearest the bore segment k, k + 1 by angle.
      const int j = ((12 * k + 6) / n + 1) / 2;
      oriented(cage, b(end, k), b(end, k + 1), h(end, j), face);
    }
    for (int j = 0; j < 6; ++j) oriented(cage, h(end, j), h(end, j + 1), b(end, (2 * j + 1) * n / 12), face);
  }
  for (int k = 0; k < n; ++k) {
    const double angle = 2.0 * std::numbers::pi * (k + 0.5) / n;
    const std::array<double, 3> inward{-std::cos(angle), -std::sin(angle), 0};
    oriented(cage, b(0, k), b(0, k + 1), b(1, k + 1), inward);
    oriented(cage, b(0, k), b(1, k + 1), b(1, k), inward);
  }
  for (int j = 0; j < 6; ++j) {
    const double angle = std::numbers::pi * (2 * j + 1) / 6;
    const std::array<double, 3> outward{std::cos(angle), std::sin(angle), 0};
    oriented(cage, h(0, j), h(0, j + 1), h(1, j + 1), outward);
    oriented(cage, h(0, j), h(1, j + 1), h(1, j), outward);
  }
  return cage;
}

Cage gear(int teeth, int segments) {
  // Tips at radius 1, roots at 0.85, bore radius 0.5, height 0.3. Each end
  // face is zipped between the outline and the bore by angle, as a CSG
  // library triangulates a face with a hole: long fans from the outline's
  // corners over the bore's short segments.
  constexpr double kTip = 1.0, kRoot = 0.85, kBore = 0.5, kHeight = 0.3;
  constexpr double kTooth[4][2] = {{kRoot, 0.0}, {kTip, 0.25}, {kTip, 0.5}, {kRoot, 0.75}};
  const int m = 4 * teeth;
  const int n = segments;
  const double pitch = 2.0 * std::numbers::pi / teeth;
  const auto outline_angle = [&](int i) { return pitch * (i / 4) + pitch * kTooth[i % 4][1]; };
  const auto bore_angle = [&](int k) { return 2.0 * std::numbers::pi * k / n; };
  Cage cage;
  std::uint32_t outline[2] = {};
  std::uint32_t bore[2] = {};
  for (int end = 0; end < 2; ++end) {
    const double z = end == 0 ? 0.0 : kHeight;
    outline[end] = static_cast<std::uint32_t>(cage.points.size());
    for (int i = 0; i < m; ++i) {
      const double r = kTooth[i % 4][0], angle = outline_angle(i);
      add(cage, r * std::cos(angle), r * std::sin(angle), z);
    }
    bore[end] = static_cast<std::uint32_t>(cage.points.size());
    for (int k = 0; k < n; ++k) add(cage, kBore * std::cos(bore_angle(k)), kBore * std::sin(bore_angle(k)), z);
  }
  const auto o = [&](int end, int i) { return outline[end] + static_cast<std::uint32_t>(i % m); };
  const auto b = [&](int end, int k) { return bore[end] + static_cast<std::uint32_t>(k % n); };
  for (int end = 0; end < 2; ++end) {
    const std::array<double, 3> face{0, 0, end == 0 ? -1.0 : 1.0};
    for (int i = 0, k = 0; i < m || k < n;) {
      if (k < n && (i == m || bore_angle(k + 1) <= outline_angle(i + 1))) {
        oriented(cage, b(end, k), b(end, k + 1), o(end, i), face);
        ++k;
      } else {
        oriented(cage, o(end, i), o(end, i + 1), b(end, k), face);
        ++i;
      }
    }
  }
  for (int i = 0; i < m; ++i) {
    const VossicVector3 &p = cage.points[o(0, i)], &q = cage.points[o(0, i + 1)];
    const std::array<double, 3> outward{q.y - p.y, p.x - q.x, 0};
    oriented(cage, o(0, i), o(0, i + 1), o(1, i + 1), outward);
    oriented(cage, o(0, i), o(1, i + 1), o(1, i), outward);
  }
  for (int k = 0; k < n; ++k) {
    const double angle = 2.0 * std::numbers::pi * (k + 0.5) / n;
    const std::array<double, 3> inward{-std::cos(angle), -std::sin(angle), 0};
    oriented(cage, b(0, k), b(0, k + 1), b(1, k + 1), inward);
    oriented(cage, b(0, k), b(1, k + 1), b(1, k), inward);
  }
  return cage;
}

Cage flange(int holes, int segments) {
  // A round plate of radius 1 and thickness 0.2 with a bore of radius 0.4
  // and `holes` bolt holes of radius 0.09 on the circle of radius 0.7, every
  // circle of `segments` sides. Each face is cut into one sector per bolt
  // hole and each sector fanned around its hole from the sector's corners
  // and sides (rim arc, radial cut, bore arc, radial cut).
  constexpr double kRim = 1.0, kBore = 0.4, kPitch = 0.7, kHole = 0.09, kThickness = 0.2;
  const int n = segments, per = segments / holes;
  Cage cage;
  const auto circle = [&](double cx, double cy, double radius, double start, double z) {
    std::vector<std::uint32_t> loop;
    for (int k = 0; k < n; ++k) {
      const double angle = start + 2.0 * std::numbers::pi * k / n;
      loop.push_back(add(cage, cx + radius * std::cos(angle), cy + radius * std::sin(angle), z));
    }
    return loop;
  };
  const auto hole_centre = [&](int i) {
    const double angle = 2.0 * std::numbers::pi * (i + 0.5) / holes;
    return VossicVector3{kPitch * std::cos(angle), kPitch * std::sin(angle), 0.0};
  };
  std::array<std::vector<std::uint32_t>, 2> rim, bore;
  std::vector<std::array<std::vector<std::uint32_t>, 2>> bolts(holes);
  for (int end = 0; end < 2; ++end) {
    const double z = end * kThickness;
    rim[end] = circle(0, 0, kRim, 0, z);
    bore[end] = circle(0, 0, kBore, 0, z);
    for (int i = 0; i < holes; ++i) {
      // Its first point faces the rim, the next ones turn with the sector.
      const VossicVector3 c = hole_centre(i);
      bolts[i][end] = circle(c.x, c.y, kHole, 2.0 * std::numbers::pi * (i + 0.5) / holes, z);
    }
    const std::array<double, 3> face{0, 0, end == 0 ? -1.0 : 1.0};
    for (int i = 0; i < holes; ++i) {
      std::vector<std::uint32_t> rim_arc, bore_arc;
      for (int k = i * per; k <= (i + 1) * per; ++k) rim_arc.push_back(rim[end][k % n]);
      for (int k = (i + 1) * per; k >= i * per; --k) bore_arc.push_back(bore[end][k % n]);
      fan_around_hole(cage, {rim_arc, {rim_arc.back(), bore_arc.front()}, bore_arc, {bore_arc.back(), rim_arc.front()}},
                      bolts[i][end], face);
    }
  }
  wall(cage, rim[0], rim[1], true, {0, 0, 0}, false);
  wall(cage, bore[0], bore[1], true, {0, 0, 0}, true);
  for (int i = 0; i < holes; ++i) wall(cage, bolts[i][0], bolts[i][1], true, hole_centre(i), true);
  return cage;
}

Cage bracket(int segments) {
  // Legs 1 long, 0.15 thick and 0.6 wide along x and z; the inner corner
  // filleted with radius 0.15 about the axis x = z = 0.3 and the outer one
  // rounded about the same axis; a round hole of radius 0.1 and `segments`
  // sides through the middle of each leg, each leg face fanned around it
  // from its corners and sides. The vertical leg is the horizontal one with
  // x and z swapped (exactly), so both share the corner's points.
  constexpr double kLength = 1.0, kThick = 0.15, kFillet = 0.15, kWidth = 0.6, kHole = 0.1;
  constexpr double kAxis = kThick + kFillet;
  const int m = segments, arc = segments / 4;
  Cage cage;
  PointNumbers numbers;
  for (const bool swapped : {false, true}) {
    const auto point = [&](double x, double y, double z) {
      return swapped ? shared_point(cage, numbers, z, y, x) : shared_point(cage, numbers, x, y, z);
    };
    const auto normal = [&](double x, double y, double z) {
      return swapped ? std::array<double, 3>{z, y, x} : std::array<double, 3>{x, y, z};
    };
    const auto face = [&](std::array<std::uint32_t, 4> q, std::array<double, 3> outward) {
      oriented(cage, q[0], q[1], q[2], outward);
      oriented(cage, q[0], q[2], q[3], outward);
    };
    for (const double y : {0.0, kWidth}) {
      face({point(kAxis, y, 0), point(kLength, y, 0), point(kLength, y, kThick), point(kAxis, y, kThick)},
           normal(0, y == 0 ? -1 : 1, 0));
    }
    face({point(kLength, 0, 0), point(kLength, kWidth, 0), point(kLength, kWidth, kThick), point(kLength, 0, kThick)},
         normal(1, 0, 0));
    const double cx = (kAxis + kLength) / 2, cy = kWidth / 2;
    std::array<std::vector<std::uint32_t>, 2> hole;
    for (int end = 0; end < 2; ++end) {
      const double z = end * kThick;
      for (int k = 0; k < m; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / m;
        hole[end].push_back(point(cx + kHole * std::cos(angle), cy + kHole * std::sin(angle), z));
      }
      const std::uint32_t q0 = point(kAxis, 0, z), q1 = point(kLength, 0, z), q2 = point(kLength, kWidth, z),
                          q3 = point(kAxis, kWidth, z);
      fan_around_hole(cage, {{{q1, q2}, {q2, q3}, {q3, q0}, {q0, q1}}}, hole[end], normal(0, 0, end == 0 ? -1 : 1));
    }
    const VossicVector3 centre = swapped ? VossicVector3{0, cy, cx} : VossicVector3{cx, cy, 0};
    wall(cage, hole[0], hole[1], true, centre, true);
  }
  // The corner between the legs: the fillet and the rounding as arcs of
  // `segments / 4` steps from the vertical leg's faces to the horizontal
  // one's, their ends put exactly on the legs' edges.
  const auto corner_arc = [&](double radius, double from_x, double to_z, double y) {
    std::vector<std::uint32_t> row{shared_point(cage, numbers, from_x, y, kAxis)};
    for (int k = 1; k < arc; ++k) {
      const double angle = std::numbers::pi * (1.0 + 0.5 * k / arc);
      row.push_back(shared_point(cage, numbers, kAxis + radius * std::cos(angle), y, kAxis + radius * std::sin(angle)));
    }
    row.push_back(shared_point(cage, numbers, kAxis, y, to_z));
    return row;
  };
  std::array<std::vector<std::uint32_t>, 2> inner, outer;
  for (int side = 0; side < 2; ++side) {
    const double y = side * kWidth;
    inner[side] = corner_arc(kFillet, kThick, kThick, y);
    outer[side] = corner_arc(kAxis, 0, 0, y);
    const std::array<double, 3> outward{0, side == 0 ? -1.0 : 1.0, 0};
    for (int k = 0; k < arc; ++k) {
      oriented(cage, outer[side][k], outer[side][k + 1], inner[side][k + 1], outward);
      oriented(cage, outer[side][k], inner[side][k + 1], inner[side][k], outward);
    }
  }
  wall(cage, inner[0], inner[1], false, {kAxis, 0, kAxis}, true);
  wall(cage, outer[0], outer[1], false, {kAxis, 0, kAxis}, false);
  return cage;
}

Cage needle(int sides, double radius, int rings) {
  Cage cage;
  const auto n = static_cast<std::uint32_t>(sides);
  for (int r = 0; r < rings; ++r) {
    for (std::uint32_t k = 0; k < n; ++k) {
      const double angle = 2.0 * std::numbers::pi * k / n;
      add(cage, radius * std::cos(angle), radius * std::sin(angle), double(r) / (rings - 1));
    }
  }
  const std::uint32_t bottom = add(cage, 0, 0, 0);
  const std::uint32_t top = add(cage, 0, 0, 1);
  const std::uint32_t last = static_cast<std::uint32_t>(rings - 1) * n;
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint32_t next = (k + 1) % n;
    for (std::uint32_t r = 0; r + 1 < static_cast<std::uint32_t>(rings); ++r) {
      quad(cage, r * n + k, r * n + next, (r + 1) * n + next, (r + 1) * n + k);
    }
    cage.triangles.push_back({bottom, next, k});
    cage.triangles.push_back({top, last + k, last + next});
  }
  return cage;
}

Cage flat_pyramid(int n, double side, double height) {
  Cage cage;
  const auto m = static_cast<std::uint32_t>(n);
  for (std::uint32_t j = 0; j < m; ++j) {
    for (std::uint32_t i = 0; i < m; ++i) add(cage, side * i / (m - 1), side * j / (m - 1), 0.0);
  }
  const std::uint32_t apex = add(cage, side / 2, side / 2, height);
  for (std::uint32_t j = 0; j + 1 < m; ++j) {
    for (std::uint32_t i = 0; i + 1 < m; ++i) quad(cage, j * m + i, (j + 1) * m + i, (j + 1) * m + i + 1, j * m + i + 1);
  }
  std::vector<std::uint32_t> rim;
  for (std::uint32_t i = 0; i + 1 < m; ++i) rim.push_back(i);
  for (std::uint32_t j = 0; j + 1 < m; ++j) rim.push_back(j * m + m - 1);
  for (std::uint32_t i = m - 1; i > 0; --i) rim.push_back((m - 1) * m + i);
  for (std::uint32_t j = m - 1; j > 0; --j) rim.push_back(j * m);
  for (std::size_t k = 0; k < rim.size(); ++k) cage.triangles.push_back({rim[k], rim[(k + 1) % rim.size()], apex});
  return cage;
}

Cage star(unsigned seed) {
  Cage cage = grid_cube(3);
  for (VossicVector3& p : cage.points) {
    const double x = 2 * p.x - 1, y = 2 * p.y - 1, z = 2 * p.z - 1;
    const double l = std::sqrt(x * x + y * y + z * z);
    p = VossicVector3{x / l, y / l, z / l};
  }
  std::mt19937 random(seed);
  std::vector<std::uint32_t> order(cage.points.size());
  std::iota(order.begin(), order.end(), 0u);
  std::shuffle(order.begin(), order.end(), random);
  for (int k = 0; k < 8; ++k) {
    const double factor = std::pow(10.0, double(int(random() % 8)) - 4.0);
    VossicVector3& p = cage.points[order[k]];
    p = VossicVector3{p.x * factor, p.y * factor, p.z * factor};
  }
  return cage;
}

Cage nested_shells() {
  Cage cage;
  box(cage, 0.0, 3.0, true);
  box(cage, 1.0, 2.0, true);
  return cage;
}

Cage renumbered(Cage cage, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> order(cage.points.size());
  std::iota(order.begin(), order.end(), 0u);
  std::shuffle(order.begin(), order.end(), random);
  std::vector<VossicVector3> points(cage.points.size());
  for (std::size_t k = 0; k < order.size(); ++k) points[order[k]] = cage.points[k];
  cage.points = std::move(points);
  for (Triangle& t : cage.triangles) {
    for (std::uint32_t& c : t) c = order[c];
    std::rotate(t.begin(), t.begin() + random() % 3, t.end());
  }
  std::shuffle(cage.triangles.begin(), cage.triangles.end(), random);
  return cage;
}

Cage scaled(Cage cage, int exponent) {
  for (VossicVector3& p : cage.points) {
    p = VossicVector3{std::ldexp(p.x, exponent), std::ldexp(p.y, exponent), std::ldexp(p.z, exponent)};
  }
  return cage;
}

std::expected<Cage, std::string> hard_cage(const std::string& name) {
  const std::vector<std::string> p = parts(name);
  const auto number = [&](std::size_t k) { return std::stod(p.at(k)); };
  try {
    if (p[0] == "Pipe" && p.size() == 6) return pipe(int(number(1)), number(2), number(3), number(4), int(number(5)));
    if (p[0] == "ThinBox" && p.size() == 3) return thin_box(number(1), number(2));
    if (p[0] == "ThinTee" && p.size() == 2) return thin_tee(number(1));
    if (p[0] == "PipeTee" && p.size() == 3 && int(number(1)) % 4 == 0) return pipe_tee(int(number(1)), number(2));
    if (p[0] == "HexNut" && p.size() == 2 && int(number(1)) % 12 == 0) return hex_nut(int(number(1)));
    if (p[0] == "Gear" && p.size() == 3 && number(1) >= 3 && number(2) >= 3) return gear(int(number(1)), int(number(2)));
    if (p[0] == "Flange" && p.size() == 3 && number(1) >= 5 && number(1) <= 12 && int(number(2)) % 4 == 0 &&
        int(number(2)) % int(number(1)) == 0) {
      return flange(int(number(1)), int(number(2)));
    }
    if (p[0] == "Bracket" && p.size() == 2 && number(1) >= 8 && int(number(1)) % 4 == 0) return bracket(int(number(1)));
    if (p[0] == "Needle" && p.size() == 4) return needle(int(number(1)), number(2), int(number(3)));
    if (p[0] == "FlatPyramid" && p.size() == 4) return flat_pyramid(int(number(1)), number(2), number(3));
    if (p[0] == "Star" && p.size() == 2) return star(unsigned(number(1)));
    if (p[0] == "NestedShells" && p.size() == 1) return nested_shells();
  } catch (const std::exception&) {
    return std::unexpected("bad numbers in " + name);
  }
  return std::unexpected("no cage named " + name);
}

}  // namespace vossic_bench
