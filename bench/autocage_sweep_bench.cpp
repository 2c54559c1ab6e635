// The automatic cage of every real surface of the tetrahedralization
// benchmark over a sweep of face targets, through the C interface as a host
// calls it. One line per surface: input triangles, then per target the cage's
// face count and the caging seconds; then the slowest call in seconds per
// 50k input triangles. A call still running after the time limit is
// cancelled through its flag and shown as "stall" with the time it took to
// return; it counts as a failure, as does a refused call. The exit status
// is the number of failures. With --hashes, one line per call instead:
// surface, target, cage faces and a hash of the cage's positions and
// triangles (equal across runs and machines of the same build), for telling
// whether a change keeps the cages.
//
//   vossic_bench_autocage_sweep [--limit SECONDS] [--targets N,N,...] [--hashes] [NAME ...]
//
// Defaults: targets 300, 500, 1000, 2000, 3000, 4000, 5000; limit 120 s;
// every real surface.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tetrahedralize/real_surfaces.hpp"
#include "vossic.h"

namespace {

struct Options {
  double limit_seconds = 120.0;
  std::vector<std::int32_t> targets{300, 500, 1000, 2000, 3000, 4000, 5000};
  std::vector<std::string> names;
  bool hashes = false;
};

std::vector<std::int32_t> parse_targets(const char* text) {
  std::vector<std::int32_t> targets;
  const char* p = text;
  for (char* end = nullptr;; p = end + 1) {
    targets.push_back(static_cast<std::int32_t>(std::strtol(p, &end, 10)));
    if (*end != ',') break;
  }
  return targets;
}

Options read_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc) {
      options.limit_seconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--targets") == 0 && i + 1 < argc) {
      options.targets = parse_targets(argv[++i]);
    } else if (std::strcmp(argv[i], "--hashes") == 0) {
      options.hashes = true;
    } else {
      options.names.emplace_back(argv[i]);
    }
  }
  return options;
}

struct Call {
  VossicStatus status = VOSSIC_STATUS_OK;
  std::size_t faces = 0;
  std::uint64_t hash = 0;
  double seconds = 0.0;
  bool cancelled = false;  // stopped by the time limit
};

std::uint64_t hash_of(const VossicTriangleMeshView& cage) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  mix(cage.positions, cage.position_count * sizeof(VossicVector3));
  mix(cage.triangles, cage.triangle_count * 3 * sizeof(std::uint32_t));
  return h;
}

// One cage, cancelled through its flag when it outlasts the limit.
Call cage_once(const VossicPolygonMeshView& view, std::int32_t target, double limit_seconds) {
  VossicCancelFlag* flag = nullptr;
  vossic_cancel_flag_create(&flag);
  VossicAutocageParameters parameters;
  vossic_autocage_parameters_default(&parameters);
  parameters.target_face_count = target;
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  Call call;
  const auto start = std::chrono::steady_clock::now();
  std::thread worker([&] {
    VossicTriangleMesh* cage = nullptr;
    call.status = vossic_autocage(&view, &parameters, flag, &cage);
    if (call.status == VOSSIC_STATUS_OK) {
      VossicTriangleMeshView cage_view;
      vossic_triangle_mesh_view(cage, &cage_view);
      call.faces = cage_view.triangle_count;
      call.hash = hash_of(cage_view);
    }
    vossic_triangle_mesh_destroy(cage);
    const std::lock_guard lock(mutex);
    done = true;
    done_signal.notify_one();
  });
  {
    std::unique_lock lock(mutex);
    if (!done_signal.wait_for(lock, std::chrono::duration<double>(limit_seconds), [&] { return done; })) {
      call.cancelled = true;
      vossic_cancel_flag_set(flag, 1);
    }
  }
  worker.join();
  call.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  vossic_cancel_flag_destroy(flag);
  return call;
}

// The outcome of one call as a table cell: faces and seconds, "stall" and
// the seconds to return after the limit, or the refusal's status.
void print_cell(const Call& call) {
  if (call.cancelled) {
    std::printf(" %5s %7.2f", "stall", call.seconds);
  } else if (call.status != VOSSIC_STATUS_OK) {
    std::printf(" %5s%-3d %4.2f", "st", static_cast<int>(call.status), call.seconds);
  } else {
    std::printf(" %5zu %7.2f", call.faces, call.seconds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = read_options(argc, argv);
  if (!options.hashes) {
    std::printf("%-13s %7s", "surface", "input");
    for (std::int32_t target : options.targets) std::printf(" %13d", target);
    std::printf(" %9s\n", "s/50k");
  }
  int failures = 0;
  for (const vossic_bench::RealSurface& surface : vossic_bench::real_surfaces()) {
    if (!options.names.empty() && std::find(options.names.begin(), options.names.end(), surface.name) ==
                                      options.names.end())
      continue;
    const auto loaded = vossic_bench::load(surface);
    if (!loaded) {
      std::printf("%-13s FAILED: %s\n", surface.name.c_str(), loaded.error().c_str());
      ++failures;
      continue;
    }
    const std::vector<std::uint32_t> sizes(loaded->triangles.size(), 3);
    VossicPolygonMeshView view{};
    view.positions = loaded->points.data();
    view.position_count = loaded->points.size();
    view.polygon_sizes = sizes.data();
    view.polygon_size_count = sizes.size();
    view.polygon_vertices = loaded->triangles.empty() ? nullptr : loaded->triangles.front().data();
    view.polygon_vertex_count = 3 * loaded->triangles.size();
    if (!options.hashes) std::printf("%-13s %7zu", surface.name.c_str(), loaded->triangles.size());
    std::fflush(stdout);
    double slowest = 0.0;
    for (std::int32_t target : options.targets) {
      const Call call = cage_once(view, target, options.limit_seconds);
      slowest = std::max(slowest, call.seconds);
      failures += call.cancelled || call.status != VOSSIC_STATUS_OK ? 1 : 0;
      if (options.hashes) {
        std::printf("%-13s %5d", surface.name.c_str(), target);
        print_cell(call);
        std::printf(" %016llx\n", static_cast<unsigned long long>(call.hash));
      } else {
        print_cell(call);
      }
      std::fflush(stdout);
    }
    if (!options.hashes) std::printf(" %9.2f\n", slowest * 50000.0 / static_cast<double>(loaded->triangles.size()));
  }
  return failures;
}
