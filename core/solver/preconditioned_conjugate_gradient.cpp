#include "core/solver/preconditioned_conjugate_gradient.hpp"

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/parallel/claims.hpp"
#include "core/parallel/solver_team.hpp"
#include "core/parallel/spin_wait.hpp"

namespace vossic::solver::preconditioned_conjugate_gradient {

namespace {

// Stop once r·r falls below this fraction of b·b.
constexpr double relative_tolerance_squared = 1e-12;
// Products run before the tolerance may end the solve, and at most.
constexpr int first_iteration_that_may_stop = 4;
constexpr int last_iteration = 1000;
// The fewest members whose team also does the start, sweeps and updates. A
// sweep does a few nanoseconds of work per row, and its running sums pass
// through every member in turn; for a team of two the halved share does not
// outweigh the pass's cost of waking and waiting for the other member
// (measured: no gain on 2,700 rows, a loss in the shatter scene), so such a
// team shares only its products, whose rows cost ten times more.
constexpr std::size_t smallest_sweeping_team = 3;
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

// The rows of chunk c: [begin, end).
std::pair<std::size_t, std::size_t> chunk_rows(std::size_t chunk, std::size_t rows) {
  const std::size_t begin = chunk * rows_per_chunk;
  return {begin, std::min(rows, begin + rows_per_chunk)};
}

// The vectors of one solve and the work each row does in its steps. A row's
// work writes only that row's entries and reads other rows only of vectors
// that its step does not write (x in the start, p in a product), so rows may
// be done by different threads; the sums over rows are the caller's.
struct Vectors {
  const BlockSparseRowMatrix& matrix;
  std::span<const Vector3> b;
  std::span<Vector3> x;
  Vector3* inverse_diagonal;
  Vector3* r;  // residual
  Vector3* p;  // direction
  Vector3* q;  // A·p, and between products the preconditioned residual z
  // With a coarse level, z is the diagonal's (kept in q) plus the level's
  // correction, which is added where z is read: in r·z and the direction.
  coarse_level::CoarseLevel* coarse;  // null or empty: the diagonal alone
  bool has_coarse() const { return coarse != nullptr && !coarse->empty(); }

  // The preconditioner, r = b − A·x, z = D∘r (kept in q) and p = z of row i;
  // returns r·z.
  double start_row(std::size_t i) const {
    const std::uint32_t first = matrix.row_offsets[i];
    error::ensure(first < matrix.row_offsets[i + 1] && matrix.columns[first] == i, "every row stores its diagonal");
    const Matrix3& diagonal = matrix.blocks[first];
    inverse_diagonal[i] = {inverse_entry(diagonal.at(0, 0)), inverse_entry(diagonal.at(1, 1)),
                           inverse_entry(diagonal.at(2, 2))};
    const Vector3 residual = b[i] - matrix.row_product(static_cast<std::uint32_t>(i), x.data());
    const Vector3 z = componentwise(inverse_diagonal[i], residual);
    r[i] = residual;
    q[i] = z;
    p[i] = z;
    return residual.dot(z);
  }

  // x and r of row i move along p, the new z replaces A·p in q; returns the
  // row's r·z and r·r.
  std::pair<double, double> sweep_row(std::size_t i, double alpha) const {
    x[i] = p[i] * alpha + x[i];
    const Vector3 residual = r[i] - q[i] * alpha;
    const Vector3 z = componentwise(inverse_diagonal[i], residual);
    r[i] = residual;
    q[i] = z;
    return {residual.dot(z), residual.dot(residual)};
  }

  // The next direction of row i.
  void update_row(std::size_t i, double beta) const { p[i] = p[i] * beta + q[i]; }
  // The next direction of row i under a coarse level, whose correction is
  // part of z.
  void update_row_with_correction(std::size_t i, double beta) const {
    p[i] = p[i] * beta + (q[i] + coarse->correction_of(i));
  }
};

// The steps of an iteration on the calling thread alone: every sum is one
// running sum over the rows in ascending order.
class SerialSteps {
 public:
  explicit SerialSteps(const Vectors& v) : v_(v) {}

