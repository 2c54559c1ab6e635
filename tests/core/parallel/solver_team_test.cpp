#include "core/parallel/solver_team.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/parallel/counted_threads.hpp"

namespace vossic::parallel {
namespace {

using testing::CountedThreads;
using testing::fault_message;

// A team on a fresh pool of threads from `source`, with no worker limit of its
// own; the pool and its helpers are gone when this returns or raises.
template <class MemberJob, class Body>
auto with_team_on(const ThreadSource& source, std::size_t workers, std::size_t chunks, MemberJob& member_job,
                  Body&& body) {
  WorkerPool pool(SIZE_MAX, source);
  return with_team(pool, workers, chunks, member_job, std::forward<Body>(body));
}

// Records which chunks each member drew in the current pass. Member m always
// runs on the same thread and writes only its own list; the calling thread
// reads the lists between passes.
struct ChunkLog {
  explicit ChunkLog(std::size_t members) : drawn(members) {}
  std::vector<std::vector<std::size_t>> drawn;
  std::uint64_t pass = 0;  // written by the calling thread between passes
  std::uint64_t faulting_pass = UINT64_MAX;
  std::size_t faulting_member = SIZE_MAX;

  void operator()(std::size_t member, Claims& claims) {
    if (member == faulting_member && pass == faulting_pass) error::fault("member job failed");
    for (std::size_t chunk : claims) drawn[member].push_back(chunk);
  }

