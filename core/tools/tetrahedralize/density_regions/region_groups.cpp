/*
 * Sorts regions into groups by taking them one at a time, each joining or fusing the groups its
 * hull meets, and finds the scale that stands for a group.
 */
#include "core/tools/tetrahedralize/density_regions/region_groups.hpp"

#include <algorithm>
#include <optional>

#include "core/tools/tetrahedralize/density_regions/convex_intersection.hpp"

namespace vossic::tools::tetrahedralize::density_regions::region_groups {

std::vector<Group> region_groups(std::span<const std::vector<Vector3>> regions) {
  std::vector<Group> groups;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    std::optional<std::size_t> target;
    std::size_t g = 0;
    while (g < groups.size()) {
      const bool meets = std::any_of(groups[g].begin(), groups[g].end(), [&](std::size_t member) {
        return convex_intersection::hulls_intersect(regions[i], regions[member]);
      });
      if (!meets) {
        ++g;
      } else if (!target) {
        groups[g].push_back(i);
        target = g;
        ++g;
      } else {
        // Region i links this group to the first one hit, so it is folded in there. The erase
        // moves the next group to g, so g stays; target lies below g and keeps its index. With
        // groups {1} and {0}, a region 2 meeting both leaves {1, 2, 0}.
        Group merged = std::move(groups[g]);
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(g));
        groups[*target].insert(groups[*target].end(), merged.begin(), merged.end());
      }
    }
    if (!target) groups.insert(groups.begin(), Group{i});
  }
  return groups;
}

double maximum_scale(const Group& group, std::span<const cage_meshing::DensityRegion> regions) {
  double largest = 0.0;
  for (const std::size_t member : group) largest = std::max(largest, regions[member].scale);
  return largest;
}

}  // namespace vossic::tools::tetrahedralize::density_regions::region_groups
