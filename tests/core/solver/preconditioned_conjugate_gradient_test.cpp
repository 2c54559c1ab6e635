#include "core/solver/preconditioned_conjugate_gradient.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/parallel/counted_threads.hpp"
#include "core/solver/spd_systems.hpp"

namespace vossic::solver {
namespace {

using parallel::testing::CountedThreads;
using parallel::testing::fault_message;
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

// A solve on a pool of `workers` threads taken from `threads`; the pool and
// its threads are gone when this returns.
Solved solve(const BlockSparseRowMatrix& matrix, const std::vector<Vector3>& b, std::vector<Vector3> x,
             std::size_t workers, const parallel::ThreadSource& threads) {
  ScratchMemory scratch;
  parallel::WorkerPool pool(workers, threads);
  const ConjugateGradientReport report = preconditioned_conjugate_gradient(matrix, b, x, scratch, &pool);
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

// A solve with `workers` on `processors` starts `helpers` threads, ends them,
// and gives the one-thread solve's iterations, residual and solution, to the
// bit.
void expect_team_solve_like_alone(const BlockSparseRowMatrix& matrix, const std::vector<Vector3>& b,
                                  const std::vector<Vector3>& start, std::size_t workers, std::size_t processors,
                                  std::size_t helpers, const Solved& alone) {
  CountedThreads threads(processors);
  const Solved team = solve(matrix, b, start, workers, threads);
  EXPECT_EQ(threads.started(), helpers);
  EXPECT_EQ(threads.running(), 0u);
  EXPECT_EQ(team.report.iterations, alone.report.iterations);
  EXPECT_EQ(std::memcmp(&team.report.relative_residual, &alone.report.relative_residual, sizeof(double)), 0);
  EXPECT_TRUE(same_bits(team.x, alone.x));
}

TEST(SerialProduct, EveryRowHasTheBitsOfItsRowProduct) {
  // Whichever way the machine forms the rows, each is row_product's sum, block
  // by block, and the returned sum is p·q over the rows in order. Rows of one
  // to many blocks, negative zeros, and a last row that ends the block array;
  // the sum is p·q over the rows of each chunk, the chunks' totals in order.
  struct Case {
    const char* name;
    BlockSparseRowMatrix matrix;
  };
  BlockSparseRowMatrix diagonal;
  for (std::uint32_t row = 0; row < 5; ++row) diagonal.push_row({});
  for (Matrix3& block : diagonal.blocks) block = Matrix3::from_rows({-0.0, 1, 2}, {3, -0.0, 5}, {6, 7, -0.0});
  Case cases[] = {{"coupled", coupled_system(37, 7)}, {"chain", chain_system(40)}, {"diagonal", diagonal}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t rows = c.matrix.row_count();
    std::vector<Vector3> p = random_vectors(rows, 11);
    p[0] = Vector3{-0.0, 0.0, -0.0};
    std::vector<Vector3> q(rows);
    const double sum = preconditioned_conjugate_gradient::serial_product(c.matrix, p, q);
    double expected = 0.0;
    double chunk_total = 0.0;
    for (std::uint32_t row = 0; row < rows; ++row) {
      const Vector3 reference = c.matrix.row_product(row, p);
      EXPECT_EQ(std::memcmp(&q[row], &reference, sizeof(Vector3)), 0) << row;
      chunk_total += p[row].dot(reference);
      if ((row + 1) % preconditioned_conjugate_gradient::rows_per_chunk == 0 || row + 1 == rows) {
        expected += chunk_total;
        chunk_total = 0.0;
      }
    }
    EXPECT_EQ(std::memcmp(&sum, &expected, sizeof(double)), 0);
  }
}

TEST(PreconditionedConjugateGradient, SolvesASymmetricPositiveDefiniteSystemToItsTolerance) {
  for (std::uint32_t rows : {1u, 30u, 600u}) {
    SCOPED_TRACE("rows " + std::to_string(rows));
    const BlockSparseRowMatrix matrix = coupled_system(rows, 11);
    const std::vector<Vector3> expected = random_vectors(rows, 12);
    const std::vector<Vector3> b = multiply(matrix, expected);
    const Solved solved = solve(matrix, b, std::vector<Vector3>(rows), 4, CountedThreads(4));
    EXPECT_GE(solved.report.iterations, 5u);
    EXPECT_LT(solved.report.iterations, 1001u);
    EXPECT_LT(solved.report.relative_residual, 1e-6);
    // The recurrence's residual tracks the true one.
    std::vector<Vector3> residual = multiply(matrix, solved.x);
    for (std::size_t i = 0; i < rows; ++i) residual[i] = b[i] - residual[i];
    EXPECT_LT(norm(residual) / norm(b), 2e-6);
    for (std::size_t i = 0; i < rows; ++i) {
      EXPECT_NEAR(solved.x[i].x, expected[i].x, 1e-5);
      EXPECT_NEAR(solved.x[i].y, expected[i].y, 1e-5);
      EXPECT_NEAR(solved.x[i].z, expected[i].z, 1e-5);
    }
  }
}

// The team variant must reproduce the one-thread solve bit for bit, whatever
// the number of members and whichever member ran which chunk.
TEST(PreconditionedConjugateGradient, ResultsAreBitIdenticalForEveryWorkerCount) {
  const std::uint32_t rows = 4200;  // 525 chunks: room for eight team members
  const BlockSparseRowMatrix matrix = coupled_system(rows, 21);
  const std::vector<Vector3> b = random_vectors(rows, 22);
  const std::vector<Vector3> start = random_vectors(rows, 23);
  const Solved alone = solve(matrix, b, start, 1, CountedThreads(8));
  EXPECT_GT(alone.report.iterations, 5u);
  struct Case {
    std::size_t workers, processors, helpers;
  };
  for (const Case& c : {Case{2, 8, 1}, Case{3, 8, 2}, Case{8, 8, 7}, Case{8, 3, 2}, Case{64, 16, 7}}) {
    SCOPED_TRACE("workers " + std::to_string(c.workers) + ", processors " + std::to_string(c.processors));
    expect_team_solve_like_alone(matrix, b, start, c.workers, c.processors, c.helpers, alone);
  }
  ScratchMemory scratch;
  std::vector<Vector3> x = start;
  parallel::WorkerPool system_pool(8);
  const ConjugateGradientReport system = preconditioned_conjugate_gradient(matrix, b, x, scratch, &system_pool);
  EXPECT_EQ(system.iterations, alone.report.iterations);
  EXPECT_TRUE(same_bits(x, alone.x));
}

// The start and the sweeps chain their sums from member to member over fixed
// row ranges; they must still be the one-thread solve's sums to the bit, also
// when the rows do not split evenly among the members (a last chunk of one
// row, home ranges of unequal size) and when more workers are allowed than
// the system gives members.
TEST(PreconditionedConjugateGradient, ChainedSweepsAreBitIdenticalForEveryTeamSize) {
  struct Case {
    std::uint32_t rows;
    std::size_t workers, helpers;
  };
  const Case cases[] = {
      {1543, 3, 2},  {1543, 8, 2},  // 193 chunks, the last of seven rows: the smallest team that sweeps
      {2745, 3, 2},  {2745, 5, 4},  {2745, 8, 4},  // 344 chunks: 86 tickets over 3 or 5 members
      {4203, 7, 6},  {4203, 8, 7},  // 526 chunks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rows " + std::to_string(c.rows) + ", workers " + std::to_string(c.workers));
    const BlockSparseRowMatrix matrix = coupled_system(c.rows, 91);
    const std::vector<Vector3> b = random_vectors(c.rows, 92);
    const std::vector<Vector3> start = random_vectors(c.rows, 93);
    const Solved alone = solve(matrix, b, start, 1, CountedThreads(8));
    EXPECT_GT(alone.report.iterations, 5u);
    expect_team_solve_like_alone(matrix, b, start, c.workers, 8, c.helpers, alone);
  }
}

// A member that faults in a chained pass (here the start, whose rows check
// their diagonal) still passes its sums on, so the members after it do not
// wait forever; the fault is raised on the calling thread after the pass,
// whichever member it was: the caller, one in the middle or the last.
TEST(PreconditionedConjugateGradient, AFaultInAChainedPassIsRaisedWithoutHanging) {
  struct Case {
    std::uint32_t broken_row;
    std::size_t workers;
  };
  const std::uint32_t rows = 2745;
  for (const Case& c : {Case{0, 5}, Case{1400, 5}, Case{2744, 5}, Case{1400, 3}, Case{2744, 3}}) {
    SCOPED_TRACE("row " + std::to_string(c.broken_row) + ", workers " + std::to_string(c.workers));
    BlockSparseRowMatrix matrix = coupled_system(rows, 94);
    // The row no longer starts with its diagonal.
    std::swap(matrix.columns[matrix.row_offsets[c.broken_row]], matrix.columns[matrix.row_offsets[c.broken_row] + 1]);
    const std::vector<Vector3> b = random_vectors(rows, 95);
    std::vector<Vector3> x(rows);
    ScratchMemory scratch;
    CountedThreads threads(8);
    {
      parallel::WorkerPool pool(c.workers, threads);
      EXPECT_EQ(fault_message([&] { preconditioned_conjugate_gradient(matrix, b, x, scratch, &pool); }),
                "every row stores its diagonal");
      EXPECT_EQ(threads.started(), c.workers - 1);
    }
    EXPECT_EQ(threads.running(), 0u);
  }
}

TEST(PreconditionedConjugateGradient, TheTeamFormsFrom1017Rows) {
  struct Case {
    std::uint32_t rows;
    std::size_t workers, helpers;
  };
  for (const Case& c : {Case{1016, 8, 0}, Case{1017, 2, 1}, Case{1017, 8, 1}, Case{2047, 8, 3}}) {
    SCOPED_TRACE("rows " + std::to_string(c.rows) + ", workers " + std::to_string(c.workers));
    const BlockSparseRowMatrix matrix = coupled_system(c.rows, 31);
    const std::vector<Vector3> b = random_vectors(c.rows, 32);
    const Solved alone = solve(matrix, b, std::vector<Vector3>(c.rows), 1, CountedThreads(8));
    CountedThreads threads(8);
    const Solved team = solve(matrix, b, std::vector<Vector3>(c.rows), c.workers, threads);
    EXPECT_EQ(threads.started(), c.helpers);
    EXPECT_EQ(team.report.iterations, alone.report.iterations);
    EXPECT_TRUE(same_bits(team.x, alone.x));
  }
}

TEST(PreconditionedConjugateGradient, AZeroRightHandSideGivesZeroWithoutIterating) {
  const BlockSparseRowMatrix matrix = coupled_system(300, 41);
  std::vector<Vector3> b(300);
  b[7] = {-0.0, 0.0, -0.0};
  std::vector<Vector3> x = random_vectors(300, 42);
  ScratchMemory scratch;
  parallel::WorkerPool pool(8);
  const ConjugateGradientReport report = preconditioned_conjugate_gradient(matrix, b, x, scratch, &pool);
  EXPECT_EQ(report.iterations, 0u);
  EXPECT_EQ(report.relative_residual, 0.0);
  for (const Vector3& e : x) EXPECT_EQ(e, Vector3{});
}

// A diagonal system is solved by the first product; the next directions are
// zero, so p·(A·p) is 0 and must be replaced by 1e-30 rather than divided by.
TEST(PreconditionedConjugateGradient, ASystemSolvedAtOnceStillRunsFiveIterations) {
  BlockSparseRowMatrix matrix;
  for (std::uint32_t i = 0; i < 3; ++i) {
    matrix.push_row(std::vector<std::uint32_t>{});
    matrix.blocks[i] = Matrix3::diagonal(2.0, 4.0, 8.0);
  }
  const std::vector<Vector3> b{{2, 4, 8}, {-6, 12, 0.5}, {1, 1, 1}};
  const Solved solved = solve(matrix, b, std::vector<Vector3>(3, Vector3{5, 5, 5}), 1, CountedThreads(1));
  EXPECT_EQ(solved.report.iterations, 5u);
  EXPECT_EQ(solved.report.relative_residual, 0.0);
  const std::vector<Vector3> expected{{1, 1, 1}, {-3, 3, 0.0625}, {0.5, 0.25, 0.125}};
  EXPECT_EQ(solved.x, expected);
}

// A node in no tetrahedron makes a zero row; a force on it is a right-hand
// side the system cannot meet. The row keeps its start value and the other
// rows are solved as if it were not there.
TEST(PreconditionedConjugateGradient, AZeroRowKeepsItsStartValueAndTheRestIsSolved) {
  BlockSparseRowMatrix matrix;
  for (std::uint32_t i = 0; i < 3; ++i) {
    matrix.push_row(std::vector<std::uint32_t>{});
    matrix.blocks[i] = i == 1 ? Matrix3::zero() : Matrix3::diagonal(2.0, 4.0, 8.0);
  }
  const std::vector<Vector3> b{{2, 4, 8}, {-6, 12, 0.5}, {1, 1, 1}};
  const Solved solved = solve(matrix, b, std::vector<Vector3>(3, Vector3{5, 5, 5}), 1, CountedThreads(1));
  const std::vector<Vector3> expected{{1, 1, 1}, {5, 5, 5}, {0.5, 0.25, 0.125}};
  EXPECT_EQ(solved.x, expected);
  EXPECT_TRUE(std::isfinite(solved.report.relative_residual));
}

TEST(PreconditionedConjugateGradient, ASystemThatNeverMeetsTheToleranceStopsAfter1001Iterations) {
  const std::uint32_t rows = 4000;
  const BlockSparseRowMatrix matrix = chain_system(rows);
  const std::vector<Vector3> b = random_vectors(rows, 51);
  for (std::size_t workers : {std::size_t{1}, std::size_t{2}}) {
    const Solved solved = solve(matrix, b, std::vector<Vector3>(rows), workers, CountedThreads(2));
    EXPECT_EQ(solved.report.iterations, 1001u);
    EXPECT_GE(solved.report.relative_residual, 1e-6);
    EXPECT_TRUE(std::isfinite(solved.report.relative_residual));
  }
}

TEST(PreconditionedConjugateGradient, ANotANumberEndsTheSolveAtTheFifthIteration) {
  const BlockSparseRowMatrix matrix = coupled_system(40, 61);
  std::vector<Vector3> b = random_vectors(40, 62);
  b[13].y = std::numeric_limits<double>::quiet_NaN();
  const Solved solved = solve(matrix, b, std::vector<Vector3>(40), 1, CountedThreads(1));
  EXPECT_EQ(solved.report.iterations, 5u);
  EXPECT_TRUE(std::isnan(solved.report.relative_residual));
}

TEST(PreconditionedConjugateGradient, AScratchSetServesSolvesOfAnySize) {
  ScratchMemory scratch;
  for (std::uint32_t rows : {700u, 20u, 300u}) {
    const BlockSparseRowMatrix matrix = coupled_system(rows, rows);
    const std::vector<Vector3> b = random_vectors(rows, 71);
    std::vector<Vector3> reused(rows);
    const CountedThreads threads(3);
    parallel::WorkerPool pool(3, threads);
    const ConjugateGradientReport report = preconditioned_conjugate_gradient(matrix, b, reused, scratch, &pool);
    const Solved fresh = solve(matrix, b, std::vector<Vector3>(rows), 3, CountedThreads(3));
    EXPECT_EQ(report.iterations, fresh.report.iterations);
    EXPECT_TRUE(same_bits(reused, fresh.x));
  }
}

TEST(PreconditionedConjugateGradient, BrokenInputsAreInternalFaults) {
  BlockSparseRowMatrix matrix = coupled_system(10, 81);
  ScratchMemory scratch;
  std::vector<Vector3> b(10, Vector3{1, 1, 1});
  std::vector<Vector3> x(9);
  EXPECT_EQ(fault_message([&] { preconditioned_conjugate_gradient(matrix, b, x, scratch, nullptr); }),
            "one right-hand side and one start value per row");
  x.resize(10);
  matrix.columns[matrix.row_offsets[4]] = 5;  // row 4 no longer starts with its diagonal
  EXPECT_EQ(fault_message([&] { preconditioned_conjugate_gradient(matrix, b, x, scratch, nullptr); }),
            "every row stores its diagonal");

  // The same fault in a row that a team member may start.
  const std::uint32_t rows = 4200;
  BlockSparseRowMatrix large = coupled_system(rows, 82);
  large.columns[large.row_offsets[3001]] = 3002;
  const std::vector<Vector3> large_b = random_vectors(rows, 83);
  std::vector<Vector3> large_x(rows);
  CountedThreads threads(8);
  parallel::WorkerPool pool(8, threads);
  EXPECT_EQ(fault_message([&] { preconditioned_conjugate_gradient(large, large_b, large_x, scratch, &pool); }),
            "every row stores its diagonal");
  EXPECT_EQ(threads.started(), 7u);
}

}  // namespace
}  // namespace vossic::solver
