#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::tetrahedralize::containers::table {

// One list of values per point: row k − 1 belongs to the 1-based point
// number k. Rows keep the order in which values were pushed.
template <typename T>
class Table {
 public:
  Table() = default;
  explicit Table(std::size_t row_count) : rows_(row_count) {}

  std::size_t row_count() const { return rows_.size(); }

  void push(std::uint32_t point, T value) { rows_[row_position(point)].push_back(std::move(value)); }

  // Gives every row room for the given number of values (entry k − 1 for
  // point k): a row grown by pushes alone is moved each time it doubles.
  void reserve(const std::vector<std::uint32_t>& lengths) {
    for (std::size_t k = 0; k < rows_.size() && k < lengths.size(); ++k) rows_[k].reserve(lengths[k]);
  }

  std::span<const T> row(std::uint32_t point) const { return rows_[row_position(point)]; }

 private:
  std::size_t row_position(std::uint32_t point) const {
    if (point == 0 || point > rows_.size()) {
      error::fault("a table has no row for point " + std::to_string(point));
    }
    return static_cast<std::size_t>(point) - 1;
  }

  std::vector<std::vector<T>> rows_;
};

}  // namespace vossic::tools::tetrahedralize::containers::table

namespace vossic::tools::tetrahedralize::containers {
using table::Table;
}
