#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/tools/kernels/planar_triangulation/planar_types.hpp"

namespace vossic::tools::planar_triangulation {

// Lists of the store grow to millions of entries on very refined inputs. A
// vector growing past its room copies itself whole into fresh memory in one
// step (tens of megabytes, and every fresh page faults), where no flag can
// be read. These helpers do the same work a slice at a time, reading the
// flag between slices (never before the first: a short list is never
// given up for a flag set before it).
inline constexpr std::size_t kSliceBytes = std::size_t{1} << 18;

template <typename T>
constexpr std::size_t slice_entries() {
  return std::max<std::size_t>(1, kSliceBytes / sizeof(T));
}

// Gives `list` room for at least `count` entries, at least doubling its room
// when it has too little, its entries copied over slice by slice. False,
// the list unchanged, when `cancel` is found set.
template <typename T>
bool make_room_sliced(std::vector<T>& list, std::size_t count, const CancelFlag& cancel) {
  if (list.capacity() >= count) return true;
  std::vector<T> larger;
  larger.reserve(std::max(count, 2 * list.capacity()));
  for (std::size_t start = 0; start < list.size(); start += slice_entries<T>()) {
    if (start > 0 && cancel.load(std::memory_order_relaxed) != 0) return false;
    const std::size_t end = std::min(list.size(), start + slice_entries<T>());
    larger.insert(larger.end(), list.begin() + static_cast<std::ptrdiff_t>(start),
                  list.begin() + static_cast<std::ptrdiff_t>(end));
  }
  list.swap(larger);
  return true;
}

// Makes `list` `count` copies of `value`, slice by slice. False (the list
// then shorter) when `cancel` is found set.
template <typename T>
bool assign_sliced(std::vector<T>& list, std::size_t count, const T& value, const CancelFlag& cancel) {
  list.clear();
  list.reserve(count);  // empty: nothing is copied
  while (list.size() < count) {
    if (!list.empty() && cancel.load(std::memory_order_relaxed) != 0) return false;
    list.insert(list.end(), std::min(count - list.size(), slice_entries<T>()), value);
  }
  return true;
}

}  // namespace vossic::tools::planar_triangulation