  // Every chunk drawn exactly once in this pass; the lists are cleared.
  ::testing::AssertionResult each_chunk_once(std::size_t chunks) {
    std::vector<int> count(chunks, 0);
    for (auto& list : drawn) {
      for (std::size_t chunk : list) {
        if (chunk >= chunks) return ::testing::AssertionFailure() << "chunk " << chunk << " out of range";
        ++count[chunk];
      }
      list.clear();
    }
    for (std::size_t c = 0; c < chunks; ++c) {
      if (count[c] != 1) return ::testing::AssertionFailure() << "chunk " << c << " drawn " << count[c] << " times";
    }
    return ::testing::AssertionSuccess();
  }
};

TEST(SolverTeam, EveryChunkIsClaimedOncePerPass) {
  struct Case {
    std::size_t processors, workers, chunks, start_limit, members;
  };
  const Case cases[] = {
      {8, 8, 37, SIZE_MAX, 8},  // chunks not a multiple of 4
      {8, 2, 64, SIZE_MAX, 2},  {3, 8, 41, SIZE_MAX, 3}, {16, 16, 3, SIZE_MAX, 3},
      {8, 8, 40, 2, 3},         // a helper that cannot be started
      {8, 8, 40, 0, 1},         // no helper starts: the body runs alone
      {1, 8, 40, SIZE_MAX, 1},  {8, 1, 40, SIZE_MAX, 1}, {8, 8, 1, SIZE_MAX, 1}, {8, 8, 0, SIZE_MAX, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("processors " + std::to_string(c.processors) + ", workers " + std::to_string(c.workers) +
                 ", chunks " + std::to_string(c.chunks));
    CountedThreads source(c.processors, c.start_limit);
    ChunkLog log(16);
    const std::size_t passes = with_team_on(source, c.workers, c.chunks, log, [&](auto& team) {
      EXPECT_EQ(team.members(), c.members);
      for (log.pass = 0; log.pass < 200; ++log.pass) {
        team.run_pass();
        if (c.members == 1) {
          // Alone, the calling thread takes the chunks in ascending order.
          std::vector<std::size_t> ascending(c.chunks);
          for (std::size_t k = 0; k < c.chunks; ++k) ascending[k] = k;
          EXPECT_EQ(log.drawn[0], ascending);
        }
        EXPECT_TRUE(log.each_chunk_once(c.chunks)) << "pass " << log.pass;
      }
      return team.passes();
    });
    EXPECT_EQ(passes, 200u);
    EXPECT_EQ(source.started(), c.members - 1);
    EXPECT_EQ(source.running(), 0u);
  }
}

TEST(SolverTeam, SumsInChunkOrderDoNotDependOnTheTeam) {
  // Chunk totals written per chunk and added in chunk order by the body.
  const std::size_t chunks = 203;
  std::vector<double> totals(chunks);
  auto member_job = [&](std::size_t, Claims& claims) {
    for (std::size_t c : claims) totals[c] = 1.0 / (3.0 + static_cast<double>(c) * 0.7);
  };
  auto solve = [&](const ThreadSource& source, std::size_t workers) {
    return with_team_on(source, workers, chunks, member_job, [&](auto& team) {
      double sum = 0.0;
      for (int pass = 0; pass < 20; ++pass) {
        team.run_pass();
        for (double t : totals) sum += t;
      }
      return sum;
    });
  };
  const double alone = solve(CountedThreads(1), 1);
  EXPECT_EQ(solve(CountedThreads(8), 8), alone);
  EXPECT_EQ(solve(CountedThreads(3), 5), alone);
  WorkerPool pool(8);
  EXPECT_EQ(with_team(pool, 8, chunks, member_job, [&](auto& team) {
              double sum = 0.0;
              for (int pass = 0; pass < 20; ++pass) {
                team.run_pass();
                for (double t : totals) sum += t;
              }
              return sum;
            }),
            alone);
}

// Every fault ends the call with that fault and leaves no helper running.
TEST(SolverTeam, FaultsPropagateAndReleaseEveryHelper) {
  struct Case {
    const char* name;
    std::size_t processors;
    std::size_t faulting_member;  // member job fault in pass 3 (SIZE_MAX: none)
    int body_fault_after;         // body fault after this many passes (-1: none)
    const char* expected;
  };
  const Case cases[] = {
      {"helper job", 4, 1, -1, "member job failed"},
      {"last helper job", 4, 3, -1, "member job failed"},
      {"calling thread's job", 4, 0, -1, "member job failed"},
      {"body before any pass", 4, SIZE_MAX, 0, "body failed"},
      {"body after passes", 4, SIZE_MAX, 5, "body failed"},
      {"job without a team", 1, 0, -1, "member job failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountedThreads source(c.processors);
    ChunkLog log(4);
    log.faulting_member = c.faulting_member;
    log.faulting_pass = 3;
    std::uint64_t passes_begun = 0;
    const std::string message = fault_message([&] {
      with_team_on(source, 4, 40, log, [&](auto& team) {
        for (log.pass = 0; log.pass < 10; ++log.pass) {
          if (static_cast<int>(log.pass) == c.body_fault_after) error::fault("body failed");
          ++passes_begun;
          team.run_pass();
          log.each_chunk_once(40);
        }
      });
    });
    EXPECT_EQ(message, c.expected);
    EXPECT_EQ(source.running(), 0u);
    if (c.faulting_member != SIZE_MAX) {
      EXPECT_EQ(passes_begun, 4u);  // raised at the end of pass 3
    }
  }
}

TEST(SolverTeam, ABodyThatCatchesAFaultKeepsClaimingEveryChunkOnce) {
  CountedThreads source(4);
  ChunkLog log(4);
  log.faulting_member = 2;
  log.faulting_pass = 3;
  with_team_on(source, 4, 37, log, [&](auto& team) {
    for (log.pass = 0; log.pass < 10; ++log.pass) {
      if (log.pass == 3) {
        EXPECT_EQ(fault_message([&] { team.run_pass(); }), "member job failed");
        for (auto& list : log.drawn) list.clear();
        continue;
      }
      team.run_pass();
      EXPECT_TRUE(log.each_chunk_once(37)) << "pass " << log.pass;
    }
  });
  EXPECT_EQ(source.running(), 0u);
}

// In a home pass every member draws exactly its own home range in ascending
// order, none of another's, also when the team has more members than tickets
// (some home ranges are empty); passes of both kinds may follow each other.
TEST(SolverTeam, AHomePassGivesEveryMemberExactlyItsHomeRange) {
  struct Case {
    std::size_t processors, workers, chunks, members;
  };
  for (const Case& c : {Case{8, 8, 37, 8}, Case{3, 3, 41, 3}, Case{4, 4, 6, 4}, Case{1, 8, 40, 1}}) {
    SCOPED_TRACE("processors " + std::to_string(c.processors) + ", chunks " + std::to_string(c.chunks));
    CountedThreads source(c.processors);
    ChunkLog log(8);
    with_team_on(source, c.workers, c.chunks, log, [&](auto& team) {
      EXPECT_EQ(team.members(), c.members);
      for (log.pass = 0; log.pass < 50; ++log.pass) {
        if (log.pass % 3 == 0) {
          team.run_pass();
          EXPECT_TRUE(log.each_chunk_once(c.chunks)) << "pass " << log.pass;
          continue;
        }
        team.run_home_pass();
        for (std::size_t m = 0; m < c.members; ++m) {
          const auto [first, end] = Claims::home_range(c.members, m, c.chunks);
          std::vector<std::size_t> home;
          for (std::size_t k = first; k < end; ++k) home.push_back(k);
          EXPECT_EQ(log.drawn[m], home) << "pass " << log.pass << ", member " << m;
        }
        EXPECT_TRUE(log.each_chunk_once(c.chunks)) << "pass " << log.pass;
      }
    });
    EXPECT_EQ(source.running(), 0u);
  }
}

TEST(Claims, HomeRangesSplitTheTicketsInMemberOrder) {
  // 41 chunks are 11 tickets; three members own tickets 0-2, 3-6 and 7-10.
  EXPECT_EQ(Claims::home_range(3, 0, 41), (std::pair<std::size_t, std::size_t>{0, 12}));
  EXPECT_EQ(Claims::home_range(3, 1, 41), (std::pair<std::size_t, std::size_t>{12, 28}));
  EXPECT_EQ(Claims::home_range(3, 2, 41), (std::pair<std::size_t, std::size_t>{28, 41}));
  // One ticket among three members: only the last owns it.
  EXPECT_EQ(Claims::home_range(3, 0, 3), (std::pair<std::size_t, std::size_t>{0, 0}));
  EXPECT_EQ(Claims::home_range(3, 2, 3), (std::pair<std::size_t, std::size_t>{0, 3}));
  Claims claims = Claims::home(3, 1, 41);
  std::vector<std::size_t> drawn;
  for (std::size_t c : claims) drawn.push_back(c);
  EXPECT_EQ(drawn.front(), 12u);
  EXPECT_EQ(drawn.back(), 27u);
  EXPECT_EQ(drawn.size(), 16u);
  EXPECT_TRUE(claims.exhausted());
}

TEST(SolverTeam, AMemberJobThatStopsDrawingIsAFault) {
  for (std::size_t processors : {std::size_t{1}, std::size_t{4}}) {
    CountedThreads source(processors);
    auto stops_early = [](std::size_t, Claims& claims) { claims.next(); };
    EXPECT_EQ(fault_message([&] { with_team_on(source, 4, 40, stops_early, [](auto& team) { team.run_pass(); }); }),
              "a member job draws every chunk of its pass");
    EXPECT_EQ(source.running(), 0u);
  }
}

TEST(Claims, ARangeYieldsEveryChunkInOrder) {
  Claims claims = Claims::range(3);
  EXPECT_EQ(claims.next(), 0u);
  EXPECT_EQ(claims.nth(1), 2u);
  EXPECT_FALSE(claims.next().has_value());
  EXPECT_TRUE(claims.exhausted());
}

TEST(Claims, TicketsCoverFourChunksAndTheLastTheRest) {
  std::vector<TeamCounter> cursors(1);
  Claims claims(cursors, 0, 10);
  std::vector<std::size_t> drawn;
  for (std::size_t c : claims) drawn.push_back(c);
  EXPECT_EQ(drawn, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Three tickets; a spent cursor is only looked at, not drawn from.
  EXPECT_EQ(cursors[0].value.load(), 3u);
  EXPECT_FALSE(claims.next().has_value());
  EXPECT_EQ(cursors[0].value.load(), 3u);
}

TEST(Claims, AMemberDrawsItsHomeRangeFirstThenHelpsTheOthersInMemberOrder) {
  // 40 chunks are 10 tickets; three members have home ranges of tickets
  // 0-2, 3-5 and 6-9.
  std::vector<TeamCounter> cursors(3);
  Claims second(cursors, 1, 40);
  std::vector<std::size_t> drawn;
  for (std::size_t c : second) drawn.push_back(c);
  std::vector<std::size_t> expected;
  for (std::size_t c = 12; c < 40; ++c) expected.push_back(c);
  for (std::size_t c = 0; c < 12; ++c) expected.push_back(c);
  EXPECT_EQ(drawn, expected);

  // Once the cursors are zeroed, members share the pass without a chunk twice.
  for (TeamCounter& cursor : cursors) cursor.value.store(0);
  Claims first(cursors, 0, 40);
  Claims third(cursors, 2, 40);
  std::vector<int> seen(40, 0);
  EXPECT_EQ(*first.next(), 0u);
  EXPECT_EQ(*third.next(), 24u);
  seen[0] = seen[24] = 1;
  while (true) {
    const auto a = first.next();
    const auto c = third.next();
    if (!a && !c) break;
    if (a) ++seen[*a];
    if (c) ++seen[*c];
  }
  EXPECT_EQ(seen, std::vector<int>(40, 1));
}

TEST(Claims, AdvanceByAndNthBehaveAsRepeatedNext) {
  std::vector<TeamCounter> cursors(1);
  Claims claims(cursors, 0, 10);
  EXPECT_EQ(claims.advance_by(5), 0u);
  EXPECT_EQ(claims.next(), 5u);
  EXPECT_EQ(claims.nth(2), 8u);
  EXPECT_EQ(claims.advance_by(4), 3u);
  EXPECT_TRUE(claims.exhausted());
}

}  // namespace
}  // namespace vossic::parallel
