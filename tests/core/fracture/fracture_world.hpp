#pragma once

// Meshes and an engine for fracture tests: objects are added by the engine;
// no step runs, so the tests set separations and stresses themselves.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/element/element.hpp"
#include "core/engine/engine.hpp"
#include "core/fracture/split_context.hpp"
#include "core/index/index.hpp"
#include "core/island/island.hpp"
#include "core/material/material.hpp"
#include "core/mesh/face_neighbours.hpp"
#include "core/node/nodes.hpp"
#include "core/object/object.hpp"

namespace vossic::fracture::testing {

using Tetrahedron = std::array<std::uint32_t, 4>;

struct Mesh {
  std::vector<Vector3> positions;
  std::vector<Tetrahedron> tetrahedra;
};

// A material that breaks at `toughness` (unbreakable for toughness 0).
inline Material breakable_material(double toughness) {
  MaterialParameters parameters;
  parameters.toughness = toughness;
  return *Material::create(parameters);
}

// Every tetrahedron made validly oriented ((p1 − p0) · ((p2 − p0) × (p3 − p0)) < 0).
inline void orient(Mesh& mesh) {
  for (Tetrahedron& t : mesh.tetrahedra) {
    const Vector3& p0 = mesh.positions[t[0]];
    const Vector3 e1 = mesh.positions[t[1]] - p0;
    const Vector3 e2 = mesh.positions[t[2]] - p0;
    const Vector3 e3 = mesh.positions[t[3]] - p0;
    if (e1.dot(e2.cross(e3)) > 0.0) std::swap(t[2], t[3]);
  }
}

// A bar of nx × ny × nz unit cubes (scaled by `size`), each cut into the six
// tetrahedra along its main diagonal, so that neighbouring cubes share faces.
inline Mesh bar(std::uint32_t nx, std::uint32_t ny, std::uint32_t nz, double size = 0.1) {
  Mesh mesh;
  auto id = [&](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x * (ny + 1) + y) * (nz + 1) + z; };
  for (std::uint32_t x = 0; x <= nx; ++x)
    for (std::uint32_t y = 0; y <= ny; ++y)
      for (std::uint32_t z = 0; z <= nz; ++z) mesh.positions.push_back(Vector3{x * size, y * size, z * size});
  const std::array<std::array<int, 3>, 6> axis_orders = {
      {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
  for (std::uint32_t x = 0; x < nx; ++x)
    for (std::uint32_t y = 0; y < ny; ++y)
      for (std::uint32_t z = 0; z < nz; ++z)
        for (const auto& order : axis_orders) {
          std::array<std::uint32_t, 3> at = {x, y, z};
          Tetrahedron t{};
          t[0] = id(at[0], at[1], at[2]);
          for (int step = 0; step < 3; ++step) {
            at[order[step]] += 1;
            t[step + 1] = id(at[0], at[1], at[2]);
          }
          mesh.tetrahedra.push_back(t);
        }
  orient(mesh);
  return mesh;
}

// An engine with objects added the engine's way, and short names for the
// parts fracture works on.
struct FractureWorld {
  engine::Engine engine;
  node::Nodes& nodes = engine.nodes;
  std::vector<element::Element>& elements = engine.elements;
  std::vector<object::Object>& objects = engine.objects;
  std::vector<Material>& materials = engine.materials;
  island::Islands& islands = engine.islands;

  FractureWorld() = default;
  FractureWorld(const FractureWorld&) = delete;
  FractureWorld& operator=(const FractureWorld&) = delete;

  SplitContext context() { return SplitContext{nodes, elements, objects, materials, islands}; }

  MaterialIndex add_material(const Material& material) {
    materials.push_back(material);
    return MaterialIndex{static_cast<std::uint32_t>(materials.size() - 1)};
  }

  // Adds an object with one material for all its tetrahedra.
  ObjectIndex add_object(const Mesh& mesh, MaterialIndex material) {
    const std::vector<MaterialIndex> per_tetrahedron(mesh.tetrahedra.size(), material);
    const auto links = mesh::face_neighbours::face_neighbours(mesh.tetrahedra);
    return engine.add_object(mesh.positions, mesh.tetrahedra, per_tetrahedron, *links);
  }

  double total_mass() const {
    double sum = 0.0;
    for (double m : nodes.masses) sum += m;
    return sum;
  }
};

}  // namespace vossic::fracture::testing
