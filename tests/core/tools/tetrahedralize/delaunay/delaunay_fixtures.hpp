#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "core/tools/tetrahedralize/front/advancing_front.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "tests/core/tools/tetrahedralize/fixtures.hpp"

// Meshes and fronts for the Delaunay tests.
namespace vossic::tools::tetrahedralize::delaunay_fixtures {

// A front standing for every mesh point (front point k is mesh point k) with
// the mesh's open elements as its faces.
inline AdvancingFront front_of(const Mesh& mesh) {
  AdvancingFront front;
  for (std::size_t k = 0; k < mesh.points().size(); ++k) front.add_point(mesh.points()[k].position, static_cast<PointIndex>(k + 1));
  for (const OpenElement& open : mesh.open_elements()) front.add_face(open.corners);
  return front;
}

// The unit cube's surface with `count` points inside it from a fixed seed
// (points 9 onwards), its open elements found.
inline Mesh cube_with_inner_points(std::size_t count, std::uint64_t seed = 12345) {
  Mesh mesh = test_fixtures::cube_surface();
  std::mt19937_64 generator(seed);
  const auto unit = [&] { return 0.02 + 0.96 * static_cast<double>(generator() >> 11) * 0x1.0p-53; };
  for (std::size_t i = 0; i < count; ++i) {
    const double x = unit();
    const double y = unit();
    mesh.add_point({x, y, unit()});
  }
  mesh.find_open_elements(1);
  return mesh;
}

using test_fixtures::total_absolute_volume;
using test_fixtures::triple_product;

}  // namespace vossic::tools::tetrahedralize::delaunay_fixtures
