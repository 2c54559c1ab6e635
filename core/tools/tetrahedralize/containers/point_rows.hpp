#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vossic::tools::tetrahedralize::containers {

// Numbers filed per point number (0 to the largest given) in one flat array,
// each row in the order the numbers were filed: the counts first, then the
// numbers. One allocation serves every point, where a vector per point
// costs an allocation each on the largest meshes.
class PointRows {
 public:
  explicit PointRows(std::size_t largest) : starts_(largest + 2, 0) {}
  void count(std::uint32_t point) { ++starts_[point + 1]; }
  // Ends the counting; every counted number is then filed once.
  void place() {
    for (std::size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
    values_.resize(starts_.back());
    next_.assign(starts_.begin(), starts_.end() - 1);
  }
  void file(std::uint32_t point, std::uint32_t value) { values_[next_[point]++] = value; }
  std::span<const std::uint32_t> row(std::uint32_t point) const {
    return {values_.data() + starts_[point], values_.data() + starts_[point + 1]};
  }

 private:
  // The row of point k spans values_[starts_[k]] to values_[starts_[k + 1]].
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> next_;
  std::vector<std::uint32_t> values_;
};

// The two smallest of a tetrahedron's four point numbers, as its sorted
// corners begin (every face starts at one of them): by compares, as a
// library sort of four numbers is a call per tetrahedron.
inline std::array<std::uint32_t, 2> two_smallest(const std::array<std::uint32_t, 4>& t) {
  const std::uint32_t a = std::min(t[0], t[1]);
  const std::uint32_t b = std::max(t[0], t[1]);
  const std::uint32_t c = std::min(t[2], t[3]);
  const std::uint32_t d = std::max(t[2], t[3]);
  return {std::min(a, c), std::min(std::max(a, c), std::min(b, d))};
}

}  // namespace vossic::tools::tetrahedralize::containers
