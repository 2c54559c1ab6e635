#include "core/collision/sorted_contacts.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "core/error/internal_fault.hpp"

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

void SortedContacts::merge(std::span<const TetrahedronPair> keys, std::span<const Contact> incoming,
                           OnRepeat on_repeat) {
  error::ensure(keys.size() == incoming.size(), "every merged contact has its pair");
  error::ensure(std::ranges::adjacent_find(keys, std::greater_equal<>{}) == keys.end(),
                "contacts are merged in ascending pair order without repeats");

  // Pairs held already are settled in place; the rest are counted so the
  // vectors grow once.
  std::size_t fresh = 0;
  auto held = keys_.begin();
  for (std::size_t k = 0; k < keys.size(); ++k) {
    held = std::lower_bound(held, keys_.end(), keys[k]);
    if (held != keys_.end() && *held == keys[k]) {
      if (on_repeat == OnRepeat::Replace) contacts_[static_cast<std::size_t>(held - keys_.begin())] = incoming[k];
    } else {
      ++fresh;
    }
  }
  if (fresh == 0) return;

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

}  // namespace vossic::collision::sorted_contacts