  double start() {
    double rz = 0.0;
    const std::size_t rows = v_.matrix.row_count();
    if (!v_.has_coarse()) {
      for (std::size_t i = 0; i < rows; ++i) rz += v_.start_row(i);
      return rz;
    }
    coarse_level::CoarseLevel& coarse = *v_.coarse;
    for (std::size_t i = 0; i < rows; ++i) {
      rz += v_.start_row(i);
      coarse.restrict_row(i, v_.r[i]);
    }
    rz += coarse.solve();
    for (std::size_t i = 0; i < rows; ++i) v_.p[i] += coarse.correction_of(i);
    return rz;
  }
  double product() {
    const std::size_t rows = v_.matrix.row_count();
    return serial_product(v_.matrix, {v_.p, rows}, {v_.q, rows});
  }
  std::pair<double, double> sweep(double alpha) {
    double rz = 0.0;
    double rr = 0.0;
    const std::size_t rows = v_.matrix.row_count();
    if (!v_.has_coarse()) {
      for (std::size_t i = 0; i < rows; ++i) {
        const auto [row_rz, row_rr] = v_.sweep_row(i, alpha);
        rz += row_rz;
        rr += row_rr;
      }
      return {rz, rr};
    }
    coarse_level::CoarseLevel& coarse = *v_.coarse;
    for (std::size_t i = 0; i < rows; ++i) {
      const auto [row_rz, row_rr] = v_.sweep_row(i, alpha);
      rz += row_rz;
      rr += row_rr;
      coarse.restrict_row(i, v_.r[i]);
    }
    return {rz + coarse.solve(), rr};
  }
  void update(double beta) {
    const std::size_t rows = v_.matrix.row_count();
    if (!v_.has_coarse()) {
      for (std::size_t i = 0; i < rows; ++i) v_.update_row(i, beta);
      return;
    }
    for (std::size_t i = 0; i < rows; ++i) v_.update_row_with_correction(i, beta);
  }

 private:
  const Vectors& v_;
};

// A member's running sums r·z and r·r at the end of its rows in a chained
// pass, tagged with that pass. Written by one member and read by the next (and
// by the calling thread after the pass), so alone on its 128-byte line, as a
// TeamCounter is.
struct alignas(128) Baton {
  std::atomic<std::uint64_t> pass{0};  // the chained pass these sums belong to
  double rz = 0.0;
  double rr = 0.0;
};

// What the members of a team do in one pass, and what they read and write.
// The calling thread sets the step and its factor before the pass opens; each
// member writes only the rows of the chunks it claimed (and their chunk
// totals, row sums or baton), and the calling thread reads them once the pass
// has closed.
//
// The start and the sweeps are chained: member m works its home range (the
// same rows in every such pass), then takes the running sums from member
// m − 1's baton, continues them over its own rows in ascending order and
// passes them on in its own baton. The last baton thus holds the sums
// SerialSteps forms, to the bit: the same additions in the same order from
// 0.0, while each member adds only values it wrote itself. Without a coarse
// level a sweep also updates the direction of the member's rows: every member
// takes the last baton's r·z and forms beta from it exactly as the calling
// thread does, which spares the update a pass of its own (and is harmless
// when the solve ends there: the direction is scratch).
//
// Under a coarse level the restriction of the residual is chained the same
// way (see CoarseLevel::restrict_range), and beta waits for the coarse
// correction: after the chained pass the calling thread solves the coarse
// system, and a second pass, over the home ranges again, adds the correction
// to the direction (after the start) or forms the next direction (after a
// sweep).
struct TeamPass {
  enum class Step { start, product, sweep, correct, update };
  TeamPass(const Vectors& vectors, std::size_t members) : v(vectors), batons(members) {}
  const Vectors& v;
  Step step = Step::product;
  double factor = 0.0;               // alpha of a sweep, beta of an update
  double last_rz = 0.0;              // r·z of the start or sweep before a sweep: beta's denominator
  std::vector<double> chunk_totals;  // p·q per chunk of the last product
  // The calling thread's share of the last pass: chunks done, time taken, and
  // of that the time it waited for the last member's sums.
  std::size_t caller_chunks = 0;
  std::chrono::steady_clock::duration caller_time{};
  std::chrono::steady_clock::duration caller_wait{};
  // Per row, its r·z and r·r of the last start or sweep (r·r: sweeps only).
  std::vector<std::pair<double, double>> row_sums;
  std::vector<Baton> batons;        // one per member
  std::uint64_t chained_passes = 0;  // counts the chained passes; the open one's tag

