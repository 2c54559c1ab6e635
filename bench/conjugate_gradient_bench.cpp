// Times the conjugate-gradient solve of the engine's implicit systems on
// tetrahedral grids against Eigen's ConjugateGradient with a diagonal
// preconditioner, and sets the bytes moved per iteration against the stream
// triad bandwidth measured in the same run. Pass --large to add the
// 1,000,000-row system (several GB of memory and minutes of time).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "command_line.hpp"
#include "core/parallel/available_parallelism.hpp"
#include "core/parallel/solver_team.hpp"
#include "core/solver/preconditioned_conjugate_gradient.hpp"
#include "tetrahedral_grid_system.hpp"

#ifdef VOSSIC_BENCH_HAVE_EIGEN
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>
#endif

namespace {

using vossic::Vector3;
using vossic::bench::TetrahedralGridSystem;

// Systems are built once per size and kept for every benchmark of that size.
const TetrahedralGridSystem& grid_system(std::size_t rows) {
  // Keyed by the rows asked for, not the rows the grid ends up with. Entries are never erased, so
  // a returned reference stays valid for the rest of the program.
  static std::map<std::size_t, std::unique_ptr<TetrahedralGridSystem>> systems;
  auto& slot = systems[rows];
  if (!slot) {
    slot = std::make_unique<TetrahedralGridSystem>(
        vossic::bench::tetrahedral_grid_system(vossic::bench::nodes_per_side_for(rows)));
  }
  return *slot;
}

// Both `cg_iterations` and `bytes` are per unit: iterations of one solve, bytes of one iteration.
// 50 iterations over 10 timed solves give a total of 500; if those took 2 s, the inverted rate
// reads 0.004 s per iteration.
void report_iterations(benchmark::State& state, double cg_iterations, double bytes) {
  const double total = cg_iterations * static_cast<double>(state.iterations());
  state.counters["cg_iterations"] = cg_iterations;
  state.counters["rows"] = static_cast<double>(grid_system(state.range(0)).matrix.row_count());
  // Seconds per conjugate-gradient iteration.
  state.counters["s_per_cg_iteration"] = benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * total));
}

