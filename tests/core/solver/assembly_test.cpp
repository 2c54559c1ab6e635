/*
 * Checks assemble, which builds the block matrix and right-hand side of one implicit step from
 * nodes, tetrahedra, materials and extra blocks into a scratch set. Small meshes of one or two
 * tetrahedra are compared with closed-form values or with a second assembly that must agree. The
 * later tests compare scratch sets that live through changing rows and contact blocks, and
 * assemblies on several workers, with a fresh one-thread result. Throughout, the list of system
 * nodes and each node's own row number must describe the same numbering, so the tests fill both
 * before assembling.
 */
#include "core/solver/assembly.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../engine/engine_test_meshes.hpp"
#include "core/parallel/counted_threads.hpp"
#include "core/parallel/worker_pool.hpp"

namespace vossic::solver::assembly {
namespace {

using engine_test::add;
using engine_test::engine_with_material;
using scratch_memory::ScratchMemory;

// Shared by the inputs and the expected values. Without damping it makes kappa 0.01 * 0.01 = 1e-4.
const double kDt = 0.01;

// An engine holding one tetrahedron whose first `rows` nodes are the system.
struct OneTetrahedron {
  // With fewer than four rows the remaining corners stay in the element but are not unknowns, so
  // their velocities count as given.
  explicit OneTetrahedron(MaterialParameters parameters = {}, std::size_t rows = 4)
      : engine(engine_with_material(parameters)) {
    add(engine, engine_test::single_tetrahedron());
    for (std::uint32_t n = 0; n < rows; ++n) {
      system_nodes.push_back(NodeIndex{n});
      // The inverse of system_nodes: row n belongs to node n, and node n names row n. Both must
      // change together.
      engine.nodes.system_rows[n] = n;
    }
  }

  // Tests change the engine first and then call this, once for each assembly.
  AssemblyInputs inputs(std::span<const ExtraBlock> extra = {}) const {
    return AssemblyInputs{system_nodes, tetrahedra, engine.nodes, engine.elements, engine.materials, extra, kDt,
                          engine.gravity};
  }