  // The sums that the last member passed on in the last chained pass.
  std::pair<double, double> chained_sums() const { return {batons.back().rz, batons.back().rr}; }

  // Runs member `member`'s share of the pass; returns the chunks it did.
  std::size_t run_share(std::size_t member, parallel::Claims& claims) {
    if (step == Step::start || step == Step::sweep) return run_chained(member, claims);
    std::size_t done = 0;
    for (std::size_t chunk : claims) {
      run_chunk(chunk);
      ++done;
    }
    return done;
  }

 private:
  void run_chunk(std::size_t chunk) {
    const auto [begin, end] = chunk_rows(chunk, v.matrix.row_count());
    switch (step) {
      case Step::start:
        for (std::size_t i = begin; i < end; ++i) row_sums[i].first = v.start_row(i);
        break;
      case Step::product:
        chunk_totals[chunk] = chunk_product(v.matrix, chunk, v.p, v.q);
        break;
      case Step::sweep:
        for (std::size_t i = begin; i < end; ++i) row_sums[i] = v.sweep_row(i, factor);
        break;
      case Step::correct:
        for (std::size_t i = begin; i < end; ++i) v.p[i] += v.coarse->correction_of(i);
        break;
      case Step::update:
        for (std::size_t i = begin; i < end; ++i) v.update_row_with_correction(i, factor);
        break;
    }
  }

  // The claims are the member's home range, contiguous and ascending. Its
  // rows' values are formed first, without waiting, so that only the short
  // additions wait for the predecessor.
  std::size_t run_chained(std::size_t member, parallel::Claims& claims) {
    std::size_t done = 0;
    std::size_t begin = 0;  // the rows done: [begin, end)
    std::size_t end = 0;
    try {
      for (std::size_t chunk : claims) {
        run_chunk(chunk);
        const auto [first, last] = chunk_rows(chunk, v.matrix.row_count());
        if (done++ == 0) begin = first;
        end = last;
      }
      if (v.has_coarse()) v.coarse->restrict_range(begin, end, v.r, false);
    } catch (...) {
      // The successors wait for this baton: pass one on, so that the pass
      // still ends and its fault is raised then.
      const double nan = std::numeric_limits<double>::quiet_NaN();
      pass_on(member, nan, nan);
      throw;
    }
    auto [rz, rr] = member == 0 ? std::pair{0.0, 0.0} : wait_for_baton(member - 1);
    if (v.has_coarse()) v.coarse->restrict_range(begin, end, v.r, true);
    for (std::size_t i = begin; i < end; ++i) {
      rz += row_sums[i].first;
      rr += row_sums[i].second;
    }
    pass_on(member, rz, rr);
    if (step == Step::sweep && !v.has_coarse()) {
      const double rz_next = member + 1 == batons.size() ? rz : last_member_rz(member);
      const double beta = rz_next / guarded(last_rz);
      for (std::size_t i = begin; i < end; ++i) v.update_row(i, beta);
    }
    return done;
  }

