#pragma once

// A small world for the response tests: single-tetrahedron objects, each its
// own awake island (island position i holds tetrahedron i and nodes
// 4i..4i+3), and hand-made contacts between them.

#include <array>
#include <cstdint>
#include <vector>

#include "../engine/engine_test_meshes.hpp"
#include "core/collision/contact.hpp"
#include "core/response/approach.hpp"
#include "core/response/projection.hpp"
#include "core/response/response_context.hpp"
#include "core/response/system_rows.hpp"
#include "core/solver/scratch_memory.hpp"

namespace vossic::response_test {

inline TetrahedronIndex tet(std::uint32_t i) { return TetrahedronIndex{i}; }
inline TetrahedronPair key(std::uint32_t a, std::uint32_t b) { return {tet(a), tet(b)}; }

struct World {
  explicit World(std::uint32_t objects = 2, MaterialParameters parameters = {})
      : engine(engine_test::engine_with_material(parameters)) {
    for (std::uint32_t i = 0; i < objects; ++i) {
      engine_test::add(engine, engine_test::single_tetrahedron({3.0 * i, 0, 0}));
    }
    engine.update_islands();
    engine.substep_count = 20;
  }

  // A contact of tetrahedra a < b touching now at the centre of both.
  collision::Contact contact(std::uint32_t a, std::uint32_t b, Vector3 normal = {0, 1, 0}, double volume = 0.01) const {
    collision::Contact c = collision::Contact::create(tet(a), tet(b));
    c.volume = volume;
    c.normal = normal;
    c.depth = 0.1;
    c.barycentric_first = {0.1, 0.2, 0.3, 0.4};
    c.barycentric_second = {0.25, 0.25, 0.25, 0.25};
    c.last_seen = static_cast<std::int32_t>(engine.substep_count);
    c.updated = c.last_seen;
    c.flags = collision::contact::STICK;
    return c;
  }

  NodeIndex node(std::uint32_t tetrahedron, std::size_t corner) const {
    return engine.elements[tetrahedron].nodes[corner];
  }

  island::Island& island(std::uint32_t tetrahedron) {
    return engine.islands.islands[*engine.islands.tetrahedron_island(tet(tetrahedron))];
  }

  // Gives the nodes of the listed tetrahedra system rows in order and builds
  // a matrix in which every row holds every column.
  void rows_for(std::initializer_list<std::uint32_t> tetrahedra) {
    for (auto& row : engine.nodes.system_rows) row.reset();
    system_nodes.clear();
    std::uint32_t row = 0;
    for (std::uint32_t t : tetrahedra) {
      for (NodeIndex n : engine.elements[t].nodes) {
        engine.nodes.system_rows[n.as_size()] = row++;
        system_nodes.push_back(n);
      }
    }
    scratch.matrix.clear();
    for (std::uint32_t r = 0; r < row; ++r) {
      std::vector<std::uint32_t> columns;
      for (std::uint32_t c = 0; c < row; ++c) {
        if (c != r) columns.push_back(c);
      }
      scratch.matrix.push_row(columns);
    }
    scratch.right_hand_side.assign(row, Vector3{});
  }

  std::uint32_t row(std::uint32_t tetrahedron, std::size_t corner) const {
    return *engine.nodes.system_rows[node(tetrahedron, corner).as_size()];
  }

  const Matrix3& block(std::uint32_t row, std::uint32_t column) const {
    return scratch.matrix.blocks[*scratch.matrix.block_position(row, column)];
  }

  response::ResponseContext context(double system_mass = 2.0, double dt = 0.01) const {
    return {engine.nodes, engine.elements, engine.materials, engine.islands, system_mass, dt, engine.gravity,
            system_nodes};
  }

  response::SystemRows rows() const { return {engine.nodes, system_nodes}; }

  engine::Engine engine;
  solver::ScratchMemory scratch;
  std::vector<NodeIndex> system_nodes;  // the nodes given rows, in row order
};

// Pushes one contact out along its own normal and depth, as contact selection
// does between free bodies; records the approach when `approaches` is set.
inline void project(const collision::Contact& contact, node::Nodes& nodes, std::span<const element::Element> elements,
                    response::approach::Approaches* approaches) {
  response::projection::apply(response::projection::projection_of(contact, contact.normal, contact.depth, nodes,
                                                                  elements, approaches != nullptr),
                              nodes, approaches);
}

}  // namespace vossic::response_test
