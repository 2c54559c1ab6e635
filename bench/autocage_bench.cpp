// The automatic cage timed on tessellated spheres and tori: one call per
// process, so that the peak resident size belongs to that call alone.
//
//   vossic_bench_autocage <sphere|torus> <segments> <target faces>
//
// A sphere of s segments has s around and s/2 rings (about s² triangles); a
// torus of s segments has s around the axis and s/2 around the tube (s²
// triangles). Prints one line: shape, input triangles, target, cage faces,
// milliseconds (best of the runs given by VOSSIC_BENCH_RUNS, default 3), peak
// resident kilobytes and a hash of the cage.

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "cancellation_latency.hpp"
#include "core/tools/autocage/autocage.hpp"

using namespace vossic;

namespace {

// A latitude-longitude sphere of radius 1, poles included, outward turned.
PolygonMesh sphere(std::uint32_t around) {
  const std::uint32_t rings = around / 2;
  PolygonMesh mesh;
  mesh.positions.push_back({0, 0, -1});
  for (std::uint32_t r = 1; r < rings; ++r) {
    const double phi = std::numbers::pi * r / rings - std::numbers::pi / 2;
    for (std::uint32_t i = 0; i < around; ++i) {
      const double theta = 2 * std::numbers::pi * i / around;
      mesh.positions.push_back({std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi)});
    }
  }
  mesh.positions.push_back({0, 0, 1});
  const std::uint32_t top = static_cast<std::uint32_t>(mesh.positions.size() - 1);
  const auto at = [&](std::uint32_t r, std::uint32_t i) { return 1 + (r - 1) * around + i % around; };
  const auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh.polygon_sizes.push_back(3);
    mesh.polygon_vertices.insert(mesh.polygon_vertices.end(), {a, b, c});
  };
  for (std::uint32_t i = 0; i < around; ++i) add(0, at(1, i + 1), at(1, i));
  for (std::uint32_t r = 1; r + 1 < rings; ++r) {
    for (std::uint32_t i = 0; i < around; ++i) {
      add(at(r, i), at(r, i + 1), at(r + 1, i + 1));
      add(at(r, i), at(r + 1, i + 1), at(r + 1, i));
    }
  }
  for (std::uint32_t i = 0; i < around; ++i) add(top, at(rings - 1, i), at(rings - 1, i + 1));
  return mesh;
}

// The torus of the tests (major radius 1, minor 0.4) at any resolution.
PolygonMesh torus(std::uint32_t around) {
  const std::uint32_t tube = around / 2;
  PolygonMesh mesh;
  for (std::uint32_t i = 0; i < around; ++i) {
    for (std::uint32_t j = 0; j < tube; ++j) {
      const double theta = 2 * std::numbers::pi * i / around, phi = 2 * std::numbers::pi * j / tube;
      const double r = 1 + 0.4 * std::cos(phi);
      mesh.positions.push_back({r * std::cos(theta), r * std::sin(theta), 0.4 * std::sin(phi)});
    }
  }
  const auto at = [&](std::uint32_t i, std::uint32_t j) { return (i % around) * tube + j % tube; };
  for (std::uint32_t i = 0; i < around; ++i) {
    for (std::uint32_t j = 0; j < tube; ++j) {
      mesh.polygon_sizes.insert(mesh.polygon_sizes.end(), {3, 3});
      mesh.polygon_vertices.insert(mesh.polygon_vertices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j),
                                                                 at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  return mesh;
}

std::uint64_t hash_of(const tools::triangle_mesh::TriangleMesh& mesh) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  mix(mesh.positions.data(), mesh.positions.size() * sizeof(Vector3));
  mix(mesh.triangles.data(), mesh.triangles.size() * sizeof(mesh.triangles[0]));
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <sphere|torus> <segments> <target faces>\n", argv[0]);
    return 2;
  }
  const std::string shape = argv[1];
  const auto segments = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const PolygonMesh mesh = shape == "sphere" ? sphere(segments) : torus(segments);
  tools::autocage::AutocageParameters parameters;
  parameters.target_face_count = static_cast<std::int32_t>(std::strtol(argv[3], nullptr, 10));
  const char* runs_text = std::getenv("VOSSIC_BENCH_RUNS");
  const int runs = runs_text ? std::max(1, std::atoi(runs_text)) : 3;
  const tools::autocage::CancelFlag never{0};
  double best = 1e300;
  std::size_t faces = 0;
  std::uint64_t hash = 0;
  int status = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const auto cage = tools::autocage::autocage(mesh, parameters, never);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, ms);
    if (!cage) {
      status = static_cast<int>(cage.error().kind()) + 1;
      continue;
    }
    faces = cage->triangles.size();
    hash = hash_of(*cage);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s %zu %s %zu %.1f %ld %016llx%s\n", shape.c_str(), mesh.polygon_sizes.size(), argv[3], faces, best,
              usage.ru_maxrss, static_cast<unsigned long long>(hash), status ? " FAILED" : "");
  // With VOSSIC_BENCH_CANCEL set: the work done after the flag, over a run
  // of delays until a cage is finished uncancelled.
  if (std::getenv("VOSSIC_BENCH_CANCEL")) {
    const auto latency = vossic_bench::cancellation_latency([&](const tools::autocage::CancelFlag& flag) {
      const auto cage = tools::autocage::autocage(mesh, parameters, flag);
      return !cage && cage.error().kind() == tools::autocage::AutocageErrorKind::Cancelled;
    });
    std::printf("cancelled: worst %.2f ms of processor time (%.2f ms wall) after the flag over %d runs\n",
                latency.worst_cpu_ms, latency.worst_wall_ms, latency.cancelled_runs);
  }
  return status;
}