  double last_member_rz(std::size_t member) {
    if (member != 0) return wait_for_baton(batons.size() - 1).first;
    // The calling thread's wait is no part of its share's time.
    const auto began = std::chrono::steady_clock::now();
    const double rz = wait_for_baton(batons.size() - 1).first;
    caller_wait = std::chrono::steady_clock::now() - began;
    return rz;
  }

  void pass_on(std::size_t member, double rz, double rr) {
    Baton& baton = batons[member];
    baton.rz = rz;
    baton.rr = rr;
    baton.pass.store(chained_passes, std::memory_order_release);
  }

  std::pair<double, double> wait_for_baton(std::size_t member) const {
    const Baton& baton = batons[member];
    auto passed = [&] { return baton.pass.load(std::memory_order_acquire) == chained_passes; };
    // Every member runs every pass, faulting or not, so the baton always
    // comes; past the spin window keep giving the processor away until then.
    while (!parallel::spin_until(passed)) std::this_thread::yield();
    return {baton.rz, baton.rr};
  }
};

// Whether a team's passes of one kind beat the calling thread alone, judged
// from the passes so far: each pass's time against the time the calling
// thread would have needed for all its chunks at the pace of its own share.
// The sweeps' judgement is also the one that ends a chain stalled by a member
// that lost its processor. A balance that starts closed keeps its kind of step
// on the calling thread from the first pass.
class PassBalance {
 public:
  explicit PassBalance(bool open = true) : open_(open) {}
  bool team_is_faster() const { return open_ && (passes_ < kFirstJudgedPass || team_ <= alone_); }
  void add(std::chrono::steady_clock::duration pass_time, const TeamPass& pass, std::size_t chunks) {
    ++passes_;
    team_ += pass_time;
    // A caller that drew no chunk says nothing about its pace: count the pass
    // as if alone would have taken as long.
    alone_ += pass.caller_chunks == 0 ? pass_time : pass.caller_time * static_cast<long>(chunks) /
                                                         static_cast<long>(pass.caller_chunks);
  }

 private:
  // Passes measured before the first judgement.
  static constexpr int kFirstJudgedPass = 1;
  bool open_;
  int passes_ = 0;
  std::chrono::steady_clock::duration team_{};
  std::chrono::steady_clock::duration alone_{};
};

// The steps shared by a team: the rows of a product are done by whichever
// member claims their chunk, and its sum is then formed on the calling thread
// over the chunk totals in chunk order; the start, sweeps and updates are done
// by each member over its home range, their sums chained from member to
// member in row order (see TeamPass). Either way the sums are SerialSteps',
// from the same per-row values: the bits do not depend on the team nor on who
// did which row.
//
// Every pass waits for every member: on a busy machine a member that lost its
// processor makes that wait longer than the calling thread needs for the
// whole pass alone. So the products, and separately the sweeps with their
// updates, run on the calling thread for the rest of the solve once the
// team's passes of that kind have been slower than that.
template <class Team>
class TeamSteps {
 public:
  TeamSteps(Team& team, TeamPass& pass)
      : team_(team), pass_(pass), serial_(pass.v), sweeps_(team.members() >= smallest_sweeping_team) {}

  double start() {
    if (!sweeps_.team_is_faster()) return rz_ = serial_.start();
    // Not judged: the first pass also waits for the members to join.
    run(TeamPass::Step::start, 0.0, nullptr);
    rz_ = pass_.chained_sums().first;
    if (pass_.v.has_coarse()) {
      rz_ += pass_.v.coarse->solve();
      run(TeamPass::Step::correct, 0.0, nullptr);
    }
    return rz_;
  }
  double product() {
    if (!products_.team_is_faster()) return serial_.product();
    run(TeamPass::Step::product, 0.0, &products_);
    double sum = 0.0;
    for (double total : pass_.chunk_totals) sum += total;
    return sum;
  }
  std::pair<double, double> sweep(double alpha) {
    std::pair<double, double> sums;
    if (!sweeps_.team_is_faster()) {
      sums = serial_.sweep(alpha);
    } else {
      pass_.last_rz = rz_;
      run(TeamPass::Step::sweep, alpha, &sweeps_);
      sums = pass_.chained_sums();
      if (pass_.v.has_coarse()) {
        sums.first += pass_.v.coarse->solve();
      } else {
        direction_updated_ = true;
      }
    }
    rz_ = sums.first;
    return sums;
  }
  // Without a coarse level, beta is the one the members of a shared sweep
  // formed already.
  void update(double beta) {
    if (std::exchange(direction_updated_, false)) return;
    if (pass_.v.has_coarse() && sweeps_.team_is_faster()) {
      run(TeamPass::Step::update, beta, &sweeps_);
    } else {
      serial_.update(beta);
    }
  }

