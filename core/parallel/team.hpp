#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/parallel/claims.hpp"

namespace vossic::parallel {

// What the members of one solver team share. Members wait for a counter by
// pausing briefly and then blocking; whoever raises a counter wakes the
// blocked ones.
class Team {
 public:
  TeamCounter generation;  // passes opened so far; pass r is open once this is at least r + 1
  TeamCounter done;        // (helper, pass) completions; (r + 1)·(members − 1) after pass r
  std::uint64_t members = 1;          // helpers engaged + the calling thread
  std::atomic<bool> finished{false};  // the body has ended: helpers leave at the next generation
  std::vector<TeamCounter> cursors;   // one per member: tickets drawn from its home range this pass
  bool home_ranges_only = false;      // the open pass gives each member exactly its home range; set before it opens

  explicit Team(std::size_t member_count) : members(member_count), cursors(member_count) {}

  // Opens pass `pass` (counted from 0): what the calling thread wrote before
  // is seen by every member that sees the pass open.
  void open_pass(std::uint64_t pass);
  // A helper has finished the current pass; its writes are seen by whoever
  // sees the count.
  void count_done();
  // Sets finished and raises the generation once more, so that every helper
  // leaves.
  void finish();
  // Returns once counter ≥ target.
  void wait_at_least(const TeamCounter& counter, std::uint64_t target);

  // Keeps the first fault a helper raised until the calling thread takes it.
  void record_fault(std::exception_ptr fault);
  std::exception_ptr take_fault();

  // Member `member`'s claims on the open pass.
  Claims claims(std::size_t member, std::size_t chunks) {
    return home_ranges_only ? Claims::home(members, member, chunks) : Claims(cursors, member, chunks);
  }

 private:
  void wake_sleepers();

  alignas(128) std::atomic<std::uint32_t> sleepers_{0};  // members blocked in wait_at_least
  std::mutex sleep_mutex_;
  std::condition_variable wake_;
  std::mutex fault_mutex_;
  std::exception_ptr fault_;
};

namespace team_detail {

// Runs one member's share of a pass and returns its fault, if any. Whatever
// happened, the claims are drawn to exhaustion afterwards, so that every
// ticket of the pass is spent when the pass ends.
template <class MemberJob>
std::exception_ptr run_member(MemberJob& job, std::size_t member, Claims& claims) {
  std::exception_ptr fault;
  try {
    std::invoke(job, member, claims);
    if (!claims.exhausted()) error::fault("a member job draws every chunk of its pass");
  } catch (...) {
    fault = std::current_exception();
  }
  while (claims.next()) {
  }
  return fault;
}

// A helper's part in a team: work every pass until the team finishes. Job
// faults are recorded in the team, never thrown out of the helper.
template <class MemberJob>
void serve(Team& team, MemberJob& job, std::size_t chunks, std::size_t member) {
  for (std::uint64_t pass = 0;; ++pass) {
    team.wait_at_least(team.generation, pass + 1);
    if (team.finished.load(std::memory_order_relaxed)) return;
    Claims claims = team.claims(member, chunks);
    if (std::exception_ptr fault = run_member(job, member, claims)) team.record_fault(fault);
    team.count_done();
  }
}

// Ends the team when the body ends, normally or by a fault.
class TeamFinisher {
 public:
  explicit TeamFinisher(Team& team) : team_(team) {}
  TeamFinisher(const TeamFinisher&) = delete;
  TeamFinisher& operator=(const TeamFinisher&) = delete;
  ~TeamFinisher() { team_.finish(); }

 private:
  Team& team_;
};

}  // namespace team_detail

}  // namespace vossic::parallel
