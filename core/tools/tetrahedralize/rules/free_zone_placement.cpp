#include <algorithm>
#include <bit>
#include <cmath>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/rules/volume_rule.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

// Below this normal length a free-set triangle has collapsed; its plane then
// holds every point inside.
constexpr double kFlatTriangle = 1e-10;
constexpr Plane kCollapsedPlane{0.0, 0.0, 0.0, -1.0};

}  // namespace

void VolumeRule::set_free_zone_transformation(std::span<const Vector3> positions, double scale) {
  place_zone_points(positions, scale);
  for (const FreeSet& set : free_sets) {
    for (std::size_t k = 0; k < std::min(set.triangles.size(), set.planes.size()); ++k) place_plane(set, k);
  }
}

void VolumeRule::place_plane(const FreeSet& set, std::size_t k) const {
  set.plane_placed[k] = placement;
  // A plane without a hull triangle (only in sets made by hand) keeps its value.
  if (k >= set.triangles.size()) return;
  const auto& [a, b, c] = set.triangles[k];
  const Vector3& pa = transformed_zone[a - 1];
  const Vector3 n = (transformed_zone[b - 1] - pa).cross(transformed_zone[c - 1] - pa);
  const double length = n.length();
  set.planes[k] = length < kFlatTriangle ? kCollapsedPlane
                                         : Plane{n.x / length, n.y / length, n.z / length, -n.dot(pa) / length};
}

void VolumeRule::make_zone_terms() {
  error::ensure(limit_table.rows == zone_table.rows && limit_table.columns == zone_table.columns &&
                    zone_table.data.size() == zone_table.rows * zone_table.columns &&
                    limit_table.data.size() == zone_table.data.size(),
                "the free-zone tables must have one shape");
  zone_terms.clear();
  zone_term_start.assign(1, 0);
  zone_row_alike.clear();
  for (std::size_t k = 0; k < zone_table.rows; ++k) {
    bool alike = true;
    for (std::size_t c = 0; c < zone_table.columns; ++c) {
      const double full = zone_table.at(k, c);
      const double limit = limit_table.at(k, c);
      if (full != 0.0 || limit != 0.0) {
        zone_terms.push_back({full, limit, static_cast<std::uint32_t>(c)});
        alike = alike && std::bit_cast<std::uint64_t>(full) == std::bit_cast<std::uint64_t>(limit);
      }
    }
    zone_term_start.push_back(static_cast<std::uint32_t>(zone_terms.size()));
    zone_row_alike.push_back(alike ? 1 : 0);
  }
}

void VolumeRule::place_zone_points(std::span<const Vector3> positions, double scale) {
  // The zone moves from its full size towards its limit as the level rises.
  const double t = 1.0 / (2.0 * scale - 1.0);
  const std::size_t zone_count = zone_table.rows;
  const std::size_t columns = positions.size();
  error::ensure(zone_table.columns == columns && limit_table.columns == columns &&
                    zone_table.data.size() == zone_count * columns && limit_table.data.size() >= zone_count * columns,
                "vector length must match the matrix width");
  std::vector<Vector3>& zone = transformed_zone;
  zone.resize(zone_count);
  // Both tables times each coordinate of the positions in one sweep, each
  // sum taken from column 0 upwards as the matrix product takes it. Most
  // weights are zero; a zero term adds a signed zero to a sum that starts
  // at +0 and is never -0, which leaves it as it is, so it is skipped: the
  // filed terms hold only the other columns.
  const bool filed = zone_term_start.size() == zone_count + 1 && zone_row_alike.size() == zone_count;
  const double keep = 1.0 - t;
  const Vector3* const at = positions.data();
  const ZoneTerm* const terms = zone_terms.data();
  // The box grows in locals: a store of a zone point could otherwise be the
  // box's own, and each row would read the box back from memory.
  Vector3 low;
  Vector3 high;
  for (std::size_t k = 0; k < zone_count; ++k) {
    Vector3 full;
    Vector3 limit;
    if (filed && zone_row_alike[k] != 0) {
      // The same products summed in the same order: one sum serves both.
      for (std::uint32_t j = zone_term_start[k]; j < zone_term_start[k + 1]; ++j) {
        const Vector3& p = at[terms[j].column];
        const double w = terms[j].full;
        full.x += w * p.x;
        full.y += w * p.y;
        full.z += w * p.z;
      }
      limit = full;
    } else if (filed) {
      for (std::uint32_t j = zone_term_start[k]; j < zone_term_start[k + 1]; ++j) {
        const Vector3& p = at[terms[j].column];
        const double w = terms[j].full;
        const double v = terms[j].limit;
        full.x += w * p.x;
        full.y += w * p.y;
        full.z += w * p.z;
        limit.x += v * p.x;
        limit.y += v * p.y;
        limit.z += v * p.z;
      }
    } else {
      for (std::size_t c = 0; c < columns; ++c) {
        const double w = zone_table.data[k * columns + c];
        const double v = limit_table.data[k * columns + c];
        if (w == 0.0 && v == 0.0) continue;
        full += at[c] * w;
        limit += at[c] * v;
      }
    }
    const Vector3 placed{limit.x * keep + full.x * t, limit.y * keep + full.y * t, limit.z * keep + full.z * t};
    zone[k] = placed;
    // The box grows point by point from the first, as a sweep after the
    // placement would grow it.
    if (k == 0) low = high = placed;
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], placed[axis]);
      high[axis] = std::max(high[axis], placed[axis]);
    }
  }
  zone_box_min = low;
  zone_box_max = high;
  // The contact test reads the zone points of old points and the members
  // of each set from tables rather than searching the lists per triangle;
  // the corners and sets of a rule do not change, so the tables are made
  // at its first placement.
  if (old_point_zone.empty()) {
    std::uint32_t most = 0;
    for (const std::uint32_t c : zone_corners) most = std::max(most, c);
    old_point_zone.assign(static_cast<std::size_t>(most) + 1, 0);
    for (std::size_t k = 0; k < zone_corners.size(); ++k) {
      if (zone_corners[k] != 0) old_point_zone[zone_corners[k]] = static_cast<std::uint32_t>(k + 1);
    }
  }
  // A new placement number leaves every plane to be placed again; when
  // the numbers wrap, the marks are cleared so none matches by chance.
  if (++placement == 0) {
    placement = 1;
    for (FreeSet& set : free_sets) std::ranges::fill(set.plane_placed, 0);
  }
  for (FreeSet& set : free_sets) {
    if (set.holds.size() != zone_count + 1) {
      set.holds.assign(zone_count + 1, 0);
      for (const std::uint32_t p : set.points) {
        if (p < set.holds.size()) set.holds[p] = 1;
      }
      set.triangles_at.clear();
      if (set.triangles.size() <= 64) {
        set.triangles_at.assign(zone_count + 1, 0);
        for (std::size_t k = 0; k < set.triangles.size(); ++k) {
          for (const std::uint32_t p : set.triangles[k]) {
            if (p < set.triangles_at.size()) set.triangles_at[p] |= std::uint64_t{1} << k;
          }
        }
      }
    }
    if (set.plane_placed.size() != set.planes.size()) set.plane_placed.assign(set.planes.size(), 0);
  }
}

}  // namespace vossic::tools::tetrahedralize::rules
