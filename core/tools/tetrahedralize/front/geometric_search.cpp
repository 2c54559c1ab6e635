#include "core/tools/tetrahedralize/front/geometric_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/error/internal_fault.hpp"
#include "core/geometry/axis_aligned_bounding_box.hpp"

namespace vossic::tools::tetrahedralize::geometric_search {
namespace {

using advancing_front::FrontFace;
using advancing_front::FrontPoint;

// A cell is about this many mean face extents wide.
constexpr double kFaceExtentsPerCell = 4.0;
// The grid's box grows by this fraction so the upper faces fall inside.
constexpr double kExtentGrowth = 1e-4;

const Vector3& corner_position(std::span<const FrontPoint> points, std::uint32_t corner) {
  if (corner == 0 || corner > points.size()) error::fault("the front has no point " + std::to_string(corner));
  return points[corner - 1].position;
}

AxisAlignedBoundingBox corner_box(std::span<const FrontPoint> points, const std::array<std::uint32_t, 3>& corners) {
  const std::array<Vector3, 3> positions{corner_position(points, corners[0]), corner_position(points, corners[1]),
                                         corner_position(points, corners[2])};
  return AxisAlignedBoundingBox::of_points(positions);
}

// Truncation toward zero into a signed 32-bit count: NaN gives 0 and values
// beyond the range saturate.
std::int64_t truncate_signed(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int64_t>(std::clamp(std::trunc(value), kLowest, kHighest));
}

// Truncation toward zero into an unsigned count: a negative value gives 0,
// one beyond the range the largest count.
std::uint32_t truncate_unsigned(double value) {
  constexpr double kHighest = std::numeric_limits<std::uint32_t>::max();
  if (!(value > 0.0)) return 0;
  return value >= kHighest ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(value);
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> Grid::cell_range(int axis, const Vector3& lower, const Vector3& upper) const {
  const std::int64_t count = counts[axis];
  const auto clamped = [&](double coordinate) {
    const std::int64_t cell = truncate_signed((coordinate - min[axis]) / cell_size[axis] + 1.0);
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(cell, 1, count));
  };
  return {clamped(lower[axis]), clamped(upper[axis])};
}

std::array<std::uint32_t, 3> Grid::over(const std::array<double, 3>& extents, const std::array<double, 3>& mean_extents) {
  std::array<std::uint32_t, 3> result{};
  for (int a = 0; a < 3; ++a) {
    const double v = extents[a] / mean_extents[a] * (1.0 / kFaceExtentsPerCell) + 1.0;
    result[a] = std::isfinite(v) ? std::max<std::uint32_t>(truncate_unsigned(v), 1) : 1;
  }
  return result;
}

void Grid::list_face(std::uint32_t number, std::uint32_t group, const std::array<std::uint32_t, 3>& corners,
                     const std::array<std::uint32_t, 3>& lowest, const std::array<std::uint32_t, 3>& highest) {
  if (number == 0) error::fault("the face grid lists face numbers from 1");
  if (members.size() < number) members.resize(number);
  if (group_lists.size() <= group) group_lists.resize(std::size_t{group} + 1);
  Member& member = members[number - 1];
  GroupList& list = group_lists[group];
  if (list.count == 0) listed_groups.push_back(group);
  member = {0, 0, corners, lowest, highest, true};
  // New faces take the greatest number so far: most go last.
  std::uint32_t before = list.last;
  while (before != 0 && before > number) before = members[before - 1].previous;
  const std::uint32_t after = before == 0 ? list.first : members[before - 1].next;
  member.previous = before;
  member.next = after;
  (before == 0 ? list.first : members[before - 1].next) = number;
  (after == 0 ? list.last : members[after - 1].previous) = number;
  ++list.count;
}

void Grid::unlist_face(std::uint32_t number, std::uint32_t group) {
  if (number == 0 || number > members.size() || !members[number - 1].listed || group >= group_lists.size()) return;
  Member& member = members[number - 1];
  GroupList& list = group_lists[group];
  (member.previous == 0 ? list.first : members[member.previous - 1].next) = member.next;
  (member.next == 0 ? list.last : members[member.next - 1].previous) = member.previous;
  member = {};
  --list.count;
}

void Grid::missing_cell(std::uint64_t index) { error::fault("the face grid has no cell " + std::to_string(index)); }

namespace {

// Calls visit(cell, its index, lowest) for every cell the box covers, with
// bit a of lowest set where the cell is the lowest along axis a; returns
// the first and last cell along each axis.
template <typename Visit>
std::pair<std::array<std::uint32_t, 3>, std::array<std::uint32_t, 3>> for_each_cell(Grid& grid, const Vector3& lower,
                                                                                    const Vector3& upper,
                                                                                    Visit&& visit) {
  const auto [x0, x1] = grid.cell_range(0, lower, upper);
  const auto [y0, y1] = grid.cell_range(1, lower, upper);
  const auto [z0, z1] = grid.cell_range(2, lower, upper);
  for (std::uint32_t i = x0; i <= x1; ++i) {
    for (std::uint32_t j = y0; j <= y1; ++j) {
      for (std::uint32_t k = z0; k <= z1; ++k) {
        const std::size_t index = grid.cell_index(i, j, k);
        const std::uint32_t lowest = Grid::query_start(i, j, k, x0, y0, z0);
        visit(grid.cells[index], index, lowest);
      }
    }
  }
  return {{x0, y0, z0}, {x1, y1, z1}};
}

}  // namespace

void GeometricSearch::create(std::span<const FrontPoint> points, std::span<const FrontFace> faces,
                             std::span<const advancing_front::FaceExtent> boxes) {
  const std::size_t n = faces.size();
  if (!grid && n == 0) return;
  if (!grid) {
    AxisAlignedBoundingBox all;
    Vector3 extent_sum;
    for (const FrontFace& face : faces) {
      const AxisAlignedBoundingBox box = corner_box(points, face.corners);
      all.add_box(box);
      extent_sum += box.maximum - box.minimum;
    }
    const Vector3& lower = all.minimum;
    const Vector3& upper = all.maximum;
    Grid made;
    std::array<double, 3> extents{};
    std::array<double, 3> means{};
    for (int a = 0; a < 3; ++a) {
      extents[a] = (upper[a] - lower[a]) * kExtentGrowth + (upper[a] - lower[a]);
      means[a] = extent_sum[a] * (1.0 / static_cast<double>(n));
    }
    made.counts = Grid::over(extents, means);
    for (int a = 0; a < 3; ++a) made.cell_size[a] = extents[a] / made.counts[a];
    made.min = lower;
    made.max = upper;
    // The product is taken wide; a count that does not fit is a broken
    // invariant rather than a wrapped index.
    std::uint64_t total = made.counts[0];
    if (__builtin_mul_overflow(total, std::uint64_t{made.counts[1]}, &total) ||
        __builtin_mul_overflow(total, std::uint64_t{made.counts[2]}, &total)) {
      error::fault("the face grid's cell count does not fit 64 bits");
    }
    made.cells.resize(total);
    made.hints.resize(total, 0);
    grid = std::move(made);
  } else {
    for (const std::size_t index : grid->filled) grid->cells[index].clear();
    grid->filled.clear();
    for (const std::uint32_t group : grid->listed_groups) grid->group_lists[group] = {};
    grid->listed_groups.clear();
  }
  // Every member is written below: no clearing of the rows first.
  grid->members.resize(n);
  if (!boxes.empty() && boxes.size() != n) error::fault("the face grid is given a box per face");
  // Deleted faces stay out: no query wants them. Each face is appended to
  // its cells and a cell sorted once at the end, instead of a search and
  // an insertion per entry: the entries are distinct, so the order is the
  // one the insertions give.
  Grid& filled_grid = *grid;
  filled_grid.greatest_corner_index = 0;
  for (std::size_t f = 0; f < n; ++f) {
    if (faces[f].deleted) {
      filled_grid.members[f] = {};
      continue;
    }
    AxisAlignedBoundingBox box;
    if (boxes.empty()) {
      box = corner_box(points, faces[f].corners);
    } else {
      box.minimum = boxes[f].lower;
      box.maximum = boxes[f].upper;
    }
    if (f + 1 >= Grid::kFaceNumberLimit) error::fault("the face grid holds face numbers below 2^29");
    const std::uint64_t key = Grid::entry(static_cast<std::uint32_t>(f + 1), faces[f].group);
    const std::array<std::uint32_t, 3>& corners = faces[f].corners;
    filled_grid.note_corners(corners);
    const auto [first, last] = for_each_cell(
        filled_grid, box.minimum, box.maximum,
        [key, &corners, &filled_grid](std::vector<Filed>& cell, std::size_t index, std::uint32_t lowest) {
          if (cell.empty()) filled_grid.filled.push_back(index);
          cell.push_back({key | lowest, corners});
        });
    filled_grid.list_face(static_cast<std::uint32_t>(f + 1), faces[f].group, corners, first, last);
  }
  const auto by_key = [](const Filed& a, const Filed& b) { return a.key < b.key; };
  for (const std::size_t index : filled_grid.filled) {
    std::vector<Filed>& cell = filled_grid.cells[index];
    if (!std::is_sorted(cell.begin(), cell.end(), by_key)) std::sort(cell.begin(), cell.end(), by_key);
  }
}

void GeometricSearch::refile(std::span<const std::uint32_t> renumbered, std::span<const FrontFace> faces) {
  if (!grid) return;
  Grid& g = *grid;
  std::vector<std::uint64_t>& entries = g.new_entries;
  entries.assign(renumbered.size(), 0);
  for (std::size_t f = 0; f < renumbered.size(); ++f) {
    const std::uint32_t now = renumbered[f];
    if (now == 0) continue;
    if (now > faces.size()) error::fault("a face is renumbered past the front");
    entries[f] = Grid::entry(now, faces[now - 1].group);
  }
  // Each cell once: a cell emptied and filled again is listed twice.
  if (g.refiled.size() < g.cells.size()) g.refiled.resize(g.cells.size(), 0);
  const std::uint32_t stamp = ++g.refiling;
  const auto by_key = [](const Filed& a, const Filed& b) { return a.key < b.key; };
  std::size_t kept = 0;
  for (const std::size_t index : g.filled) {
    std::vector<Filed>& cell = g.cells[index];
    if (cell.empty() || g.refiled[index] == stamp) continue;
    g.refiled[index] = stamp;
    g.filled[kept++] = index;
    for (Filed& filed : cell) {
      const std::size_t former = Grid::face_of(filed.key) - std::size_t{1};
      // A dropped face was taken out when it was deleted.
      if (former >= entries.size() || entries[former] == 0) error::fault("the face grid holds a dropped face");
      filed.key = entries[former] | (filed.key & 7);
    }
    if (!std::is_sorted(cell.begin(), cell.end(), by_key)) std::sort(cell.begin(), cell.end(), by_key);
  }
  g.filled.resize(kept);
  // The lists again in the new numbers, which keep the former ones' order:
  // a member is moved down to its new number after its own was read.
  for (const std::uint32_t group : g.listed_groups) g.group_lists[group] = {};
  g.listed_groups.clear();
  for (std::size_t f = 0; f < renumbered.size(); ++f) {
    const std::uint32_t now = renumbered[f];
    if (now == 0) continue;
    if (f >= g.members.size() || !g.members[f].listed) error::fault("the face grid misses a live face");
    const Grid::Member member = g.members[f];
    g.list_face(now, faces[now - 1].group, member.corners, member.lowest, member.highest);
  }
  g.members.resize(faces.size());
}

void GeometricSearch::add_face(std::span<const FrontPoint> points, const std::array<std::uint32_t, 3>& corners,
                               std::uint32_t number, std::uint32_t group) {
  if (!grid) return;
  const AxisAlignedBoundingBox box = corner_box(points, corners);
  add_face(box.minimum, box.maximum, corners, number, group);
}

void GeometricSearch::add_face(const Vector3& lower, const Vector3& upper, const std::array<std::uint32_t, 3>& corners,
                               std::uint32_t number, std::uint32_t group) {
  if (!grid) return;
  if (number >= Grid::kFaceNumberLimit) error::fault("the face grid holds face numbers below 2^29");
  std::vector<std::size_t>& filled = grid->filled;
  grid->note_corners(corners);
  const auto [first, last] = for_each_cell(*grid, lower, upper,
                [number, group, &corners, &filled](std::vector<Filed>& cell, std::size_t index, std::uint32_t lowest) {
                  if (cell.empty()) filled.push_back(index);
                  const Filed filed{Grid::entry(number, group, lowest), corners};
                  // New faces take the greatest number so far: most go last.
                  if (cell.empty() || cell.back().key < filed.key) {
                    cell.push_back(filed);
                  } else {
                    const auto at = std::upper_bound(cell.begin(), cell.end(), filed.key,
                                                     [](std::uint64_t key, const Filed& e) { return key < e.key; });
                    cell.insert(at, filed);
                  }
                });
  grid->list_face(number, group, corners, first, last);
}

void GeometricSearch::remove_face(const Vector3& lower, const Vector3& upper, std::uint32_t number,
                                  std::uint32_t group) {
  if (!grid) return;
  for_each_cell(*grid, lower, upper, [number, group](std::vector<Filed>& cell, std::size_t, std::uint32_t lowest) {
    const std::uint64_t key = Grid::entry(number, group, lowest);
    const auto at = std::lower_bound(cell.begin(), cell.end(), key,
                                     [](const Filed& e, std::uint64_t wanted) { return e.key < wanted; });
    if (at != cell.end() && at->key == key) cell.erase(at);
  });
  grid->unlist_face(number, group);
}

}  // namespace vossic::tools::tetrahedralize::geometric_search
