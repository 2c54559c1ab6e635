#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/parallel/worker_pool.hpp"
#include "core/solver/block_sparse_row_matrix.hpp"

namespace vossic::solver::coarse_level {

// A coarse level for the conjugate gradient of a large system: its rows are
// grouped into aggregates of neighbouring rows, each moving as one (a
// translation), and the system restricted to those motions is solved
// exactly. Added to the Jacobi preconditioner it resolves the smooth motions
// of the whole body, which the diagonal alone spreads only one neighbour per
// iteration: a resting body whose contact layer is damped stiffer than the
// rest, or a soft body pressed against others, converges in about half the
// iterations.
struct CoarseLevel {
  std::vector<std::uint32_t> aggregate_of;  // per row: its aggregate
  std::size_t count = 0;                    // aggregates; 0: no coarse level
  std::vector<double> lower;                // Cholesky factor L of Pᵀ·A·P, (3·count)², row-major
  std::vector<double> upper;                // its transpose Lᵀ, row-major
  std::vector<std::uint32_t> first;         // per row of L: its first column that may be non-zero
  std::vector<std::uint32_t> last;          // per column of L: its last row that may be non-zero
  std::vector<Vector3> restricted;          // per aggregate: Pᵀ·r, summed by `restrict_row`
  std::vector<Vector3> correction;          // per aggregate: (Pᵀ·A·P)⁻¹·Pᵀ·r, from `solve`
  std::vector<std::uint32_t> queue;         // the rows an aggregate takes while it grows
  std::vector<std::uint32_t> seed;          // per aggregate: the row it grew from, its lowest
  std::vector<std::uint32_t> rows;          // the rows of every aggregate, aggregate after aggregate, ascending
  std::vector<std::uint32_t> rows_begin;    // per aggregate (and one past the last): its first entry of `rows`

  bool empty() const { return count == 0; }

  // Adds row i's residual to its aggregate's; rows in ascending order, after
  // the restricted residual was cleared by the last `solve` (or `build`).
  void restrict_row(std::size_t i, const Vector3& r) { restricted[aggregate_of[i]] += r; }
  // restrict_row for the rows of [begin, end), ascending, whose aggregates
  // grew from a row before `begin` (seeded_before) or from one at or after it
  // (not seeded_before). Threads that own consecutive ranges of rows thus
  // make restrict_row's additions over all rows, in its order: each first
  // restricts its rows of the aggregates that start in its range, which no
  // earlier range reaches, and the rest once every earlier range is done.
  void restrict_range(std::size_t begin, std::size_t end, const Vector3* r, bool seeded_before) {
    for (std::size_t i = begin; i < end; ++i) {
      const std::uint32_t aggregate = aggregate_of[i];
      if ((seed[aggregate] < begin) == seeded_before) restricted[aggregate] += r[i];
    }
  }
  // The coarse correction of row i's z.
  const Vector3& correction_of(std::size_t i) const { return correction[aggregate_of[i]]; }
  // Solves for the correction from the restricted residual, clears the
  // latter for the next sums, and returns r·(P·correction), summed over the
  // aggregates in order.
  double solve();
};

// Systems of fewer rows get no coarse level: the diagonal alone solves them in
// a few dozen iterations, and the level's extra passes would cost more than
// the iterations it saves.
inline constexpr std::size_t kSmallestSystem = 1024;

// Builds the coarse level of `matrix` into `level`, reusing its storage. The
// lowest row not yet grouped starts an aggregate, which takes the rows its
// rows' blocks reach, breadth first in stored order, up to the aggregate size:
// at least 64 rows, and at most 64 aggregates in all, so that the dense
// coarse matrix stays small. Leaves the level empty for a system below
// kSmallestSystem rows or whose coarse matrix is not positive definite (a row
// without mass or stiffness, say); the solve then uses the diagonal alone.
// The coarse matrix's block rows are summed on the threads of `pool`, if any;
// the level does not depend on their number.
void build(const BlockSparseRowMatrix& matrix, CoarseLevel& level, parallel::WorkerPool* pool = nullptr);

}  // namespace vossic::solver::coarse_level
