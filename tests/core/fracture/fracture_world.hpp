#pragma once

// A small stand-in for the engine's state in fracture tests: objects are added
// the way the engine adds them (nodes, elements with face links, masses,
// neighbours, toughness, owner objects), without islands, collision or solve.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/element/element.hpp"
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

struct FractureWorld {
  node::Nodes nodes;
  std::vector<element::Element> elements;
  std::vector<object::Object> objects;
  std::vector<Material> materials;
  island::Islands islands;

  SplitContext context() { return SplitContext{nodes, elements, objects, materials, islands}; }

  MaterialIndex add_material(const Material& material) {
    materials.push_back(material);
    return MaterialIndex{static_cast<std::uint32_t>(materials.size() - 1)};
  }

  // Adds an object with one material for all its tetrahedra.
  ObjectIndex add_object(const Mesh& mesh, MaterialIndex material) {
    return add_object(mesh, std::vector<MaterialIndex>(mesh.tetrahedra.size(), material));
  }

  ObjectIndex add_object(const Mesh& mesh, const std::vector<MaterialIndex>& tetrahedron_materials) {
    const ObjectIndex index{static_cast<std::uint32_t>(objects.size())};
    object::Object object;
    object.flags = object::NEW_OBJECT_FLAGS;
    for (const Vector3& p : mesh.positions) object.nodes.push_back(nodes.push(p));
    const auto links = mesh::face_neighbours::face_neighbours(mesh.tetrahedra);
    const std::uint32_t first = static_cast<std::uint32_t>(elements.size());
    for (std::size_t k = 0; k < mesh.tetrahedra.size(); ++k) {
      std::array<NodeIndex, 4> corners{};
      for (std::size_t c = 0; c < 4; ++c) corners[c] = object.nodes[mesh.tetrahedra[k][c]];
      std::array<std::optional<TetrahedronIndex>, 4> neighbours{};
      for (std::size_t f = 0; f < 4; ++f) {
        if ((*links)[k][f]) neighbours[f] = TetrahedronIndex{(*links)[k][f]->value + first};
      }
      const TetrahedronIndex t{first + static_cast<std::uint32_t>(k)};
      const Material& m = materials[tetrahedron_materials[k].as_size()];
      elements.push_back(element::Element::create(t, corners, neighbours, tetrahedron_materials[k],
                                                  nodes.corner_rest_positions(corners), m.density));
      nodes.attach(t, elements.back());
      object.tetrahedra.push_back(t);
    }
    for (NodeIndex n : object.nodes) {
      nodes.rebuild_neighbours(n, elements);
      nodes.update_toughness(n, elements, materials);
      if (islands.node_objects.size() <= n.as_size()) islands.node_objects.resize(n.as_size() + 1);
      islands.node_objects[n.as_size()] = index;
    }
    for (TetrahedronIndex t : object.tetrahedra) {
      element::Element& e = elements[t.as_size()];
      for (NodeIndex n : e.nodes) {
        if (nodes.toughness[n.as_size()] != material::UNBREAKABLE_TOUGHNESS) e.flags |= element::BREAKABLE;
      }
    }
    objects.push_back(std::move(object));
    return index;
  }

  double total_mass() const {
    double sum = 0.0;
    for (double m : nodes.masses) sum += m;
    return sum;
  }
};

}  // namespace vossic::fracture::testing
