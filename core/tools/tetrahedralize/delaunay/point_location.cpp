#include "core/tools/tetrahedralize/delaunay/point_location.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "core/tools/tetrahedralize/delaunay/cavity.hpp"

namespace vossic::tools::tetrahedralize::delaunay::insertion {
namespace {

// A seed this deep inside its sphere ends the search at once.
constexpr double kDeepSeedRatio = 0.917632;
// A later cell must be this much deeper to replace the seed.
constexpr double kSeedImprovement = 0.99;

double orientation(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  return (b - a).dot((c - a).cross(d - a));
}

double depth_ratio(const Cell& c, const Vector3& x) { return (x - c.centre).length_squared() / c.radius_squared; }

// Walks from the start cell through faces that have the position beyond
// them, trying the faces from a turning offset so that rounding cannot trap
// the walk in a cycle for long. Returns the cell that holds the position
// (or the hull cell the walk would leave by), or none when the step bound
// runs out.
std::optional<std::uint32_t> walk(Triangulation& t, std::uint32_t start, const Vector3& x) {
  // A walk through a Delaunay triangulation ends; the bound only catches
  // rounding on nearly flat cells.
  const std::size_t bound = 1000 + t.cells.size();
  std::uint32_t current = start;
  std::uint32_t previous = 0;
  for (std::size_t step = 0; step < bound; ++step) {
    const Cell& c = t.cells[current - 1];
    const std::array<const Vector3*, 4> p{&t.points[c.corners[0] - 1], &t.points[c.corners[1] - 1],
                                          &t.points[c.corners[2] - 1], &t.points[c.corners[3] - 1]};
    const double own = orientation(*p[0], *p[1], *p[2], *p[3]);
    t.walk_turn = t.walk_turn * 1103515245u + 12345u;
    const std::uint32_t offset = (t.walk_turn >> 16) & 3u;
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
      const std::uint32_t k = (offset + i) & 3u;
      const std::uint32_t across = c.neighbours[k];
      if (across == previous && previous != 0) continue;
      const auto& f = kFaceTable[k];
      const double side = orientation(*p[f[0]], *p[f[1]], *p[f[2]], x);
      // Beyond face k: the position's sign is the cell's, not its corner k's.
      if ((own > 0.0 && side > 0.0) || (own < 0.0 && side < 0.0)) {
        next = across;
        break;
      }
    }
    if (next == 0) {
      // Either no face has the position beyond it, or the walk would leave
      // the start tetrahedron (rounding on its hull).
      return current;
    }
    previous = current;
    current = next;
  }
  return std::nullopt;
}

// The deepest sphere among the cell and its neighbours and theirs that
// holds the position: a position on a face, an edge or a corner of the
// cell the walk ended in, where rounding decides which cell holds it.
std::optional<std::uint32_t> deepest_around(const Triangulation& t, std::uint32_t centre_cell, const Vector3& x) {
  std::optional<std::uint32_t> seed;
  double best = 1.0;
  const auto consider = [&](std::uint32_t number) {
    const double ratio = depth_ratio(t.cells[number - 1], x);
    if (ratio < best) {
      best = ratio;
      seed = number;
    }
  };
  consider(centre_cell);
  for (const std::uint32_t near : t.cells[centre_cell - 1].neighbours) {
    if (near == 0) continue;
    consider(near);
    for (const std::uint32_t far : t.cells[near - 1].neighbours) {
      if (far != 0) consider(far);
    }
  }
  return seed;
}

// Every live cell, for a walk that did not end.
std::optional<std::uint32_t> deepest_anywhere(const Triangulation& t, const Vector3& x) {
  std::optional<std::uint32_t> seed;
  double best = 1.0;
  for (std::uint32_t number = 1; number <= t.cells.size(); ++number) {
    const Cell& c = t.cells[number - 1];
    if (c.deleted()) continue;
    const double ratio = depth_ratio(c, x);
    if (ratio < best) {
      best = ratio;
      seed = number;
    }
  }
  return seed;
}

// A cell whose sphere holds the position: the cell holding it, else the
// deepest around that one; none when no sphere there holds it.
std::optional<std::uint32_t> conflict_cell(Triangulation& t, const Vector3& x) {
  // The cell on a remembered point, while it is live and on the point (a
  // point can leave the triangulation when rounding puts it inside a
  // cavity).
  const auto cell_on = [&](std::uint32_t point) -> std::uint32_t {
    if (point == 0 || point > t.starts.point_cells.size()) return 0;
    const std::uint32_t number = t.starts.point_cells[point - 1];
    if (number == 0 || number > t.cells.size()) return 0;
    const Cell& c = t.cells[number - 1];
    const bool on = !c.deleted() && std::find(c.corners.begin(), c.corners.end(), point) != c.corners.end();
    return on ? number : 0;
  };
  std::uint32_t start = cell_on(t.starts.fine.near(x));
  if (start == 0) start = cell_on(t.starts.coarse.near(x));
  if (start == 0) start = t.recent_cell;
  if (start == 0 || start > t.cells.size() || t.cells[start - 1].deleted()) {
    start = 0;
    for (std::uint32_t number = 1; number <= t.cells.size() && start == 0; ++number) {
      if (!t.cells[number - 1].deleted()) start = number;
    }
    if (start == 0) return std::nullopt;
  }
  const std::optional<std::uint32_t> holder = walk(t, start, x);
  if (!holder) return deepest_anywhere(t, x);
  if (depth_ratio(t.cells[*holder - 1], x) < 1.0) return holder;
  return deepest_around(t, *holder, x);
}

bool box_holds(const FloatBox& box, const FloatBox& query) {
  for (int axis = 0; axis < 3; ++axis) {
    if (!(box[axis] <= query[3 + axis] && box[3 + axis] >= query[axis])) return false;
  }
  return true;
}

}  // namespace

