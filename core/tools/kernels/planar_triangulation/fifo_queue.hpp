#pragma once

#include <cstddef>
#include <vector>

namespace vossic::tools::planar_triangulation {

// A first-in first-out queue on one vector: entries are taken by moving a
// head index, and the storage is reused once the queue runs empty or its
// taken entries fill half of it (a queue that is fed as fast as it is served
// never runs empty, and would otherwise keep every entry it ever held).
// Cheaper to hold by the thousand than node-based queues.
template <typename T>
class FifoQueue {
 public:
  bool empty() const { return head_ == items_.size(); }
  std::size_t size() const { return items_.size() - head_; }
  void push(const T& item) { items_.push_back(item); }
  // The front entry, removed. The queue must not be empty.
  T take() {
    T item = items_[head_++];
    if (head_ == items_.size()) {
      items_.clear();
      head_ = 0;
    } else if (head_ >= kShortestCompaction && 2 * head_ >= items_.size()) {
      // Moves at most as many entries as were taken since the last time.
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    return item;
  }
  // Removes the entries `drop` answers true for, keeping the others in
  // order; `drop` sees every entry once, front to back.
  template <typename Drop>
  void drop_if(Drop&& drop) {
    std::size_t kept = 0;
    for (std::size_t i = head_; i < items_.size(); ++i) {
      if (!drop(items_[i])) items_[kept++] = items_[i];
    }
    items_.resize(kept);
    head_ = 0;
  }

 private:
  // Short queues are left alone: moving a few entries often costs more than
  // the room it saves.
  static constexpr std::size_t kShortestCompaction = 4096;
  std::vector<T> items_;
  std::size_t head_ = 0;
};

}  // namespace vossic::tools::planar_triangulation