// range(0): rows requested; range(1): workers allowed.
void BM_VossicConjugateGradient(benchmark::State& state) {
  const TetrahedralGridSystem& system = grid_system(state.range(0));
  const std::size_t workers = static_cast<std::size_t>(state.range(1));
  // Scratch memory and pool outlive the timed loop, so their setup is not measured and later
  // solves are handed the same ones.
  vossic::solver::ScratchMemory scratch;
  vossic::parallel::WorkerPool pool(workers);
  std::vector<Vector3> x;
  vossic::solver::ConjugateGradientReport report;
  for (auto _ : state) {
    // The copy is kept off the clock. It puts the starting guess back, so that each solve does the
    // same work instead of continuing from the last result.
    state.PauseTiming();
    x = system.start;
    state.ResumeTiming();
    report = vossic::solver::preconditioned_conjugate_gradient::preconditioned_conjugate_gradient(
        system.matrix, system.right_hand_side, x, scratch, &pool);
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["relative_residual"] = report.relative_residual;
  // `report` holds the last solve, which stands for the others since they start alike.
  report_iterations(state, report.iterations, vossic::bench::bytes_per_iteration(system.matrix));
}

#ifdef VOSSIC_BENCH_HAVE_EIGEN
// The same system as an Eigen scalar sparse matrix, solved by Eigen's Jacobi
// preconditioned conjugate gradient to the same relative residual (1e-6) with
// the same iteration cap.
void BM_EigenConjugateGradient(benchmark::State& state) {
  const TetrahedralGridSystem& system = grid_system(state.range(0));
  const auto& matrix = system.matrix;
  const Eigen::Index n = static_cast<Eigen::Index>(3 * matrix.row_count());
  Eigen::SparseMatrix<double, Eigen::RowMajor> a(n, n);
  {
    // The inner scope frees the triplets, nine scalars per 3×3 block, before the solves begin.
    std::vector<Eigen::Triplet<double>> triplets;
    triplets.reserve(9 * matrix.blocks.size());
    for (std::size_t row = 0; row < matrix.row_count(); ++row) {
      // Compressed rows: the blocks of `row` lie at `row_offsets[row]` up to, but not including,
      // `row_offsets[row + 1]`.
      for (std::uint32_t k = matrix.row_offsets[row]; k < matrix.row_offsets[row + 1]; ++k) {
        for (int r = 0; r < 3; ++r) {
          for (int c = 0; c < 3; ++c) {
            // Scalar indices are three times the block index plus the place within the block:
            // block row 2, column 5, entry (1, 0) lands at (7, 15).
            triplets.emplace_back(3 * row + r, 3 * matrix.columns[k] + c, matrix.blocks[k].at(r, c));
          }
        }
      }
    }
    a.setFromTriplets(triplets.begin(), triplets.end());
  }
  Eigen::VectorXd b(n), start(n), x(n);
  for (std::size_t row = 0; row < matrix.row_count(); ++row) {
    for (int r = 0; r < 3; ++r) {
      b[3 * row + r] = system.right_hand_side[row][r];
      start[3 * row + r] = system.start[row][r];
    }
  }
  // `Lower | Upper` makes Eigen use the stored entries of both triangles as they are, so the
  // matrix must hold both halves, not just one.
  Eigen::ConjugateGradient<Eigen::SparseMatrix<double, Eigen::RowMajor>, Eigen::Lower | Eigen::Upper,
                           Eigen::DiagonalPreconditioner<double>>
      solver;
  solver.setTolerance(1e-6);
  solver.setMaxIterations(1001);
  // Factoring in the preconditioner here keeps its setup out of the measured time.
  solver.compute(a);
  for (auto _ : state) {
    // `solveWithGuess` returns an expression; the assignment to `x` is what runs the solve.
    x = solver.solveWithGuess(b, start);
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["relative_residual"] = solver.error();
  // With 8-byte doubles and 4-byte ints this is 12 bytes per stored scalar and 108 per scalar row,
  // per iteration.
  const double bytes = static_cast<double>(a.nonZeros()) * (sizeof(double) + sizeof(int)) +
                       static_cast<double>(n) * (sizeof(int) + 13 * sizeof(double));
  report_iterations(state, static_cast<double>(solver.iterations()), bytes);
}
#endif

// a[i] = b[i] + s·c[i] over arrays far larger than the caches, split over
// range(0) threads: the memory bandwidth the solver can hope for.
void BM_StreamTriad(benchmark::State& state) {
  constexpr std::size_t length = std::size_t{1} << 24;  // 128 MiB per array
  // Static, so the arrays are filled once and shared by the runs at each thread count.
  static std::vector<double> a(length, 0.0), b(length, 1.0), c(length, 2.0);
  const std::size_t threads = static_cast<std::size_t>(state.range(0));
  auto triad = [&](std::size_t part) {
    // One part's end is the next part's begin by the same formula, so the parts leave no gap and
    // no overlap, even when the division is uneven. With 8 threads, part 3 covers 6,291,456 up to
    // 8,388,608.
    const std::size_t begin = length * part / threads;
    const std::size_t end = length * (part + 1) / threads;
    double* __restrict out = a.data();
    const double* __restrict x = b.data();
    const double* __restrict y = c.data();
    for (std::size_t i = begin; i < end; ++i) out[i] = x[i] + 3.0 * y[i];
  };
  for (auto _ : state) {
    std::vector<std::thread> helpers;
    // The calling thread does part 0 itself, so only `threads - 1` helpers are started. Starting
    // and joining them counts in the measured time.
    for (std::size_t part = 1; part < threads; ++part) helpers.emplace_back(triad, part);
    triad(0);
    for (auto& helper : helpers) helper.join();
    benchmark::DoNotOptimize(a.data());
  }
  // Two arrays read and one written, 24 bytes per element. A cache's extra read of the line being
  // written is not counted.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 3 * length * sizeof(double)));
}

// The team's own cost: a pass whose members draw their chunks and do nothing
// else, so the time is the opening, the ticket draws and the closing of the
// pass. range(0): chunks; range(1): workers.
void BM_EmptyTeamPass(benchmark::State& state) {
  const std::size_t chunks = static_cast<std::size_t>(state.range(0));
  // `DoNotOptimize` keeps the compiler from dropping the loop over the claimed chunks.
  auto member_job = [](std::size_t, vossic::parallel::Claims& claims) {
    for (std::size_t chunk : claims) benchmark::DoNotOptimize(chunk);
  };
  const std::size_t workers = static_cast<std::size_t>(state.range(1));
  vossic::parallel::WorkerPool pool(workers);
  // The timed loop runs inside the callback, so one team serves all the passes and its forming is
  // not timed.
  vossic::parallel::with_team(pool, workers, chunks, member_job, [&](auto& team) {
    for (auto _ : state) team.run_pass();
    state.counters["members"] = static_cast<double>(team.members());
  });
}

// Keeps what the summary needs from every run while printing as usual.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  struct Figures {
    double seconds_per_cg_iteration = 0.0;
    double bytes_per_second = 0.0;
    double cg_iterations = 0.0;
    double rows = 0.0;
  };
  std::map<std::string, Figures> figures;

  // The console output comes first, from the base class; then the figures are stored by name for
  // `print_summary`. A repeated run of the same name overwrites the earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregates such as mean and median are skipped, so they cannot replace the figures of a
      // real run.
      if (run.run_type != Run::RT_Iteration) continue;
      Figures f;
      // Rates arrive here already divided by time. A counter that a benchmark does not set reads
      // as 0.
      auto counter = [&](const char* name) {
        auto it = run.counters.find(name);
        return it == run.counters.end() ? 0.0 : static_cast<double>(it->second);
      };
      f.seconds_per_cg_iteration = counter("s_per_cg_iteration");
      f.bytes_per_second = counter("bytes_per_second");
      f.cg_iterations = counter("cg_iterations");
      f.rows = counter("rows");
      // Names without the fixed iteration count, as the summary looks them up.
      std::string name = run.benchmark_name();
      // "BM_X/1000000/1/iterations:1/real_time" becomes "BM_X/1000000/1/real_time". If no slash
      // follows the count, the erase runs to the end of the name.
      if (const auto at = name.find("/iterations:"); at != std::string::npos) {
        name.erase(at, name.find('/', at + 1) - at);
      }
      figures[name] = f;
    }
  }
};

