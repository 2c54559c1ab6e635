#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/tools/kernels/convex_hull/quantise.hpp"

namespace vossic::tools::convex_hull {

// Three indices into the hull's points, (pv - pu) x (pw - pu) pointing out.
using HullTriangle = std::array<std::uint32_t, 3>;

// An incremental hull over integer points. Removed faces stay in the list as
// empty entries, so face order is creation order.
class IncrementalHull {
 public:
  // Starts from the first tetrahedron the points span; none when they lie on
  // one line or in one plane (or are fewer than four).
  static std::optional<IncrementalHull> start(std::vector<QuantisedPoint> points);

  // Adds point k: the faces that see it strictly are replaced by a fan from k
  // over their horizon. A point inside or on the hull changes nothing.
  void insert(std::uint32_t k);

  // The live faces in list order.
  std::vector<HullTriangle> live_faces() const;

  // (p - pu) . ((pv - pu) x (pw - pu)), exact.
  std::int64_t orientation(const HullTriangle& face, std::uint32_t p) const;

  std::uint32_t point_count() const { return static_cast<std::uint32_t>(points_.size()); }

 private:
  explicit IncrementalHull(std::vector<QuantisedPoint> points) : points_(std::move(points)) {}

  std::vector<QuantisedPoint> points_;
  std::vector<std::optional<HullTriangle>> faces_;
};

}  // namespace vossic::tools::convex_hull