 private:

  void run(TeamPass::Step step, double factor, PassBalance* balance) {
    pass_.step = step;
    pass_.factor = factor;
    pass_.caller_chunks = 0;
    const auto began = std::chrono::steady_clock::now();
    pass_.caller_wait = {};
    if (step == TeamPass::Step::product) {
      team_.run_pass();
    } else {
      // Each member keeps the rows it sweeps: those of its home range, which
      // it also draws first in a product.
      ++pass_.chained_passes;
      team_.run_home_pass();
    }
    if (balance != nullptr) balance->add(std::chrono::steady_clock::now() - began, pass_, pass_.chunk_totals.size());
  }

  Team& team_;
  TeamPass& pass_;
  SerialSteps serial_;
  PassBalance products_;
  PassBalance sweeps_;  // the start, sweeps and updates together
  double rz_ = 0.0;     // r·z of the last start or sweep
  bool direction_updated_ = false;  // by the members in the last sweep
};

// Jacobi-preconditioned conjugate gradient on A·x = b with the steps of
// `steps` (see preconditioned_conjugate_gradient); bb = b·b.
template <class Steps>
ConjugateGradientReport iterate(double bb, Steps& steps) {
  double rz = steps.start();
  const double threshold = relative_tolerance_squared * bb;

  for (int j = 0;; ++j) {
    const double pq = steps.product();
    const double alpha = rz / guarded(pq);
    const auto [rz_next, rr] = steps.sweep(alpha);

    const auto iterations = static_cast<std::uint32_t>(j + 1);
    if ((j >= first_iteration_that_may_stop && !(rr >= threshold)) || j >= last_iteration) {
      return {iterations, std::sqrt(rr / bb)};
    }

    const double beta = rz_next / guarded(rz);
    steps.update(beta);
    rz = rz_next;
  }
}

#if defined(__x86_64__)
// chunk_product for rows [begin, end) with the three components of a row's
// sum side by side in one AVX2 register: each lane takes exactly the scalar
// operations of row_product, in its order ((B_i0·x + B_i1·y) + B_i2·z added
// block after block), so the bits are the same; the block's columns are
// gathered from its rows by lane shuffles. The products and sums are kept
// apart (no fused multiply-add), as everywhere in the library.
__attribute__((target("avx2"))) double wide_chunk_product(const BlockSparseRowMatrix& matrix, std::size_t begin,
                                                          std::size_t end, const Vector3* p, Vector3* q) {
  static_assert(sizeof(Matrix3) == 9 * sizeof(double) && sizeof(Vector3) == 3 * sizeof(double));
  double total = 0.0;
  for (std::size_t i = begin; i < end; ++i) {
    __m256d sum = _mm256_setzero_pd();
    const std::uint32_t last = matrix.row_offsets[i + 1];
    for (std::uint32_t k = matrix.row_offsets[i]; k < last; ++k) {
      const double* b = &matrix.blocks[k].rows[0].x;
      const double* v = &p[matrix.columns[k]].x;
      const __m256d head = _mm256_loadu_pd(b);      // B00 B01 B02 B10
      const __m256d middle = _mm256_loadu_pd(b + 4);  // B11 B12 B20 B21
      const __m256d tail = _mm256_broadcast_sd(b + 8);  // B22
      // Columns (B0j, B1j, B2j, ·).
      const __m256d column0 = _mm256_blend_pd(_mm256_permute4x64_pd(head, 0x0C), _mm256_permute4x64_pd(middle, 0x20), 0x4);
      const __m256d column1 = _mm256_blend_pd(_mm256_permute4x64_pd(head, 0x01), _mm256_permute4x64_pd(middle, 0x30), 0x6);
      const __m256d column2 = _mm256_blend_pd(
          _mm256_blend_pd(_mm256_permute4x64_pd(head, 0x02), _mm256_permute4x64_pd(middle, 0x04), 0x2), tail, 0x4);
      const __m256d product =
          _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(column0, _mm256_broadcast_sd(v)),
                                      _mm256_mul_pd(column1, _mm256_broadcast_sd(v + 1))),
                        _mm256_mul_pd(column2, _mm256_broadcast_sd(v + 2)));
      sum = _mm256_add_pd(sum, product);
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, sum);
    const Vector3 row{lanes[0], lanes[1], lanes[2]};
    q[i] = row;
    total += p[i].dot(row);
  }
  return total;
}
#endif

}  // namespace

