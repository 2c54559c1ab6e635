#include "core/tools/tetrahedralize/stages/shell_nesting.hpp"

#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "core/geometry/axis_aligned_bounding_box.hpp"

namespace vossic::tools::tetrahedralize::shell_nesting {
namespace {

struct Shell {
  std::vector<std::uint32_t> triangles;
  AxisAlignedBoundingBox box;
};

// The shells in the order of their first triangles.
std::vector<Shell> shells(const triangle_mesh::TriangleMesh& cage) {
  std::vector<std::uint32_t> parent(cage.positions.size());
  std::iota(parent.begin(), parent.end(), 0u);
  const auto root = [&](std::uint32_t p) {
    while (parent[p] != p) p = parent[p] = parent[parent[p]];
    return p;
  };
  for (const auto& t : cage.triangles) {
    for (int k = 1; k < 3; ++k) {
      const std::uint32_t a = root(t[0]);
      const std::uint32_t b = root(t[k]);
      parent[std::max(a, b)] = std::min(a, b);
    }
  }
  std::vector<Shell> result;
  std::vector<std::uint32_t> shell_of(cage.positions.size(), 0);
  for (std::uint32_t t = 0; t < cage.triangles.size(); ++t) {
    const std::uint32_t r = root(cage.triangles[t][0]);
    if (shell_of[r] == 0) {
      result.emplace_back();
      shell_of[r] = static_cast<std::uint32_t>(result.size());
    }
    Shell& shell = result[shell_of[r] - 1];
    shell.triangles.push_back(t);
    for (const std::uint32_t c : cage.triangles[t]) shell.box.add_point(cage.positions[c]);
  }
  return result;
}

// The solid angle of the triangle seen from p, positive where p lies on the
// side its corners turn counter-clockwise around (inside an outward shell).
double solid_angle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
  const Vector3 x = a - p;
  const Vector3 y = b - p;
  const Vector3 z = c - p;
  const double lx = x.length();
  const double ly = y.length();
  const double lz = z.length();
  const double numerator = x.dot(y.cross(z));
  const double denominator = lx * ly * lz + x.dot(y) * lz + x.dot(z) * ly + y.dot(z) * lx;
  return 2.0 * std::atan2(numerator, denominator);
}

// How many times the shell winds around p, a point off it: its solid angles
// sum to a whole multiple of 4π, so rounding absorbs their rounding errors.
int winding(const triangle_mesh::TriangleMesh& cage, const Shell& shell, const Vector3& p) {
  if (!shell.box.contains(p)) return 0;
  double sum = 0.0;
  for (const std::uint32_t t : shell.triangles) {
    const auto& [a, b, c] = cage.triangles[t];
    sum += solid_angle(p, cage.positions[a], cage.positions[b], cage.positions[c]);
  }
  return static_cast<int>(std::lround(sum / (4.0 * std::numbers::pi)));
}

// +1 for an outward shell, -1 for an inward one (0 for a flat one), its
// volume summed about one of its own points so that a shell far from the
// origin keeps its digits.
int orientation(const triangle_mesh::TriangleMesh& cage, const Shell& shell, const Vector3& p) {
  double sum = 0.0;
  for (const std::uint32_t t : shell.triangles) {
    const auto& [a, b, c] = cage.triangles[t];
    sum += (cage.positions[a] - p).dot((cage.positions[b] - p).cross(cage.positions[c] - p));
  }
  return (sum > 0.0) - (sum < 0.0);
}

}  // namespace

std::optional<std::uint32_t> misnested_shell(const triangle_mesh::TriangleMesh& cage) {
  const std::vector<Shell> all = shells(cage);
  if (all.size() < 2) return std::nullopt;
  for (std::size_t s = 0; s < all.size(); ++s) {
    // A corner of the shell, on no other shell: the winding of the others
    // there holds on the shell's outer side, and one more (or less) on its
    // inner side.
    const std::uint32_t first = all[s].triangles.front();
    const Vector3& p = cage.positions[cage.triangles[first][0]];
    const int turn = orientation(cage, all[s], p);
    if (turn == 0) continue;
    int around = 0;
    for (std::size_t other = 0; other < all.size(); ++other) {
      if (other != s) around += winding(cage, all[other], p);
    }
    const bool sound = turn > 0 ? around == 0 : around == 1;
    if (!sound) return first;
  }
  return std::nullopt;
}

}  // namespace vossic::tools::tetrahedralize::shell_nesting
