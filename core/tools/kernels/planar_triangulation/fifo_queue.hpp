#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace vossic::tools::planar_triangulation {

// A first-in first-out queue in pages of fixed size: a page is made when
// the back needs one and freed as soon as its entries are taken, so the
// queue holds about what it holds now, and growing never copies its entries
// (one push of a queue of millions would otherwise move megabytes at once).
// An empty queue holds no page: cheap to hold by the thousand.
template <typename T>
class FifoQueue {
 public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  void push(const T& item) {
    const std::size_t back = head_ + size_;
    if (back == kPageSize * pages_.size()) pages_.push_back(std::make_unique<Page>());
    (*pages_[back / kPageSize])[back % kPageSize] = item;
    ++size_;
  }

  // The front entry, removed. The queue must not be empty.
  T take() {
    const T item = (*pages_[head_ / kPageSize])[head_ % kPageSize];
    ++head_;
    --size_;
    if (size_ == 0) {
      pages_.clear();
      head_ = 0;
    } else if (head_ % kPageSize == 0) {
      pages_[head_ / kPageSize - 1].reset();
      // The spent pages' slots go once they fill half the list.
      if (2 * head_ >= kPageSize * pages_.size()) {
        pages_.erase(pages_.begin(), pages_.begin() + static_cast<std::ptrdiff_t>(head_ / kPageSize));
        head_ = 0;
      }
    }
    return item;
  }

  // Removes the entries `drop` answers true for, keeping the others in
  // order; `drop` sees every entry once, front to back.
  template <typename Drop>
  void drop_if(Drop&& drop) {
    std::size_t kept = head_;
    for (std::size_t i = head_; i < head_ + size_; ++i) {
      const T& item = (*pages_[i / kPageSize])[i % kPageSize];
      if (drop(item)) continue;
      (*pages_[kept / kPageSize])[kept % kPageSize] = item;
      ++kept;
    }
    size_ = kept - head_;
    pages_.resize(size_ == 0 ? 0 : (kept + kPageSize - 1) / kPageSize);
    if (size_ == 0) head_ = 0;
  }

 private:
  static constexpr std::size_t kPageSize = 512;
  using Page = std::array<T, kPageSize>;
  std::vector<std::unique_ptr<Page>> pages_;  // null before head_'s page: spent
  std::size_t head_ = 0;                      // the front entry, counted from the first page's start
  std::size_t size_ = 0;
};

}  // namespace vossic::tools::planar_triangulation
