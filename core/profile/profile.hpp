#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vossic::profile {

// The time spent in one named stage of a repeated process.
struct Stage {
  std::string_view name;    // a literal: the record keeps the view, not a copy
  double seconds = 0.0;     // wall time of every entry, s
  std::uint64_t count = 0;  // entries
};

// A named total counted while a process runs (rows solved, iterations).
struct Counter {
  std::string_view name;    // a literal, as for Stage
  std::uint64_t value = 0;  // sum of what was added
};

// What a profiled process recorded: its stages and counters in the order
// each was first met. Stages may nest (an outer stage and the stages within
// it each keep their own time); the owner of the process documents which
// stages make up its whole. Filled from one thread at a time.
struct Profile {
  std::vector<Stage> stages;
  std::vector<Counter> counters;

  // Adds one entry of `seconds` to the stage, appending it when new.
  void add_time(std::string_view stage, double seconds);
  // Adds `amount` to the counter, appending it when new.
  void add(std::string_view counter, std::uint64_t amount);
  // The stage or counter of that name; null when never recorded.
  const Stage* stage(std::string_view name) const;
  const Counter* counter(std::string_view name) const;
  // Adds every stage and counter of `other` to this one's.
  void merge(const Profile& other);
  // Forgets every stage and counter.
  void clear();
};

// Times a run of consecutive stages into a profile: each lap records the
// time since the previous lap (or the start) under the lap's stage, and the
// end records the whole span under `whole`. Laps leave no gaps, so the
// stages of one clock add up to its whole. Without a sink it reads no clock
// and records nothing: an unprofiled process pays one branch per lap.
class StageClock {
 public:
  // An empty `whole` records the laps alone.
  StageClock(Profile* sink, std::string_view whole);
  ~StageClock() { stop(); }
  StageClock(const StageClock&) = delete;
  StageClock& operator=(const StageClock&) = delete;

  // Records the time since the last lap (or the start) under `stage`.
  void lap(std::string_view stage);
  // Records the whole span once; later calls and laps record nothing.
  void stop();

 private:
  Profile* sink_;
  std::string_view whole_;
  std::chrono::steady_clock::time_point start_{};
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace vossic::profile