// Looks figures up by rebuilding the benchmark names, so these must match the registered names and
// argument order. Benchmarks that did not run, for instance because of a filter, are left out.
void print_summary(const SummaryReporter& reporter, const std::vector<long>& sizes, const std::vector<long>& workers) {
  auto find = [&](const std::string& name) -> const SummaryReporter::Figures* {
    auto it = reporter.figures.find(name);
    return it == reporter.figures.end() ? nullptr : &it->second;
  };
  std::printf("\nSummary (%zu processors available)\n", vossic::parallel::available_parallelism());
  std::map<long, double> triad;
  for (long threads : workers) {
    if (const auto* f = find("BM_StreamTriad/" + std::to_string(threads) + "/real_time")) {
      triad[threads] = f->bytes_per_second;
      std::printf("stream triad, %ld thread(s): %.1f GB/s\n", threads, f->bytes_per_second / 1e9);
    }
  }
  std::printf("\n%9s %7s %10s %12s %9s %10s %12s %9s\n", "rows", "workers", "cg iters", "ms/iter", "GB/s",
              "of triad", "eigen ms/it", "eigen/us");
  for (long rows : sizes) {
    // Null when Eigen is not built in or its run was filtered out; the two Eigen columns then stay
    // blank. The one Eigen figure per size is set against every worker count.
    const auto* eigen = find("BM_EigenConjugateGradient/" + std::to_string(rows) + "/real_time");
    for (long w : workers) {
      const auto* f = find("BM_VossicConjugateGradient/" + std::to_string(rows) + "/" + std::to_string(w) + "/real_time");
      if (f == nullptr) continue;
      // The share of triad compares equal thread counts: 12 GB/s against a triad of 20 prints 60%.
      // Without a triad figure it prints 0.
      std::printf("%9.0f %7ld %10.0f %12.4f %9.1f %9.0f%%", f->rows, w, f->cg_iterations,
                  f->seconds_per_cg_iteration * 1e3, f->bytes_per_second / 1e9,
                  triad.count(w) ? 100.0 * f->bytes_per_second / triad[w] : 0.0);
      if (eigen != nullptr) {
        // Above 1 the engine's solve is faster per iteration: 4 ms against 2 ms prints 2.00x.
        std::printf(" %12.4f %8.2fx", eigen->seconds_per_cg_iteration * 1e3,
                    eigen->seconds_per_cg_iteration / f->seconds_per_cg_iteration);
      }
      std::printf("\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  vossic_bench::CommandLine command_line = vossic_bench::read_command_line(argc, argv);
  const bool large = command_line.large;
  std::vector<char*>& args = command_line.benchmark;
  // 2,700 rows: the size of the stiff systems of the irregular scene.
  std::vector<long> sizes{2'700, 10'000, 100'000};
  if (large) sizes.push_back(1'000'000);
  // Used for registration and again for the summary, which finds a triad figure only for thread
  // counts registered here.
  const std::vector<long> workers{1, 2, 4, 8};

  for (long threads : workers) {
    // Wall time is needed because the work is spread over other threads. `UseRealTime` also adds
    // the "/real_time" suffix that the summary looks for.
    benchmark::RegisterBenchmark("BM_StreamTriad", BM_StreamTriad)->Arg(threads)->UseRealTime()->Unit(benchmark::kMillisecond);
  }
  for (long chunks : {32L, 1331L}) {
    for (long w : workers) {
      benchmark::RegisterBenchmark("BM_EmptyTeamPass", BM_EmptyTeamPass)->Args({chunks, w})->UseRealTime();
    }
  }
  for (long rows : sizes) {
    for (long w : workers) {
      auto* b = benchmark::RegisterBenchmark("BM_VossicConjugateGradient", BM_VossicConjugateGradient)
                    ->Args({rows, w})
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
      // A single solve keeps the largest system affordable. It also puts "/iterations:1" in the
      // name, which `ReportRuns` strips.
      if (rows >= 1'000'000) b->Iterations(1);
    }
#ifdef VOSSIC_BENCH_HAVE_EIGEN
    auto* e = benchmark::RegisterBenchmark("BM_EigenConjugateGradient", BM_EigenConjugateGradient)
                  ->Arg(rows)
                  ->UseRealTime()
                  ->Unit(benchmark::kMillisecond);
    if (rows >= 1'000'000) e->Iterations(1);
#endif
  }

  int count = static_cast<int>(args.size());
  // Removes the flags it recognizes from `args` and lowers `count` to match.
  benchmark::Initialize(&count, args.data());
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Must follow the run, since the reporter's figures are filled while the benchmarks report.
  print_summary(reporter, sizes, workers);
  benchmark::Shutdown();
  return 0;
}
