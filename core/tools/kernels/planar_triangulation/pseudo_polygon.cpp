#include "core/tools/kernels/planar_triangulation/constrained_triangulation.hpp"
#include "core/geometry/predicates.hpp"

namespace vossic::tools::planar_triangulation::constrained_triangulation {

bool ConstrainedTriangulation::triangulate_pseudo_polygon(std::span<const Vector2> positions, SegmentEnds base,
                                                          std::span<const std::uint32_t> chain,
                                                          std::vector<TriangleCorners>& out, const CancelFlag& cancel) {
  // One entry per open sub-polygon: its base x->y and the chain range
  // [lo, hi) above it. An explicit stack keeps deep chains off the call stack.
  struct Range {
    std::uint32_t x, y;
    std::size_t lo, hi;
  };
  std::vector<Range> work{{base[0], base[1], 0, chain.size()}};
  const auto at = [&](std::uint32_t v) {
    error::ensure(v < positions.size(), "vertex index outside the store");
    return positions[v];
  };
  std::uint32_t tests = 0;
  while (!work.empty()) {
    const Range top = work.back();
    if (top.lo >= top.hi) {
      work.pop_back();
      continue;
    }
    // The chain vertex whose circle with the base holds no other chain vertex;
    // cocircular ties keep the earlier one.
    std::size_t j = top.lo;
    for (std::size_t i = top.lo + 1; i < top.hi; ++i) {
      if (cancelled_at(tests++, cancel)) return false;
      if (geometry::predicates::in_circle(at(top.x), at(top.y), at(chain[j]), at(chain[i])) == 1) j = i;
    }
    out.push_back({top.x, top.y, chain[j]});
    work.back() = {top.x, chain[j], top.lo, j};
    work.push_back({chain[j], top.y, j + 1, top.hi});
  }
  return true;
}

}  // namespace vossic::tools::planar_triangulation::constrained_triangulation
