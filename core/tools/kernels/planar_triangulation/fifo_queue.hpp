#pragma once

#include <cstddef>
#include <vector>

namespace vossic::tools::planar_triangulation {

// A first-in first-out queue on one vector: entries are taken by moving a
// head index, and the storage is reused once the queue runs empty. Cheaper
// to hold by the thousand than node-based queues.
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
    }
    return item;
  }

 private:
  std::vector<T> items_;
  std::size_t head_ = 0;
};

}  // namespace vossic::tools::planar_triangulation
