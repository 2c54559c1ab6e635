#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/math/vector3.hpp"
#include "core/parallel/worker_pool.hpp"
#include "core/solver/block_sparse_row_matrix.hpp"
#include "core/solver/coarse_level.hpp"
#include "core/solver/scratch_memory.hpp"

namespace vossic::solver::preconditioned_conjugate_gradient {

// How a solve ended.
struct ConjugateGradientReport {
  std::uint32_t iterations = 0;    // matrix products run after the initial residual
  double relative_residual = 0.0;  // √(r·r / b·b) of the last residual; NaN when values went non-finite
};

// Rows per chunk: the unit of work of the solver team and of every sum of
// p·(A·p), which is formed per chunk and then over chunks in ascending order.
inline constexpr std::size_t rows_per_chunk = 8;
// The team gets one member per this many chunks (512 rows). Every pass waits
// for its slowest member, and a stiff system runs hundreds of passes of a few
// microseconds each: a member is worth it only when its share of a pass
// clearly outweighs that wait. A pane of about 1,300 rows thus gets two
// members, a block of 4,000 rows eight.
inline constexpr std::size_t chunks_per_team_worker = 64;
// The fewest rows that give a team of two members.
inline constexpr std::size_t smallest_team_rows = (2 * chunks_per_team_worker - 1) * rows_per_chunk + 1;
// The members (the calling thread included) that a team solving a system of
// `rows` rows can keep busy, however many threads there are; below two the
// system is solved without a team.
constexpr std::size_t team_members_for(std::size_t rows) {
  return (rows + rows_per_chunk - 1) / rows_per_chunk / chunks_per_team_worker;
}

// The rows of chunk c: A·p into q and the chunk's total Σ p[i]·q[i], rows in
// ascending order from 0. p and q have one entry per row.
double chunk_product(const BlockSparseRowMatrix& matrix, std::size_t chunk, const Vector3* p, Vector3* q);

// The product on the calling thread, chunk after chunk.
double serial_product(const BlockSparseRowMatrix& matrix, std::span<const Vector3> p, std::span<Vector3> q);

// Jacobi-preconditioned conjugate gradient on A·x = b. b and x have one entry
// per row; x holds the start values and receives the solution. Uses the
// inverse diagonal, residual, direction and product buffers of scratch (and no
// other field, so matrix, b and x may be scratch's own). Runs at least 5 and
// at most 1001 products; stops once r·r < 1e-12·b·b (or is not a number)
// after the fifth. A zero b gives x = 0 after no product. Non-converging
// systems end after 1001 products with the residual reached; nothing is an
// error.
//
// The products are shared by a solver team of threads of `pool` (the calling
// thread included) when the matrix has at least 128 chunks of 8 rows: one
// team member per 64 chunks, at most the pool's threads; a team of three or
// more also does the sweeps that move x, r and the direction. The sums over
// chunks are formed on the calling thread in chunk order, those over rows
// passed from member to member in row order. Without a pool the calling
// thread works alone. Results are bit-identical for every thread count.
//
// With a non-empty `coarse` level the preconditioner is the diagonal's plus
// the coarse level's correction, formed once every row's residual is known:
// the members restrict their rows' residuals as they sweep them (in row order
// per aggregate), the calling thread solves the coarse system, and the team
// forms the next direction in a pass of its own.
ConjugateGradientReport preconditioned_conjugate_gradient(const BlockSparseRowMatrix& matrix,
                                                          std::span<const Vector3> b, std::span<Vector3> x,
                                                          ScratchMemory& scratch, parallel::WorkerPool* pool,
                                                          coarse_level::CoarseLevel* coarse = nullptr);

}  // namespace vossic::solver::preconditioned_conjugate_gradient

namespace vossic::solver {
using preconditioned_conjugate_gradient::ConjugateGradientReport;
}