  engine::Engine engine;
  std::vector<NodeIndex> system_nodes;
  std::vector<TetrahedronIndex> tetrahedra{TetrahedronIndex{0}};
};

// Only for a row and column that the matrix stores, since the position is dereferenced without a
// check.
const Matrix3& block(const ScratchMemory& scratch, std::uint32_t row, std::uint32_t column) {
  return scratch.matrix.blocks[*scratch.matrix.block_position(row, column)];
}

// Nodes start at their rest positions with zero velocity, so neither momentum nor elastic force
// contributes and only the weight over one step is left.
TEST(Assembly, ANodeAtRestGetsOnlyGravityOnTheRightHandSide) {
  OneTetrahedron fixture;
  ScratchMemory scratch;
  assemble(fixture.inputs(), scratch);
  ASSERT_EQ(scratch.right_hand_side.size(), 4u);
  for (std::uint32_t k = 0; k < 4; ++k) {
    const double m = fixture.engine.nodes.masses[k];
    // Compared exactly, so the order of the products matters: the step is multiplied by the mass
    // first, and gravity is scaled by the result.
    EXPECT_EQ(scratch.right_hand_side[k], fixture.engine.gravity * (kDt * m)) << k;
  }
}

TEST(Assembly, CouplingBlocksAreKappaTimesTheStiffness) {
  // The larger of the material's damping factor and the system's floor,
  // where a corner's row is floored; the material's own elsewhere.
  struct Case {
    double damping;
    double floor;
    std::vector<std::uint8_t> floored_rows;
  };
  const std::vector<std::uint8_t> one_corner{0, 0, 1, 0};
  // All zeros and an empty list must both mean that no row is floored; the last two cases give
  // them the same floor and expect the material's own factor.
  const std::vector<std::uint8_t> none(4, 0);
  const Case cases[] = {{0.0, 0.0, one_corner}, {4000.0, 0.0, one_corner}, {0.0, 0.06, one_corner},
                        {4000.0, 1e-9, one_corner}, {0.0, 0.06, none}, {0.0, 0.06, {}}};
  for (const Case& c : cases) {
    MaterialParameters parameters;
    parameters.damping = c.damping;
    OneTetrahedron fixture(parameters);
    ScratchMemory scratch;
    AssemblyInputs inputs = fixture.inputs();
    inputs.damping_floor = c.floor;
    inputs.floored_rows = c.floored_rows;
    assemble(inputs, scratch);
    const Material& material = fixture.engine.materials[0];
    // Only row 2 is flagged, yet all sixteen blocks are expected with the floored factor: one
    // flagged corner is enough for the whole element.
    const bool floored = c.floored_rows == one_corner;
    const double beta = floored && c.floor > material.damping_factor ? c.floor : material.damping_factor;
    // Damping and stiffness share one factor. With beta 0.06 and a step of 0.01 it is 0.0006 +
    // 0.0001 = 0.0007.
    const double kappa = beta == 0.0 ? kDt * kDt : beta * kDt + kDt * kDt;
    const double E = material.youngs_modulus;
    const double nu = material.poisson_ratio;
    const double mu = E / (2.0 * nu + 2.0);
    // The usual first Lamé parameter with both signs turned: for nu = 0.3 the denominator is 1.6 *
    // 0.3 - 1 = -0.52, which is -(1.3 * 0.4).
    const double lambda = -nu * E / ((2.0 * nu + 1.0) * nu - 1.0);
    const element::Element& element = fixture.engine.elements[0];
    for (std::uint32_t a = 0; a < 4; ++a) {
      for (std::uint32_t b = 0; b < 4; ++b) {
        Matrix3 expected = element.stiffness_block(a, b, mu, lambda) * kappa;
        // Mass is lumped at the nodes, so it enters the diagonal blocks only, unscaled by kappa.
        if (a == b) {
          const double m = fixture.engine.nodes.masses[a];
          expected = Matrix3::diagonal(m, m, m) + expected;
        }
        const Matrix3& got = block(scratch, a, b);
        // The tolerance grows with E because the stiffness entries do.
        for (int r = 0; r < 3; ++r)
          for (int s = 0; s < 3; ++s) EXPECT_NEAR(got.at(r, s), expected.at(r, s), 1e-9 * E) << a << b;
      }
    }
  }
}

TEST(Assembly, BlocksAcrossTheDiagonalAreExactTransposes) {
  // Block (b, a) is block (a, b) transposed to the bit, for a rotated
  // element, whether all its corners are rows or one enters with its motion.
  for (const std::size_t rows : {std::size_t{4}, std::size_t{3}}) {
    OneTetrahedron fixture({}, rows);
    // A turn about z with cosine 0.6 and sine 0.8. Its off-diagonal entries have opposite signs,
    // so a swapped or missing transpose would show.
    fixture.engine.elements[0].rotation = Matrix3::from_rows({0.6, -0.8, 0.0}, {0.8, 0.6, 0.0}, {0.0, 0.0, 1.0});
    // With three rows node 3 has no row, and this velocity can reach the system only through the
    // right-hand side.
    fixture.engine.nodes.velocities[3] = {0.5, -0.25, 1.0};
    ScratchMemory scratch;
    assemble(fixture.inputs(), scratch);
    for (std::uint32_t a = 0; a < rows; ++a) {
      // Covers b == a too, which requires each diagonal block to be exactly symmetric.
      for (std::uint32_t b = 0; b < rows; ++b) {
        EXPECT_EQ(block(scratch, b, a), block(scratch, a, b).transpose()) << rows << a << b;
      }
    }
  }
}

// A uniform velocity of every node, known or unknown, is a rigid motion: it
// must satisfy the assembled system exactly when nothing else acts.
TEST(Assembly, KnownVelocitiesOfNodesWithoutRowMoveToTheRightHandSide) {
  OneTetrahedron fixture({}, 3);  // node 3 has no row
  // Gravity would add a force that the uniform velocity does not balance.
  fixture.engine.gravity = {};
  const Vector3 v{1, 2, 3};
  for (auto& velocity : fixture.engine.nodes.velocities) velocity = v;
  // A rotated element, so that the rotation enters every term.
  const double c = std::cos(0.3), s = std::sin(0.3);
  fixture.engine.elements[0].rotation = Matrix3::from_rows({c, -s, 0}, {s, c, 0}, {0, 0, 1});
  for (std::size_t i = 0; i < 4; ++i) {
    const Vector3 p = fixture.engine.nodes.rest_positions[i];
    // Turning the rest shape by the element's own rotation leaves it without strain, so no elastic
    // force reaches the right-hand side.
    fixture.engine.nodes.positions[i] = fixture.engine.elements[0].rotation * p;
  }
  ScratchMemory scratch;
  assemble(fixture.inputs(), scratch);
  ASSERT_EQ(scratch.right_hand_side.size(), 3u);
  EXPECT_EQ(scratch.element_blocks.size(), 1u);
  // Indexed by tetrahedron, then by its row corner and column corner. A pair has no position in
  // the matrix as soon as one of its corners has no row.
  EXPECT_FALSE(scratch.element_blocks[0][0][3].has_value());
  EXPECT_FALSE(scratch.element_blocks[0][3][3].has_value());
  const std::vector<Vector3> uniform(3, v);
  for (std::uint32_t k = 0; k < 3; ++k) {
    // The four stiffness blocks of a corner sum to zero, so the three stored ones times v give m *
    // v minus the missing block's share. The right-hand side must carry that same share from node
    // 3.
    const Vector3 residual = scratch.matrix.row_product(k, uniform) - scratch.right_hand_side[k];
    EXPECT_LT(residual.length(), 1e-9 * scratch.right_hand_side[k].length()) << k;
  }
}

TEST(Assembly, PendingCorrectionsMoveTheAssembledPosition) {
  OneTetrahedron corrected;
  // The correction is divided by its weight: 0.02 / 2.0 = 0.01, the shift given to the moved
  // engine below.
  corrected.engine.nodes.corrections[1] = {0.02, 0, 0};
  corrected.engine.nodes.correction_weights[1] = 2.0;
  corrected.engine.nodes.flags[1] |= node::CORRECTION_PENDING;
  OneTetrahedron moved;
  moved.engine.nodes.positions[1] += Vector3{0.01, 0, 0};
  // Has the same correction and weight but no CORRECTION_PENDING flag, so it must assemble like
  // the engine at rest.
  OneTetrahedron ignored;
  ignored.engine.nodes.corrections[1] = {0.02, 0, 0};
  ignored.engine.nodes.correction_weights[1] = 2.0;
  OneTetrahedron rest;

  ScratchMemory a, b, c, d;
  assemble(corrected.inputs(), a);
  assemble(moved.inputs(), b);
  assemble(ignored.inputs(), c);
  assemble(rest.inputs(), d);
  EXPECT_EQ(a.right_hand_side, b.right_hand_side);
  EXPECT_EQ(c.right_hand_side, d.right_hand_side);
  // Makes sure the shift changes the result at all; otherwise the first equality could hold with
  // corrections ignored.
  EXPECT_NE(a.right_hand_side, d.right_hand_side);
}

TEST(Assembly, PlasticStrainCancelsTheElasticForceOfTheSameStrain) {
  MaterialParameters parameters;
  // A nonzero ratio couples the stretch along x to stresses along y and z, so the cancellation
  // covers the lambda term as well.
  parameters.poisson_ratio = 0.3;
  OneTetrahedron plastic(parameters);
  plastic.engine.gravity = {};
  for (auto& position : plastic.engine.nodes.positions) position.x *= 1.001;
  element::Element& element = plastic.engine.elements[0];
  const auto& nodes = plastic.engine.nodes;
  // Taken from the stretched positions, so the stored plastic strain equals the whole current
  // strain and nothing elastic should remain.
  element.plastic_strain = element.strain(nodes.corner_rest_positions(element.nodes),
                                          nodes.corner_positions(element.nodes));
  ScratchMemory without_flag;
  assemble(plastic.inputs(), without_flag);
  // The flag is the only difference between the two assemblies; the strain was already stored for
  // the first, which must ignore it.
  element.flags |= element::PLASTIC;
  ScratchMemory with_flag;
  assemble(plastic.inputs(), with_flag);
  for (std::uint32_t k = 0; k < 4; ++k) {
    // The stretch has to produce a real force first, or the relative bound on the next line would
    // prove nothing.
    EXPECT_GT(without_flag.right_hand_side[k].length(), 0.01) << k;
    EXPECT_LT(with_flag.right_hand_side[k].length(), 1e-9 * without_flag.right_hand_side[k].length()) << k;
  }
}

TEST(Assembly, ExtraBlocksFollowTheNeighbourColumns) {
  engine::Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());
  // Adds nodes 4 to 7 and shares none with the first tetrahedron, so only the extra blocks can
  // couple the two.
  add(engine, engine_test::single_tetrahedron({0, 0, 2}));
  std::vector<NodeIndex> system_nodes;
  for (std::uint32_t n = 0; n < 8; ++n) {
    system_nodes.push_back(NodeIndex{n});
    engine.nodes.system_rows[n] = n;
  }
  const std::vector<TetrahedronIndex> tetrahedra{TetrahedronIndex{0}, TetrahedronIndex{1}};
  // Pairs of row and column. Each coupling is listed in both directions, because a pair reserves a
  // block in its own row only.
  const std::vector<ExtraBlock> extra{{1, 5}, {1, 6}, {5, 1}, {6, 1}};
  const AssemblyInputs inputs{system_nodes, tetrahedra, engine.nodes, engine.elements, engine.materials, extra,
                              kDt, engine.gravity};
  ScratchMemory scratch;
  assemble(inputs, scratch);
  // Row 1: diagonal, neighbours 0, 2, 3, then the extra columns 5 and 6.
  EXPECT_EQ(*scratch.matrix.block_position(1, 5), *scratch.matrix.block_position(1, 3) + 1);
  EXPECT_EQ(*scratch.matrix.block_position(1, 6), *scratch.matrix.block_position(1, 3) + 2);
  // Assembly makes room for an extra block and leaves it zero.
  EXPECT_EQ(block(scratch, 1, 5), Matrix3::zero());
  EXPECT_TRUE(scratch.matrix.block_position(5, 1).has_value());
  EXPECT_FALSE(scratch.matrix.block_position(0, 5).has_value());
  EXPECT_FALSE(scratch.element_blocks[0][0][0] == std::nullopt);
}

// A scratch set reused across assemblies keeps its matrix structure and
// element block positions only while they stay right: after contact blocks appear or go, or a node
// loses its row, it must hold exactly what a fresh scratch set gets.
TEST(Assembly, AReusedScratchSetMatchesAFreshOneAsContactBlocksAndRowsChange) {
  engine::Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());
  add(engine, engine_test::single_tetrahedron({0, 0, 2}));
  // Different velocities per node make the right-hand side depend on which nodes have rows:
  // without its row, node 7 enters with its own motion.
  for (std::size_t i = 0; i < 8; ++i) engine.nodes.velocities[i] = {0.1 * static_cast<double>(i), 0.0, -0.2};
  const std::vector<TetrahedronIndex> tetrahedra{TetrahedronIndex{0}, TetrahedronIndex{1}};
  const std::vector<ExtraBlock> none;
  const std::vector<ExtraBlock> contact{{1, 5}, {1, 6}, {5, 1}, {6, 1}};
  struct Case {
    const char* name;
    std::uint32_t rows;  // nodes 0 .. rows − 1 have rows
    const std::vector<ExtraBlock>* extra;
  };
  // The order matters, since the reused scratch set enters each case with what the previous one
  // left. The unchanged cases repeat the same structure, and the others change it in one way each.
  const Case cases[] = {
      {"first assembly", 8, &none},         {"unchanged", 8, &none},
      {"contact blocks appear", 8, &contact}, {"unchanged with contact", 8, &contact},
      {"contact blocks go", 8, &none},      {"a node loses its row", 7, &none},
      {"the row comes back", 8, &none},
  };
  ScratchMemory reused;
  for (const Case& c : cases) {
    std::vector<NodeIndex> system_nodes;
    for (std::uint32_t n = 0; n < 8; ++n) {
      if (n < c.rows) {
        system_nodes.push_back(NodeIndex{n});
        engine.nodes.system_rows[n] = n;
      } else {
        // An earlier case may have given this node a row, and the engine is shared by all cases.
        engine.nodes.system_rows[n].reset();
      }
    }
    const AssemblyInputs inputs{system_nodes, tetrahedra, engine.nodes, engine.elements, engine.materials, *c.extra,
                                kDt, engine.gravity};
    ScratchMemory fresh;
    assemble(inputs, fresh);
    assemble(inputs, reused);
    EXPECT_EQ(reused.matrix.row_offsets, fresh.matrix.row_offsets) << c.name;
    EXPECT_EQ(reused.matrix.columns, fresh.matrix.columns) << c.name;
    EXPECT_EQ(reused.element_blocks, fresh.element_blocks) << c.name;
    // Must hold before the comparison below, which reads as many bytes from both arrays as the
    // fresh one has.
    ASSERT_EQ(reused.matrix.blocks.size(), fresh.matrix.blocks.size()) << c.name;
    // Compares bits, not values: == would accept -0.0 for 0.0.
    EXPECT_EQ(std::memcmp(reused.matrix.blocks.data(), fresh.matrix.blocks.data(),
                          fresh.matrix.blocks.size() * sizeof(Matrix3)),
              0)
        << c.name;
    EXPECT_EQ(reused.right_hand_side, fresh.right_hand_side) << c.name;
  }
}

