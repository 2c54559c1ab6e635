#include "core/solver/coarse_level.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/parallel/worker_pool.hpp"
#include "core/solver/preconditioned_conjugate_gradient.hpp"
#include "core/solver/spd_systems.hpp"

namespace vossic::solver::coarse_level {
namespace {

using preconditioned_conjugate_gradient::preconditioned_conjugate_gradient;
using testing::chain_system;
using testing::coupled_system;
using testing::multiply;
using testing::norm;
using testing::SplitMix;

struct Solved {
  std::vector<Vector3> x;
  ConjugateGradientReport report;
};

// A solve from zero on `workers` threads, with the matrix's coarse level (built
// on those threads) or without one.
Solved solve(const BlockSparseRowMatrix& matrix, const std::vector<Vector3>& b, std::size_t workers, bool coarse) {
  ScratchMemory scratch;
  CoarseLevel level;
  parallel::WorkerPool pool(workers);
  if (coarse) build(matrix, level, &pool);
  std::vector<Vector3> x(b.size());
  const ConjugateGradientReport report =
      preconditioned_conjugate_gradient(matrix, b, x, scratch, &pool, coarse ? &level : nullptr);
  return {std::move(x), report};
}

std::vector<Vector3> random_vectors(std::size_t count, std::uint64_t seed) {
  SplitMix random(seed);
  std::vector<Vector3> v(count);
  for (Vector3& e : v) e = random.vector();
  return v;
}

bool same_bits(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3)) == 0;
}

double relative_residual(const BlockSparseRowMatrix& matrix, const std::vector<Vector3>& b,
                         const std::vector<Vector3>& x) {
  std::vector<Vector3> residual = multiply(matrix, x);
  for (std::size_t i = 0; i < b.size(); ++i) residual[i] = b[i] - residual[i];
  return norm(residual) / norm(b);
}

// The smooth motions that the diagonal spreads one neighbour per iteration
// are solved on the coarse level at once: a chain the diagonal alone leaves
// unsolved after 1001 iterations converges in a fraction of them, and a
// well-conditioned system still converges, to the same tolerance.
TEST(CoarseLevel, SolvesWhatTheDiagonalAloneSolvesSlowly) {
  struct Case {
    const char* name;
    BlockSparseRowMatrix matrix;
    std::uint32_t most_iterations;
  };
  const Case cases[] = {
      {"chain of 1100 rows", chain_system(1100), 300},
      {"coupled system of 4200 rows", coupled_system(4200, 31), 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Vector3> b = random_vectors(c.matrix.row_count(), 32);
    const Solved coarse = solve(c.matrix, b, 1, true);
    EXPECT_LT(coarse.report.iterations, c.most_iterations);
    EXPECT_LT(coarse.report.relative_residual, 1e-6);
    EXPECT_LT(relative_residual(c.matrix, b, coarse.x), 2e-6);
  }
  const std::vector<Vector3> b = random_vectors(1100, 32);
  EXPECT_EQ(solve(chain_system(1100), b, 1, false).report.iterations, 1001u);
}

// The coarse matrix's block rows are summed over their rows in row order,
// whichever thread sums them; each aggregate's residual is summed over its
// rows in row order, whichever member sweeps them; and the coarse system is
// solved on the calling thread. So a team of any size gives the one-thread
// solve's bits: teams that share only the products (2 workers) and teams that
// also sweep, restrict and update, with home ranges of unequal size (3, 5) or
// one per member (8), on a system of few iterations and on a chain of many.
TEST(CoarseLevel, ResultsAreBitIdenticalForEveryWorkerCount) {
  struct Case {
    const char* name;
    BlockSparseRowMatrix matrix;
  };
  const Case cases[] = {
      {"coupled system of 4200 rows", coupled_system(4200, 41)},
      {"chain of 4100 rows", chain_system(4100)},
  };
  for (const Case& c : cases) {
    const std::vector<Vector3> b = random_vectors(c.matrix.row_count(), 42);
    const Solved alone = solve(c.matrix, b, 1, true);
    for (std::size_t workers : {2u, 3u, 5u, 8u}) {
      SCOPED_TRACE(std::string(c.name) + ", workers " + std::to_string(workers));
      const Solved team = solve(c.matrix, b, workers, true);
      EXPECT_EQ(team.report.iterations, alone.report.iterations);
      EXPECT_EQ(std::memcmp(&team.report.relative_residual, &alone.report.relative_residual, sizeof(double)), 0);
      EXPECT_TRUE(same_bits(team.x, alone.x));
    }
  }
}

// A chain of `rows` − 1 rows after a row of zeros: a node without mass or
// stiffness, which is an aggregate of its own with a zero coarse block.
BlockSparseRowMatrix chain_after_an_empty_row(std::uint32_t rows) {
  const BlockSparseRowMatrix chain = chain_system(rows - 1);
  BlockSparseRowMatrix matrix;
  matrix.push_row({});
  for (std::uint32_t i = 0; i + 1 < rows; ++i) {
    std::vector<std::uint32_t> columns;
    for (std::uint32_t k = chain.row_offsets[i] + 1; k < chain.row_offsets[i + 1]; ++k) columns.push_back(chain.columns[k] + 1);
    matrix.push_row(columns);
  }
  std::copy(chain.blocks.begin(), chain.blocks.end(), matrix.blocks.begin() + 1);
  return matrix;
}

// Without a level the solve is the diagonal's alone, to the bit: for a system
// too small to get one, and for one whose coarse matrix is singular.
TEST(CoarseLevel, ASmallOrSingularSystemGetsNone) {
  struct Case {
    const char* name;
    BlockSparseRowMatrix matrix;
  };
  const Case cases[] = {
      {"1023 rows", coupled_system(kSmallestSystem - 1, 51)},
      {"a row without mass or stiffness", chain_after_an_empty_row(1100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoarseLevel level;
    build(c.matrix, level);
    EXPECT_TRUE(level.empty());
    const std::vector<Vector3> b = random_vectors(c.matrix.row_count(), 53);
    EXPECT_TRUE(same_bits(solve(c.matrix, b, 1, true).x, solve(c.matrix, b, 1, false).x));
  }
}

}  // namespace
}  // namespace vossic::solver::coarse_level
