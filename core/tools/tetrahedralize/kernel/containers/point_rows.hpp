#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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
    // Left unset: every slot is filed once before any row is read, and
    // zeroing first was a whole extra pass over the mesh-sized rows.
    values_ = std::make_unique_for_overwrite<std::uint32_t[]>(starts_.back());
    next_.assign(starts_.begin(), starts_.end() - 1);
  }
  void file(std::uint32_t point, std::uint32_t value) { values_[next_[point]++] = value; }
  std::span<const std::uint32_t> row(std::uint32_t point) const {
    return {values_.get() + starts_[point], values_.get() + starts_[point + 1]};
  }
  // The filed row, for an owner that overwrites entries in place.
  std::span<std::uint32_t> row_to_edit(std::uint32_t point) {
    return {values_.get() + starts_[point], values_.get() + starts_[point + 1]};
  }

 private:
  // The row of point k spans values_[starts_[k]] to values_[starts_[k + 1]].
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> next_;
  std::unique_ptr<std::uint32_t[]> values_;
};

// The smaller and the larger number by masks, not branches: the compiler
// branches on `std::min` of point numbers, and on mesh data those branches
// are coin tosses.
inline std::uint32_t smaller(std::uint32_t a, std::uint32_t b) {
  return b ^ ((a ^ b) & (0u - static_cast<std::uint32_t>(a < b)));
}
inline std::uint32_t larger(std::uint32_t a, std::uint32_t b) {
  return a ^ ((a ^ b) & (0u - static_cast<std::uint32_t>(a < b)));
}

// The two smallest of a tetrahedron's four point numbers, as its sorted
// corners begin (every face starts at one of them): by compares, as a
// library sort of four numbers is a call per tetrahedron.
inline std::array<std::uint32_t, 2> two_smallest(const std::array<std::uint32_t, 4>& t) {
  const std::uint32_t a = smaller(t[0], t[1]);
  const std::uint32_t b = larger(t[0], t[1]);
  const std::uint32_t c = smaller(t[2], t[3]);
  const std::uint32_t d = larger(t[2], t[3]);
  return {smaller(a, c), smaller(larger(a, c), smaller(b, d))};
}

}  // namespace vossic::tools::tetrahedralize::containers