double chunk_product(const BlockSparseRowMatrix& matrix, std::size_t chunk, const Vector3* p, Vector3* q) {
  const std::size_t begin = chunk * rows_per_chunk;
  const std::size_t end = std::min(matrix.row_count(), begin + rows_per_chunk);
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return wide_chunk_product(matrix, begin, end, p, q);
#endif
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

ConjugateGradientReport preconditioned_conjugate_gradient(const BlockSparseRowMatrix& matrix,
                                                          std::span<const Vector3> b, std::span<Vector3> x,
                                                          ScratchMemory& scratch, parallel::WorkerPool* pool,
                                                          coarse_level::CoarseLevel* coarse) {
  const std::size_t rows = matrix.row_count();
  error::ensure(b.size() == rows && x.size() == rows, "one right-hand side and one start value per row");

  double bb = 0.0;
  for (const Vector3& entry : b) bb += entry.dot(entry);
  if (bb == 0.0) {
    std::fill(x.begin(), x.end(), Vector3{});
    return {0, 0.0};
  }

  scratch_memory::resize_reused(scratch.inverse_diagonal, rows);
  scratch_memory::resize_reused(scratch.residual, rows);
  scratch_memory::resize_reused(scratch.direction, rows);
  scratch_memory::resize_reused(scratch.product, rows);
  const Vectors vectors{matrix,
                        b,
                        x,
                        scratch.inverse_diagonal.data(),
                        scratch.residual.data(),
                        scratch.direction.data(),
                        scratch.product.data(),
                        coarse};

  const std::size_t chunks = chunk_count(rows);
  const std::size_t members = pool == nullptr ? 1 : std::min(team_members_for(rows), pool->threads_for(chunks));
  if (members < 2) {
    SerialSteps serial(vectors);
    return iterate(bb, serial);
  }

  // The pass's batons are made once the team's size is known.
  std::optional<TeamPass> pass;
  auto member_job = [&pass](std::size_t member, parallel::Claims& claims) {
    if (member != 0) {
      pass->run_share(member, claims);
      return;
    }
    const auto began = std::chrono::steady_clock::now();
    pass->caller_chunks = pass->run_share(member, claims);
    pass->caller_time = std::chrono::steady_clock::now() - began - pass->caller_wait;
  };
  return parallel::with_team(*pool, members, chunks, member_job, [&](auto& team) {
    pass.emplace(vectors, team.members());
    pass->chunk_totals.assign(chunks, 0.0);
    pass->row_sums.assign(rows, {0.0, 0.0});
    TeamSteps steps(team, *pass);
    return iterate(bb, steps);
  });
}

}  // namespace vossic::solver::preconditioned_conjugate_gradient
