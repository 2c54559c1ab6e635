#include <algorithm>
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
  // at +0 and is never -0, which leaves it as it is, so it is skipped.
  for (std::size_t k = 0; k < zone_count; ++k) {
    const double* full_row = zone_table.data.data() + k * columns;
    const double* limit_row = limit_table.data.data() + k * columns;
    Vector3 full;
    Vector3 limit;
    for (std::size_t c = 0; c < columns; ++c) {
      if (full_row[c] == 0.0 && limit_row[c] == 0.0) continue;
      for (int axis = 0; axis < 3; ++axis) {
        full[axis] += full_row[c] * positions[c][axis];
        limit[axis] += limit_row[c] * positions[c][axis];
      }
    }
    for (int axis = 0; axis < 3; ++axis) zone[k][axis] = limit[axis] * (1.0 - t) + full[axis] * t;
  }
  zone_box_min = Vector3{};
  zone_box_max = Vector3{};
  if (!zone.empty()) {
    zone_box_min = zone_box_max = zone[0];
    for (const Vector3& p : zone) {
      for (int axis = 0; axis < 3; ++axis) {
        zone_box_min[axis] = std::min(zone_box_min[axis], p[axis]);
        zone_box_max[axis] = std::max(zone_box_max[axis], p[axis]);
      }
    }
  }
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
