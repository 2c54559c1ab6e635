#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace vossic::tools::tetrahedralize::mesh {

// A triangle's corners in ascending order, the key of the sets below, by
// three compares and swaps: the library's sort of three numbers is a call
// dearer than the lookup the key is for.
inline std::array<std::uint32_t, 3> sorted_triangle(std::array<std::uint32_t, 3> key) {
  if (key[0] > key[1]) std::swap(key[0], key[1]);
  if (key[1] > key[2]) std::swap(key[1], key[2]);
  if (key[0] > key[1]) std::swap(key[0], key[1]);
  return key;
}

// The keys of a set of sorted point tuples filed under their smallest
// number, the others side by side: a point is on a few boundary edges or
// surface faces at most, so a membership test scans one short row of
// adjacent numbers instead of hashing into a large table.
template <std::size_t N>
class SmallestCornerRows {
 public:
  using Key = std::array<std::uint32_t, N>;
  // A key without its smallest number.
  using Tail = std::array<std::uint32_t, N - 1>;

  SmallestCornerRows() = default;

  // The set of the given sorted keys, repeats allowed: filed by counting,
  // then each row sorted and cleared of repeats, with no hashing at all.
  explicit SmallestCornerRows(std::span<const Key> keys) {
    std::uint32_t largest = 0;
    for (const Key& key : keys) largest = std::max(largest, key[0]);
    starts_.assign(keys.empty() ? 1 : static_cast<std::size_t>(largest) + 2, 0);
    for (const Key& key : keys) ++starts_[key[0] + 1];
    for (std::size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
    others_.resize(keys.size());
    std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (const Key& key : keys) others_[next[key[0]]++] = tail(key);
    std::uint32_t kept = 0;
    for (std::size_t k = 0; k + 1 < starts_.size(); ++k) {
      const std::uint32_t first = starts_[k];
      const std::uint32_t last = starts_[k + 1];
      sort_row(first, last);
      starts_[k] = kept;
      for (std::uint32_t i = first; i < last; ++i) {
        if (i == first || !same(others_[i], others_[i - 1])) others_[kept++] = others_[i];
      }
    }
    starts_.back() = kept;
    others_.resize(kept);
  }

  // The set of the keys of both, filed as the constructor files them from
  // both key lists at once: each row is the merge of two sorted rows, with
  // no sorting.
  static SmallestCornerRows united(const SmallestCornerRows& a, const SmallestCornerRows& b) {
    const auto row_count = [](const SmallestCornerRows& set) {
      return set.starts_.empty() ? 0 : set.starts_.size() - 1;
    };
    const std::size_t rows = std::max(row_count(a), row_count(b));
    SmallestCornerRows u;
    u.starts_.assign(rows + 1, 0);
    u.others_.reserve(a.others_.size() + b.others_.size());
    const auto row = [](const SmallestCornerRows& set, std::size_t k) -> std::pair<std::uint32_t, std::uint32_t> {
      if (k + 1 >= set.starts_.size()) return {0, 0};
      return {set.starts_[k], set.starts_[k + 1]};
    };
    for (std::size_t k = 0; k < rows; ++k) {
      u.starts_[k] = static_cast<std::uint32_t>(u.others_.size());
      auto [i, i_end] = row(a, k);
      auto [j, j_end] = row(b, k);
      while (i < i_end || j < j_end) {
        if (j == j_end || (i < i_end && less(a.others_[i], b.others_[j]))) {
          u.others_.push_back(a.others_[i++]);
        } else if (i == i_end || less(b.others_[j], a.others_[i])) {
          u.others_.push_back(b.others_[j++]);
        } else {
          u.others_.push_back(a.others_[i++]);
          ++j;
        }
      }
    }
    u.starts_[rows] = static_cast<std::uint32_t>(u.others_.size());
    return u;
  }

  // The keys, by smallest number and then ascending.
  std::vector<Key> keys() const {
    std::vector<Key> all;
    all.reserve(others_.size());
    for (std::size_t k = 0; k + 1 < starts_.size(); ++k) {
      for (std::uint32_t i = starts_[k]; i < starts_[k + 1]; ++i) {
        Key key{};
        key[0] = static_cast<std::uint32_t>(k);
        std::copy(others_[i].begin(), others_[i].end(), key.begin() + 1);
        all.push_back(key);
      }
    }
    return all;
  }
  std::size_t size() const { return others_.size(); }

  // Whether the sorted key is in the set.
  bool contains(const Key& key) const {
    if (static_cast<std::size_t>(key[0]) + 1 >= starts_.size()) return false;
    const Tail wanted = tail(key);
    for (std::uint32_t k = starts_[key[0]]; k < starts_[key[0] + 1]; ++k) {
      if (same(others_[k], wanted)) return true;
    }
    return false;
  }

  // The keys filed under the number k, without it, in ascending order.
  std::span<const Tail> row(std::uint32_t k) const {
    if (static_cast<std::size_t>(k) + 1 >= starts_.size()) return {};
    return {others_.data() + starts_[k], others_.data() + starts_[k + 1]};
  }

 private:

  // Number by number: the array's own comparison is a library call that
  // costs more than the two or three numbers it compares.
  static bool same(const Tail& a, const Tail& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  static bool less(const Tail& a, const Tail& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return a[i] < b[i];
    }
    return false;
  }

  // Rows are a few entries long: insertion sort, the library's sort only
  // for the rare long row.
  void sort_row(std::uint32_t first, std::uint32_t last) {
    constexpr std::uint32_t kShortRow = 16;
    if (last - first > kShortRow) {
      std::sort(others_.begin() + first, others_.begin() + last, less);
      return;
    }
    for (std::uint32_t i = first + 1; i < last; ++i) {
      const Tail moving = others_[i];
      std::uint32_t j = i;
      for (; j > first && less(moving, others_[j - 1]); --j) others_[j] = others_[j - 1];
      others_[j] = moving;
    }
  }

  static Tail tail(const Key& key) {
    Tail rest{};
    std::copy(key.begin() + 1, key.end(), rest.begin());
    return rest;
  }

  // Row k spans others_[starts_[k]] to others_[starts_[k + 1]].
  std::vector<std::uint32_t> starts_;
  std::vector<Tail> others_;
};

}  // namespace vossic::tools::tetrahedralize::mesh
