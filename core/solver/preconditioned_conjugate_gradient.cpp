#include "core/solver/preconditioned_conjugate_gradient.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/parallel/claims.hpp"
#include "core/parallel/solver_team.hpp"

namespace vossic::solver::preconditioned_conjugate_gradient {

namespace {

// Stop once r·r falls below this fraction of b·b.
constexpr double relative_tolerance_squared = 1e-12;
// Products run before the tolerance may end the solve, and at most.
constexpr int first_iteration_that_may_stop = 4;
constexpr int last_iteration = 1000;
// Denominators of smaller magnitude (or not a number) are replaced by this.
constexpr double smallest_denominator = 1e-30;

double guarded(double denominator) {
  return std::abs(denominator) >= smallest_denominator ? denominator : smallest_denominator;
}

Vector3 componentwise(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// A node in no tetrahedron has neither mass nor stiffness: its row is zero
// and nothing in the system can move it. Its preconditioner entry is 0, not
// 1/0, so a force on such a node leaves the node's start value in place
// instead of turning the whole system into infinities and NaN.
double inverse_entry(double diagonal_entry) { return diagonal_entry == 0.0 ? 0.0 : 1.0 / diagonal_entry; }

std::size_t chunk_count(std::size_t rows) { return (rows + rows_per_chunk - 1) / rows_per_chunk; }

class SerialProduct final : public ProductOperation {
 public:
  explicit SerialProduct(const BlockSparseRowMatrix& matrix) : matrix_(matrix) {}
  double apply(std::span<const Vector3> p, std::span<Vector3> q) override { return serial_product(matrix_, p, q); }

 private:
  const BlockSparseRowMatrix& matrix_;
};

// What the members of a team read and write during one product pass. The
// calling thread sets p and q before the pass opens; each member writes the
// rows of q and the totals of the chunks it claimed, no other member touching
// them, and the calling thread reads them once the pass has closed.
struct TeamPass {
  const BlockSparseRowMatrix* matrix = nullptr;
  const Vector3* p = nullptr;
  Vector3* q = nullptr;
  std::vector<double> chunk_totals;
};

template <class Team>
class TeamProduct final : public ProductOperation {
 public:
  TeamProduct(Team& team, TeamPass& pass) : team_(team), pass_(pass) {}

  double apply(std::span<const Vector3> p, std::span<Vector3> q) override {
    const std::size_t rows = pass_.matrix->row_count();
    error::ensure(p.size() == rows && q.size() == rows, "the direction has one entry per row");
    pass_.p = p.data();
    pass_.q = q.data();
    team_.run_pass();
    double sum = 0.0;
    for (double total : pass_.chunk_totals) sum += total;
    return sum;
  }

 private:
  Team& team_;
  TeamPass& pass_;
};

}  // namespace

double chunk_product(const BlockSparseRowMatrix& matrix, std::size_t chunk, const Vector3* p, Vector3* q) {
  const std::size_t begin = chunk * rows_per_chunk;
  const std::size_t end = std::min(matrix.row_count(), begin + rows_per_chunk);
  double total = 0.0;
  for (std::size_t i = begin; i < end; ++i) {
    const Vector3 row = matrix.row_product(static_cast<std::uint32_t>(i), p);
    q[i] = row;
    total += p[i].dot(row);
  }
  return total;
}

double serial_product(const BlockSparseRowMatrix& matrix, std::span<const Vector3> p, std::span<Vector3> q) {
  const std::size_t rows = matrix.row_count();
  error::ensure(p.size() == rows && q.size() == rows, "the direction has one entry per row");
  double sum = 0.0;
  for (std::size_t chunk = 0, chunks = chunk_count(rows); chunk < chunks; ++chunk) {
    sum += chunk_product(matrix, chunk, p.data(), q.data());
  }
  return sum;
}

ConjugateGradientReport iterate(const BlockSparseRowMatrix& matrix, std::span<const Vector3> b,
                                std::span<Vector3> x, ScratchMemory& scratch, ProductOperation& product) {
  const std::size_t rows = matrix.row_count();
  error::ensure(b.size() == rows && x.size() == rows, "one right-hand side and one start value per row");

  double bb = 0.0;
  for (const Vector3& entry : b) bb += entry.dot(entry);
  if (bb == 0.0) {
    std::fill(x.begin(), x.end(), Vector3{});
    return {0, 0.0};
  }

  std::vector<Vector3>& inverse_diagonal = scratch.inverse_diagonal;
  std::vector<Vector3>& r = scratch.residual;
  std::vector<Vector3>& p = scratch.direction;
  std::vector<Vector3>& q = scratch.product;
  inverse_diagonal.resize(rows);
  r.resize(rows);
  p.resize(rows);
  q.resize(rows);

  for (std::size_t i = 0; i < rows; ++i) {
    const std::uint32_t first = matrix.row_offsets[i];
    error::ensure(first < matrix.row_offsets[i + 1] && matrix.columns[first] == i, "every row stores its diagonal");
    const Matrix3& diagonal = matrix.blocks[first];
    inverse_diagonal[i] = {inverse_entry(diagonal.at(0, 0)), inverse_entry(diagonal.at(1, 1)),
                           inverse_entry(diagonal.at(2, 2))};
  }

  // r = b − A·x, z = D∘r (kept in q), p = z.
  double rz = 0.0;
  for (std::size_t i = 0; i < rows; ++i) {
    const Vector3 residual = b[i] - matrix.row_product(static_cast<std::uint32_t>(i), x.data());
    const Vector3 z = componentwise(inverse_diagonal[i], residual);
    r[i] = residual;
    q[i] = z;
    p[i] = z;
    rz += residual.dot(z);
  }
  const double threshold = relative_tolerance_squared * bb;

  for (int j = 0;; ++j) {
    const double pq = product.apply(p, q);
    const double alpha = rz / guarded(pq);

    // One sweep: x and r move along p, the new z replaces A·p in q, and both
    // sums run over the rows in ascending order.
    double rz_next = 0.0;
    double rr = 0.0;
    for (std::size_t i = 0; i < rows; ++i) {
      x[i] = p[i] * alpha + x[i];
      const Vector3 residual = r[i] - q[i] * alpha;
      const Vector3 z = componentwise(inverse_diagonal[i], residual);
      r[i] = residual;
      q[i] = z;
      rz_next += residual.dot(z);
      rr += residual.dot(residual);
    }

    const auto iterations = static_cast<std::uint32_t>(j + 1);
    if ((j >= first_iteration_that_may_stop && !(rr >= threshold)) || j >= last_iteration) {
      return {iterations, std::sqrt(rr / bb)};
    }

    const double beta = rz_next / guarded(rz);
    for (std::size_t i = 0; i < rows; ++i) p[i] = p[i] * beta + q[i];
    rz = rz_next;
  }
}

ConjugateGradientReport preconditioned_conjugate_gradient(const BlockSparseRowMatrix& matrix,
                                                          std::span<const Vector3> b, std::span<Vector3> x,
                                                          ScratchMemory& scratch, parallel::WorkerPool* pool) {
  const std::size_t chunks = chunk_count(matrix.row_count());
  const std::size_t members = pool == nullptr ? 1 : std::min(chunks / chunks_per_team_worker, pool->threads_for(chunks));
  if (members < 2) {
    SerialProduct serial(matrix);
    return iterate(matrix, b, x, scratch, serial);
  }

  TeamPass pass;
  pass.matrix = &matrix;
  pass.chunk_totals.assign(chunks, 0.0);
  auto member_job = [&pass](std::size_t, parallel::Claims& claims) {
    for (std::size_t chunk : claims) {
      pass.chunk_totals[chunk] = chunk_product(*pass.matrix, chunk, pass.p, pass.q);
    }
  };
  return parallel::with_team(*pool, members, chunks, member_job, [&](auto& team) {
    TeamProduct product(team, pass);
    return iterate(matrix, b, x, scratch, product);
  });
}

}  // namespace vossic::solver::preconditioned_conjugate_gradient
