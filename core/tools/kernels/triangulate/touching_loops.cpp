#include "core/tools/kernels/triangulate/touching_loops.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/geometry/predicates.hpp"

namespace vossic::tools::triangulate::touching_loops {

namespace {

using geometry::predicates::orientation_value;

// A pass of a walk through a vertex: the vertices it comes from and goes to.
struct Pass {
  std::uint32_t from;
  std::uint32_t to;
};

// The plane of the normal's largest axis left out: an exact projection
// that keeps every orientation sign (up to one flip for all).
Vector2 projected(const Vector3& p, const Vector3& normal) {
  const double x = std::fabs(normal.x), y = std::fabs(normal.y), z = std::fabs(normal.z);
  if (z >= x && z >= y) return {p.x, p.y};
  if (y >= x) return {p.z, p.x};
  return {p.y, p.z};
}

// The counter-clockwise order of directions around `centre`, starting at
// the positive x direction; exact.
bool turns_before(Vector2 centre, Vector2 a, Vector2 b) {
  const auto lower = [&](Vector2 p) { return p.y < centre.y || (p.y == centre.y && p.x < centre.x); };
  if (lower(a) != lower(b)) return lower(b);
  return orientation_value(centre, a, b) > 0.0;
}

// Whether direction x lies strictly inside the counter-clockwise turn from
// a to b.
bool strictly_between(Vector2 centre, Vector2 a, Vector2 x, Vector2 b) {
  const auto before = [&](Vector2 p, Vector2 q) { return turns_before(centre, p, q); };
  if (before(a, b)) return before(a, x) && before(x, b);
  return before(a, x) || before(x, b);
}

// The passes of the walks through each vertex they visit.
std::map<std::uint32_t, std::vector<Pass>> passes_of(std::span<const std::vector<std::uint32_t>> walks) {
  std::map<std::uint32_t, std::vector<Pass>> passes;
  for (const auto& walk : walks) {
    const std::size_t n = walk.size();
    for (std::size_t i = 0; i < n; ++i) passes[walk[i]].push_back({walk[(i + n - 1) % n], walk[(i + 1) % n]});
  }
  return passes;
}

}  // namespace

bool some_vertex_is_shared(std::span<const std::array<std::uint32_t, 2>> edges) {
  std::map<std::uint32_t, int> ends;
  for (const auto& [a, b] : edges) {
    if (++ends[a] > 2 || ++ends[b] > 2) return true;
  }
  return false;
}

std::vector<std::uint32_t> walk_of_run(std::span<const std::uint32_t> run) {
  std::vector<std::uint32_t> walk;
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (run[i] != run[(i + run.size() - 1) % run.size()]) walk.push_back(run[i]);
  }
  return walk;
}

std::vector<std::vector<std::uint32_t>> simple_cycles(std::span<const std::uint32_t> walk) {
  std::vector<std::vector<std::uint32_t>> cycles;
  std::vector<std::uint32_t> open;
  for (std::size_t i = 0; i <= walk.size(); ++i) {
    const std::uint32_t v = walk[i % walk.size()];
    const auto again = std::ranges::find(open, v);
    if (again == open.end()) {
      open.push_back(v);
      continue;
    }
    cycles.emplace_back(again, open.end());
    open.erase(again + 1, open.end());
  }
  return cycles;
}

bool passes_cross(std::span<const std::vector<std::uint32_t>> walks, std::span<const Vector3> vertices,
                  const Vector3& normal) {
  const auto passes = passes_of(walks);
  const auto at = [&](std::uint32_t v) { return projected(vertices[v], normal); };
  for (const auto& [vertex, through] : passes) {
    const Vector2 centre = at(vertex);
    for (std::size_t i = 0; i < through.size(); ++i) {
      for (std::size_t j = i + 1; j < through.size(); ++j) {
        const Vector2 a = at(through[i].from), b = at(through[i].to);
        const bool from_inside = strictly_between(centre, a, at(through[j].from), b);
        const bool to_inside = strictly_between(centre, a, at(through[j].to), b);
        const bool from_outside = strictly_between(centre, b, at(through[j].from), a);
        const bool to_outside = strictly_between(centre, b, at(through[j].to), a);
        if ((from_inside && to_outside) || (from_outside && to_inside)) return true;
      }
    }
  }
  return false;
}

bool shared_vertices_are_joined(std::span<const std::vector<std::uint32_t>> walks) {
  const auto passes = passes_of(walks);
  const auto shared = [&](std::uint32_t v) { return passes.at(v).size() > 1; };
  for (const auto& walk : walks) {
    for (std::size_t i = 0; i < walk.size(); ++i) {
      if (shared(walk[i]) && shared(walk[(i + 1) % walk.size()])) return true;
    }
  }
  return false;
}

}  // namespace vossic::tools::triangulate::touching_loops