std::expected<bool, VolumeMeshingError> grow_seed_cavity(Triangulation& t, const Vector3& x) {
  const std::optional<std::uint32_t> start = conflict_cell(t, x);
  if (!start) return false;
  std::uint32_t grown_from = *start;
  Ties ties = Ties::Inside;
  auto grown = grow_cavity(t, x, grown_from, ties);
  if (!grown) return std::unexpected(grown.error());
  if (!*grown) {
    // A point on a crowded sphere: grown again, ties left out, from the
    // deepest cell taken so far, which holds the point clearly when any
    // does (the cell holding the point does).
    const std::span<const std::uint32_t> taken = t.cavity.members();
    grown_from = *std::min_element(taken.begin(), taken.end(), [&](std::uint32_t a, std::uint32_t b) {
      return depth_ratio(t.cells[a - 1], x) < depth_ratio(t.cells[b - 1], x);
    });
    if (!holds_clearly(t.cells[grown_from - 1], x)) return false;
    ties = Ties::Outside;
    if (auto again = grow_cavity(t, x, grown_from, ties); !again) return std::unexpected(again.error());
  }

  const FloatBox query{static_cast<float>(x.x), static_cast<float>(x.y), static_cast<float>(x.z),
                       static_cast<float>(x.x), static_cast<float>(x.y), static_cast<float>(x.z)};
  std::vector<std::uint32_t>& candidates = t.seed_candidates;
  candidates.clear();
  for (const std::uint32_t number : t.cavity.members()) {
    const Cell& c = t.cells[number - 1];
    if (!(depth_ratio(c, x) < 1.0) || (ties == Ties::Outside && !holds_clearly(c, x))) continue;
    // Recomputed rather than kept per slot: a box per cell would cost 24
    // bytes for each of the millions of cells of a large cage.
    const FloatBox box = cell_box(t.points[c.corners[0] - 1], t.points[c.corners[1] - 1], t.points[c.corners[2] - 1],
                                  t.points[c.corners[3] - 1]);
    if (box_holds(box, query)) candidates.push_back(number);
  }
  if (candidates.empty()) return false;
  // The first candidate in box order is usually deep enough to end the
  // search, so the rest are put in order only when it is not.
  const auto precedes = [&](std::uint32_t a, std::uint32_t b) { return t.box_order.precedes(a, b); };
  std::iter_swap(candidates.begin(), std::min_element(candidates.begin(), candidates.end(), precedes));
  std::uint32_t seed = candidates.front();
  double seed_ratio = depth_ratio(t.cells[seed - 1], x);
  if (!(seed_ratio < kDeepSeedRatio)) std::sort(candidates.begin() + 1, candidates.end(), precedes);
  for (std::size_t i = 1; i < candidates.size() && !(seed_ratio < kDeepSeedRatio); ++i) {
    const double ratio = depth_ratio(t.cells[candidates[i] - 1], x);
    if (ratio < kSeedImprovement * seed_ratio) {
      seed = candidates[i];
      seed_ratio = ratio;
    }
  }
  if (seed != grown_from) {
    // The growth from the seed gives the same cells in another order (the
    // order numbers the new cells); it needs no test of the cells outside
    // the first growth.
    if (auto again = grow_cavity(t, x, seed, ties, true); !again) return std::unexpected(again.error());
  }
  return true;
}

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
