#include "core/collision/sorted_contacts.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "core/error/internal_fault.hpp"
#include "core/parallel/for_each_chunk.hpp"

namespace vossic::collision::sorted_contacts {

std::size_t SortedContacts::lower_bound(const TetrahedronPair& pair) const {
  return static_cast<std::size_t>(std::ranges::lower_bound(keys_, pair) - keys_.begin());
}

Contact* SortedContacts::find(const TetrahedronPair& pair) {
  return const_cast<Contact*>(std::as_const(*this).find(pair));
}

const Contact* SortedContacts::find(const TetrahedronPair& pair) const {
  const std::size_t at = lower_bound(pair);
  return at < keys_.size() && keys_[at] == pair ? &contacts_[at] : nullptr;
}

Contact& SortedContacts::at(const TetrahedronPair& pair) {
  return const_cast<Contact&>(std::as_const(*this).at(pair));
}

const Contact& SortedContacts::at(const TetrahedronPair& pair) const {
  const Contact* found = find(pair);
  error::ensure(found != nullptr, "a looked-up contact is held");
  return *found;
}

namespace {

// Below this many contacts in the merged list one thread merges in place:
// starting the workers would cost more than they save.
constexpr std::size_t kParallelMerge = 8192;
// Merged positions one worker fills at a time.
constexpr std::size_t kPositionsPerChunk = 2048;

}  // namespace

void SortedContacts::merge(std::span<const TetrahedronPair> keys, std::span<const Contact> incoming,
                           OnRepeat on_repeat, parallel::WorkerPool* pool) {
  error::ensure(keys.size() == incoming.size(), "every merged contact has its pair");
  error::ensure(std::ranges::adjacent_find(keys, std::greater_equal<>{}) == keys.end(),
                "contacts are merged in ascending pair order without repeats");

  // Pairs held already are settled in place; the rest are listed with where
  // they land: after the held pairs below them and the new pairs before them.
  std::vector<Insertion> insertions;
  auto held = keys_.begin();
  for (std::size_t k = 0; k < keys.size(); ++k) {
    held = std::lower_bound(held, keys_.end(), keys[k]);
    if (held != keys_.end() && *held == keys[k]) {
      if (on_repeat == OnRepeat::Replace) contacts_[static_cast<std::size_t>(held - keys_.begin())] = incoming[k];
    } else {
      insertions.push_back({static_cast<std::size_t>(held - keys_.begin()) + insertions.size(), k});
    }
  }
  if (insertions.empty()) return;
  const std::size_t merged = keys_.size() + insertions.size();
  if (pool == nullptr || merged < kParallelMerge ||
      pool->threads_for((merged + kPositionsPerChunk - 1) / kPositionsPerChunk) <= 1) {
    merge_in_place(keys, incoming, insertions.size());
  } else {
    merge_in_ranges(keys, incoming, insertions, *pool);
  }
}

void SortedContacts::merge_in_place(std::span<const TetrahedronPair> keys, std::span<const Contact> incoming,
                                    std::size_t fresh) {
  // From the back: every held contact after a new pair moves up by the number
  // of new pairs after it; the writes never overtake the unread contacts, and
  // once the last new pair is placed the contacts before it are in place.
  std::size_t read = keys_.size();
  std::size_t write = read + fresh;
  keys_.resize(write);
  contacts_.resize(write);
  for (std::size_t k = keys.size(); k-- > 0 && write != read;) {
    while (read > 0 && keys_[read - 1] > keys[k]) {
      --read;
      --write;
      keys_[write] = keys_[read];
      contacts_[write] = contacts_[read];
    }
    if (read > 0 && keys_[read - 1] == keys[k]) continue;  // held: settled above
    --write;
    keys_[write] = keys[k];
    contacts_[write] = incoming[k];
  }
}

void SortedContacts::merge_in_ranges(std::span<const TetrahedronPair> keys, std::span<const Contact> incoming,
                                     std::span<const Insertion> insertions, parallel::WorkerPool& pool) {
  const std::size_t merged = keys_.size() + insertions.size();
  spare_keys_.resize(merged);
  spare_contacts_.resize(merged);
  // A held contact before which i new pairs landed moves up by i.
  parallel::for_each_chunk(&pool, merged, kPositionsPerChunk, [&](std::size_t begin, std::size_t end) {
    std::size_t i = static_cast<std::size_t>(
        std::ranges::partition_point(insertions, [&](const Insertion& insertion) { return insertion.merged < begin; }) -
        insertions.begin());
    std::size_t position = begin;
    while (position < end) {
      const std::size_t next = i < insertions.size() ? std::min(insertions[i].merged, end) : end;
      std::copy(keys_.begin() + static_cast<std::ptrdiff_t>(position - i),
                keys_.begin() + static_cast<std::ptrdiff_t>(next - i),
                spare_keys_.begin() + static_cast<std::ptrdiff_t>(position));
      std::copy(contacts_.begin() + static_cast<std::ptrdiff_t>(position - i),
                contacts_.begin() + static_cast<std::ptrdiff_t>(next - i),
                spare_contacts_.begin() + static_cast<std::ptrdiff_t>(position));
      position = next;
      if (position == end) break;
      spare_keys_[position] = keys[insertions[i].incoming];
      spare_contacts_[position] = incoming[insertions[i].incoming];
      ++position;
      ++i;
    }
  });
  keys_.swap(spare_keys_);
  contacts_.swap(spare_contacts_);
}

}  // namespace vossic::collision::sorted_contacts
