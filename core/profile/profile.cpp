/*
 * Accumulates seconds and counts under names, and times consecutive stretches of work into them. A
 * StageClock measures from its construction and hands each lap, and at stop the whole span, to its
 * sink through add_time. Without a sink it does nothing.
 */
#include "core/profile/profile.hpp"

#include <algorithm>

namespace vossic::profile {

namespace {

// Profiles hold a dozen or two names, so a scan beats a map; the order of
// first use is also the order a report prints.
template <typename Entry>
Entry& entry(std::vector<Entry>& entries, std::string_view name) {
  const auto found = std::ranges::find(entries, name, &Entry::name);
  if (found != entries.end()) return *found;
  // Appending may move the entries, so a returned reference holds only until the next new name.
  return entries.emplace_back(Entry{.name = name});
}

// Unlike entry, a lookup adds nothing: an unknown name gives null.
template <typename Entry>
const Entry* find(const std::vector<Entry>& entries, std::string_view name) {
  const auto found = std::ranges::find(entries, name, &Entry::name);
  return found == entries.end() ? nullptr : &*found;
}

}  // namespace

void Profile::add_time(std::string_view stage, double seconds) {
  Stage& record = entry(stages, stage);
  record.seconds += seconds;
  record.count += 1;
}

void Profile::add(std::string_view counter, std::uint64_t amount) { entry(counters, counter).value += amount; }

const Stage* Profile::stage(std::string_view name) const { return find(stages, name); }

const Counter* Profile::counter(std::string_view name) const { return find(counters, name); }

void Profile::merge(const Profile& other) {
  for (const Stage& stage : other.stages) {
    Stage& record = entry(stages, stage.name);
    record.seconds += stage.seconds;
    record.count += stage.count;
  }
  // Names new to this profile are appended in the other's order.
  for (const Counter& counter : other.counters) add(counter.name, counter.value);
}

void Profile::clear() {
  stages.clear();
  counters.clear();
}

StageClock::StageClock(Profile* sink, std::string_view whole) : sink_(sink), whole_(whole) {
  if (sink_ != nullptr) start_ = last_ = std::chrono::steady_clock::now();
}

void StageClock::lap(std::string_view stage) {
  if (sink_ == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  sink_->add_time(stage, std::chrono::duration<double>(now - last_).count());
  // Reusing the same reading leaves no gap: laps at 2 s and 5 s record 2 and 3.
  last_ = now;
}

void StageClock::stop() {
  if (sink_ == nullptr) return;
  if (!whole_.empty()) sink_->add_time(whole_, std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
  // Later laps and stops do nothing, so the whole is recorded once.
  sink_ = nullptr;
}

}  // namespace vossic::profile
