#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "core/parallel/claims.hpp"
#include "core/parallel/spin_wait.hpp"
#include "core/parallel/team.hpp"
#include "core/parallel/thread_source.hpp"

namespace vossic::parallel {

// The body's handle on its team: runs passes of the member job over the chunks.
template <class MemberJob>
class TeamHandle {
 public:
  TeamHandle(MemberJob& job, std::size_t chunks, Team* team) : job_(&job), chunks_(chunks), team_(team) {}

  // Runs the member job once on every member (the calling thread is member 0)
  // and returns when all have finished this pass. Raises again the fault of the
  // calling thread's share or, failing that, the first fault a helper recorded
  // in this pass. Everything the calling thread wrote before the call is seen
  // by every member; everything members wrote is seen after the return.
  void run_pass() {
    if (team_ == nullptr) {
      Claims claims = Claims::range(chunks_);
      std::exception_ptr fault = team_detail::run_member(*job_, 0, claims);
      ++passes_;
      if (fault) std::rethrow_exception(fault);
      return;
    }
    const std::uint64_t pass = passes_;
    team_->generation.value.store(pass + 1, std::memory_order_release);
    Claims claims(team_->claim.value, team_->pass_base(pass, chunks_), chunks_);
    std::exception_ptr own_fault = team_detail::run_member(*job_, 0, claims);
    const std::uint64_t target = (pass + 1) * (team_->members - 1);
    spin_then_yield([&] { return team_->done.value.load(std::memory_order_acquire) >= target; });
    std::exception_ptr helper_fault = team_->take_fault();
    // The pass is spent either way: a later pass opens a new generation.
    ++passes_;
    if (own_fault) std::rethrow_exception(own_fault);
    if (helper_fault) std::rethrow_exception(helper_fault);
  }

  // Passes run so far.
  std::uint64_t passes() const { return passes_; }
  // Threads sharing each pass, the calling thread included.
  std::size_t members() const { return team_ == nullptr ? 1 : static_cast<std::size_t>(team_->members); }
  std::size_t chunks() const { return chunks_; }

 private:
  MemberJob* job_;
  std::size_t chunks_;
  Team* team_;  // absent when the calling thread works alone
  std::uint64_t passes_ = 0;
};

// Runs body(TeamHandle&) on the calling thread while min(workers, chunks,
// processors available) − 1 helper threads stand by to share its passes; the
// helpers are started once here, not per pass. member_job(member, claims) is
// shared by all members: it must draw its Claims until they are exhausted and
// write results only into places of its own (results are combined by the body,
// in chunk order, so they do not depend on the team size). Returns the body's
// result. On every exit, normal or by a fault of the body or a member, every
// started helper is released and joined before this returns or raises.
// A thread that cannot be started just makes the team smaller.
template <class MemberJob, class Body>
decltype(auto) with_team_on(const ThreadSource& source, std::size_t workers, std::size_t chunks,
                            MemberJob&& member_job, Body&& body) {
  using Job = std::remove_reference_t<MemberJob>;
  const std::size_t threads = std::min({workers, chunks, source.available_parallelism()});
  if (threads <= 1) {
    TeamHandle<Job> alone(member_job, chunks, nullptr);
    return std::invoke(std::forward<Body>(body), alone);
  }
  // Sized by the threads that can run, never by the caller's worker count.
  team_detail::TeamCrew crew(threads - 1);
  for (std::size_t helper = 0; helper + 1 < threads; ++helper) {
    StartGate& gate = crew.gate(helper);
    const std::size_t member = helper + 1;
    const bool started = source.start(crew.scope(), [&crew, &gate, &member_job, chunks, member] {
      team_detail::serve(crew, gate, member_job, chunks, member);
    });
    if (!started) break;
  }
  TeamHandle<Job> handle(member_job, chunks, crew.open());
  return std::invoke(std::forward<Body>(body), handle);
}

// with_team_on with the platform's threads.
template <class MemberJob, class Body>
decltype(auto) with_team(std::size_t workers, std::size_t chunks, MemberJob&& member_job, Body&& body) {
  return with_team_on(SystemThreads{}, workers, chunks, std::forward<MemberJob>(member_job), std::forward<Body>(body));
}

}  // namespace vossic::parallel
