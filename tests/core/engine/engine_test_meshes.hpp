#pragma once

// Small meshes and an engine fixture shared by the engine, island and
// assembly tests.

#include <array>
#include <cstdint>
#include <vector>

#include "core/engine/engine.hpp"
#include "core/material/material.hpp"
#include "core/mesh/face_neighbours.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"

namespace vossic::engine_test {

// One validly oriented tetrahedron with rest volume 1/6.
inline TetrahedralMesh single_tetrahedron(Vector3 offset = {}) {
  TetrahedralMesh mesh;
  mesh.positions = {offset + Vector3{0, 0, 0}, offset + Vector3{0, 0, 1}, offset + Vector3{0, 1, 0},
                    offset + Vector3{1, 0, 0}};
  mesh.tetrahedrons = {{0, 1, 2, 3}};
  return mesh;
}

// A box of nx × ny × nz cubes of edge `edge`, each cut into six tetrahedra
// along its main diagonal (the cuts match across cubes), every tetrahedron
// validly oriented.
inline TetrahedralMesh box(std::uint32_t nx, std::uint32_t ny, std::uint32_t nz, double edge = 1.0,
                           Vector3 offset = {}) {
  TetrahedralMesh mesh;
  const auto vertex = [&](std::uint32_t i, std::uint32_t j, std::uint32_t k) {
    return (k * (ny + 1) + j) * (nx + 1) + i;
  };
  for (std::uint32_t k = 0; k <= nz; ++k)
    for (std::uint32_t j = 0; j <= ny; ++j)
      for (std::uint32_t i = 0; i <= nx; ++i)
        mesh.positions.push_back(offset + Vector3{i * edge, j * edge, k * edge});
  const std::array<std::array<int, 3>, 6> orders = {
      {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
  for (std::uint32_t k = 0; k < nz; ++k)
    for (std::uint32_t j = 0; j < ny; ++j)
      for (std::uint32_t i = 0; i < nx; ++i)
        for (const auto& order : orders) {
          std::array<std::uint32_t, 3> at{i, j, k};
          std::array<std::uint32_t, 4> tetrahedron{};
          tetrahedron[0] = vertex(at[0], at[1], at[2]);
          for (int step = 0; step < 3; ++step) {
            at[order[step]] += 1;
            tetrahedron[step + 1] = vertex(at[0], at[1], at[2]);
          }
          const auto& p = mesh.positions;
          const Vector3 a = p[tetrahedron[1]] - p[tetrahedron[0]];
          const Vector3 b = p[tetrahedron[2]] - p[tetrahedron[0]];
          const Vector3 c = p[tetrahedron[3]] - p[tetrahedron[0]];
          if (a.dot(b.cross(c)) > 0) std::swap(tetrahedron[2], tetrahedron[3]);
          mesh.tetrahedrons.push_back(tetrahedron);
        }
  return mesh;
}

inline Material material(MaterialParameters parameters = {}) { return *Material::create(parameters); }

// Adds a checked mesh with one material for all tetrahedra.
inline ObjectIndex add(engine::Engine& engine, const TetrahedralMesh& mesh, MaterialIndex material = MaterialIndex{0}) {
  const auto neighbours = mesh::face_neighbours::face_neighbours(mesh.tetrahedrons);
  const std::vector<MaterialIndex> materials(mesh.tetrahedrons.size(), material);
  return engine.add_object(mesh.positions, mesh.tetrahedrons, materials, *neighbours);
}

// An engine with the default material at index 0.
inline engine::Engine engine_with_material(MaterialParameters parameters = {}) {
  engine::Engine engine;
  engine.materials.push_back(material(parameters));
  return engine;
}

}  // namespace vossic::engine_test
