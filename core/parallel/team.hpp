#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/error/internal_fault.hpp"
#include "core/parallel/claims.hpp"
#include "core/parallel/spin_wait.hpp"
#include "core/parallel/start_gate.hpp"
#include "core/parallel/thread_scope.hpp"

namespace vossic::parallel {

// A counter alone on its own 128-byte line (two cache lines, because adjacent
// line prefetching pairs them), so that the members spinning on one counter do
// not slow the writers of another.
struct alignas(128) TeamCounter {
  std::atomic<std::uint64_t> value{0};
};

// What the members of one solver team share.
struct Team {
  TeamCounter generation;  // passes opened so far; pass r is open once this is at least r + 1
  TeamCounter done;        // (helper, pass) completions; (r + 1)·(members − 1) after pass r
  TeamCounter claim;       // ticket counter, never reset between passes
  std::uint64_t members = 1;  // helpers started + the calling thread
  std::atomic<bool> finished{false};  // the body has ended: helpers leave at the next generation

  // Keeps the first fault a helper raised until the calling thread takes it.
  void record_fault(std::exception_ptr fault);
  std::exception_ptr take_fault();

  // Ticket number of the first ticket of pass `pass`: each pass takes one
  // ticket per 4 chunks plus one empty draw per member.
  std::uint64_t pass_base(std::uint64_t pass, std::size_t chunks) const {
    return pass * (members + tickets_for(chunks));
  }

 private:
  std::mutex fault_mutex_;
  std::exception_ptr fault_;
};

namespace team_detail {

// Runs one member's share of a pass and returns its fault, if any. Whatever
// happened, the claims are drawn to exhaustion afterwards so that the ticket
// counter stays in step for the passes that follow.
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

// The helpers of one team call: their start gates, their threads and the team
// they join. Ending the crew, on any path, closes the gates not yet opened,
// lets a formed team's helpers leave and joins every started thread.
class TeamCrew {
 public:
  explicit TeamCrew(std::size_t helpers);
  TeamCrew(const TeamCrew&) = delete;
  TeamCrew& operator=(const TeamCrew&) = delete;
  ~TeamCrew();

  StartGate& gate(std::size_t helper) { return gates_[helper]; }
  ThreadScope& scope() { return scope_; }
  // The team, once formed; read by helpers only after their gate opened.
  Team* team() { return team_ ? &*team_ : nullptr; }
  // Forms the team of the helpers that started and opens their gates; none
  // when no helper started.
  Team* open();

 private:
  std::optional<Team> team_;
  std::unique_ptr<StartGate[]> gates_;
  std::size_t gate_count_;
  ThreadScope scope_;
};

// A helper's life: wait at the gate, then work every pass until the team
// finishes. Job faults are recorded in the team, never thrown out of the thread.
template <class MemberJob>
void serve(TeamCrew& crew, StartGate& gate, MemberJob& job, std::size_t chunks, std::size_t member) {
  if (!gate.receive()) return;
  Team* team = crew.team();
  if (team == nullptr) return;  // open() forms the team before any gate opens
  for (std::uint64_t pass = 0;; ++pass) {
    spin_then_yield([&] { return team->generation.value.load(std::memory_order_acquire) > pass; });
    if (team->finished.load(std::memory_order_relaxed)) return;
    Claims claims(team->claim.value, team->pass_base(pass, chunks), chunks);
    if (std::exception_ptr fault = run_member(job, member, claims)) team->record_fault(fault);
    team->done.value.fetch_add(1, std::memory_order_release);
  }
}

}  // namespace team_detail

}  // namespace vossic::parallel