// A system large enough to be assembled by row ranges on several workers,
// each visiting only the tetrahedra that touch its range, gets the same bits
// and the same matrix structure as on one thread: moving and rotated
// elements, contact blocks, some nodes without a row. The
// scratch sets of several workers are reused while the held nodes change and
// stay, as an engine's are from one substep to the next.
TEST(Assembly, RowRangesOnSeveralWorkersGiveTheBitsOfOneThread) {
  engine::Engine engine = engine_with_material();
  add(engine, engine_test::box(12, 10, 8, 0.1));  // 5,760 tetrahedra
  ASSERT_GE(engine.elements.size(), 4096u);
  const std::size_t node_count = engine.nodes.size();
  for (std::uint32_t n = 0; n < node_count; ++n) {
    // Periods of 7 and 5 give nearby nodes different motions, so that terms added in another order
    // would be likely to round differently.
    engine.nodes.velocities[n] = {0.01 * static_cast<double>(n % 7), -0.02, 0.003 * static_cast<double>(n % 5)};
    engine.nodes.positions[n] = engine.nodes.positions[n] + Vector3{0.001 * static_cast<double>(n % 3), 0.0, 0.0};
  }
  const double c = std::cos(0.2), s = std::sin(0.2);
  // Every third element is rotated, which mixes rotated and unrotated contributions in the same
  // rows.
  for (std::size_t t = 0; t < engine.elements.size(); t += 3) {
    engine.elements[t].rotation = Matrix3::from_rows({c, 0, s}, {0, 1, 0}, {-s, 0, c});
  }
  std::vector<TetrahedronIndex> tetrahedra;
  for (std::uint32_t t = 0; t < engine.elements.size(); ++t) tetrahedra.push_back(TetrahedronIndex{t});
  const parallel::testing::CountedThreads processors(8);  // so 8 threads really run
  const std::size_t thread_counts[] = {2, 8};
  // One set per thread count, kept through all three rounds. The second round repeats the
  // structure of the first, the third replaces it.
  ScratchMemory several[2];
  // Held nodes (no row): every eleventh, the same again, every seventh.
  for (const std::uint32_t held_every : {11u, 11u, 7u}) {
    std::vector<NodeIndex> system_nodes;
    for (std::uint32_t n = 0; n < node_count; ++n) {
      // Has to come before the skip, or a held node would keep its row number from the previous
      // round.
      engine.nodes.system_rows[n].reset();
      // Holds nodes 5, 16, 27 and so on for eleven, and 5, 12, 19 for seven.
      if (n % held_every == 5) continue;
      // Read before the push, so the list's size is the row this node is about to take: node 6
      // follows the held node 5 and gets row 5.
      engine.nodes.system_rows[n] = static_cast<std::uint32_t>(system_nodes.size());
      system_nodes.push_back(NodeIndex{n});
    }
    // Contact blocks between rows far apart, one every 37 rows.
    std::vector<ExtraBlock> extra_blocks;
    const auto rows = static_cast<std::uint32_t>(system_nodes.size());
    // With 1000 rows, row 37 would get column 537. The half-length shift never pairs a row with
    // itself, and the remainder wraps the later rows round to the start.
    for (std::uint32_t row = 0; row < rows; row += 37) extra_blocks.emplace_back(row, (row + rows / 2) % rows);
    const AssemblyInputs inputs{system_nodes, tetrahedra, engine.nodes, engine.elements, engine.materials, extra_blocks,
                                kDt, engine.gravity};
    ScratchMemory one;
    // Without a pool the assembly runs on the calling thread and gives the reference for both
    // thread counts.
    assemble(inputs, one, nullptr);
    for (std::size_t k = 0; k < 2; ++k) {
      SCOPED_TRACE("held every " + std::to_string(held_every) + ", threads " + std::to_string(thread_counts[k]));
      // The pool lasts for one assembly while the scratch set outlives it, so nothing kept in the
      // set may depend on the pool.
      parallel::WorkerPool pool(thread_counts[k], processors);
      assemble(inputs, several[k], &pool);
      EXPECT_EQ(several[k].matrix.row_offsets, one.matrix.row_offsets);
      EXPECT_EQ(several[k].matrix.columns, one.matrix.columns);
      EXPECT_EQ(several[k].element_blocks, one.element_blocks);
      ASSERT_EQ(several[k].matrix.blocks.size(), one.matrix.blocks.size());
      EXPECT_EQ(std::memcmp(several[k].matrix.blocks.data(), one.matrix.blocks.data(),
                            one.matrix.blocks.size() * sizeof(Matrix3)),
                0);
      ASSERT_EQ(several[k].right_hand_side.size(), one.right_hand_side.size());
      EXPECT_EQ(std::memcmp(several[k].right_hand_side.data(), one.right_hand_side.data(),
                            one.right_hand_side.size() * sizeof(Vector3)),
                0);
    }
  }
}

}  // namespace
}  // namespace vossic::solver::assembly
