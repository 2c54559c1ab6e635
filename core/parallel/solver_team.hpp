#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/parallel/claims.hpp"
#include "core/parallel/team.hpp"
#include "core/parallel/worker_pool.hpp"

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
  void run_pass() { run(false); }

  // Runs a pass as run_pass does, except that every member's claims are
  // exactly its home range (Claims::home), which no other member draws: the
  // same contiguous rows for the same member in every such pass, member 0
  // first, so that a member can go on with a running sum that its predecessor
  // passed on. Alone, the calling thread claims every chunk.
  void run_home_pass() { run(true); }

  // Passes run so far.
  std::uint64_t passes() const { return passes_; }
  // Threads sharing each pass, the calling thread included.
  std::size_t members() const { return team_ == nullptr ? 1 : static_cast<std::size_t>(team_->members); }
  std::size_t chunks() const { return chunks_; }

 private:
  void run(bool home_ranges_only) {
    if (team_ == nullptr) {
      Claims claims = Claims::range(chunks_);
      std::exception_ptr fault = team_detail::run_member(*job_, 0, claims);
      ++passes_;
      if (fault) std::rethrow_exception(fault);
      return;
    }
    const std::uint64_t pass = passes_;
    team_->home_ranges_only = home_ranges_only;
    team_->open_pass(pass);
    Claims claims = team_->claims(0, chunks_);
    std::exception_ptr own_fault = team_detail::run_member(*job_, 0, claims);
    team_->wait_at_least(team_->done, (pass + 1) * (team_->members - 1));
    std::exception_ptr helper_fault = team_->take_fault();
    // The pass is spent either way: a later pass opens a new generation.
    ++passes_;
    if (own_fault) std::rethrow_exception(own_fault);
    if (helper_fault) std::rethrow_exception(helper_fault);
  }

  MemberJob* job_;
  std::size_t chunks_;
  Team* team_;  // absent when the calling thread works alone
  std::uint64_t passes_ = 0;
};

// Runs body(TeamHandle&) on the calling thread while min(workers, chunks, the
// pool's threads) − 1 helpers of `pool` stand by to share its passes; they
// join once here, not per pass, and go back to the pool when the body ends.
// member_job(member, claims) is shared by all members: it must draw its Claims
// until they are exhausted and write results only into places of its own
// (results are combined by the body, in chunk order, so they do not depend on
// the team size). Returns the body's result. On every exit, normal or by a
// fault of the body or a member, every helper has left the team before this
// returns or raises. Helpers the pool cannot start just make the team smaller.
template <class MemberJob, class Body>
auto with_team(WorkerPool& pool, std::size_t workers, std::size_t chunks, MemberJob&& member_job, Body&& body) {
  using Job = std::remove_reference_t<MemberJob>;
  using Result = std::invoke_result_t<Body&, TeamHandle<Job>&>;
  const std::size_t threads = std::min(workers, pool.threads_for(chunks));
  if (threads <= 1) {
    TeamHandle<Job> alone(member_job, chunks, nullptr);
    return std::invoke(body, alone);
  }
  WorkerPool::Region region = pool.open(threads - 1);
  if (region.helpers() == 0) {
    TeamHandle<Job> alone(member_job, chunks, nullptr);
    return std::invoke(body, alone);
  }

  Team team(region.helpers() + 1);
  TeamHandle<Job> handle(member_job, chunks, &team);
  auto helper_task = [&](std::size_t helper) { team_detail::serve(team, member_job, chunks, helper + 1); };
  if constexpr (std::is_void_v<Result>) {
    region.run(helper_task, [&] {
      team_detail::TeamFinisher finisher(team);
      std::invoke(body, handle);
    });
  } else {
    std::optional<std::remove_cvref_t<Result>> result;
    region.run(helper_task, [&] {
      team_detail::TeamFinisher finisher(team);
      result.emplace(std::invoke(body, handle));
    });
    return std::move(*result);
  }
}

}  // namespace vossic::parallel
