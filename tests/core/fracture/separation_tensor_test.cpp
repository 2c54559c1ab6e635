/*
 * Follows the fracture computation from material constants to the opening of a node. The first
 * tests feed the pure functions numbers worked out by hand: Lamé parameters, stress from strain,
 * the force tensor, the tensile and compressive split, and the separation. The later ones build a
 * StretchedBar, whose constructor leaves rotations and stress parts current, and then read its
 * elements or run evaluate on its nodes. Stresses have to be updated before evaluate, which turns
 * the stresses around a node into a separation and a crack normal.
 */
#include "core/fracture/separation_tensor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/error/internal_fault.hpp"
#include "fracture_world.hpp"

namespace vossic::fracture::separation_tensor {
namespace {

Material material_with(double youngs_modulus, double poisson_ratio) {
  Material material;
  material.youngs_modulus = youngs_modulus;
  material.poisson_ratio = poisson_ratio;
  return material;
}

// The expected values follow lambda = E·nu / ((1 + nu)(1 − 2nu)) and mu = E / (2(1 + nu)). For E =
// 1e6 and nu = 0.25 that is 250000 / (1.25 · 0.5) = 400000 and 1e6 / 2.5 = 400000.
TEST(LameParameters, MatchTheTextbookFormulas) {
  struct Case {
    double e, nu, lambda, mu;
  };
  const Case cases[] = {
      {1e6, 0.25, 400000.0, 400000.0},
      {94000000.0, 0.0, 0.0, 47000000.0},
      {2000.0, -0.5, 2000.0 * -0.5 / (2.0 * 0.5), 2000.0},
  };
  for (const Case& c : cases) {
    const LameParameters lame = lame_parameters(material_with(c.e, c.nu));
    // Both parameters grow in proportion to E, so the tolerance does too; a fixed one would be too
    // strict for the stiff row or too loose for the soft one.
    EXPECT_NEAR(lame.lambda, c.lambda, 1e-9 * c.e) << c.e << " " << c.nu;
    EXPECT_NEAR(lame.mu, c.mu, 1e-9 * c.e);
    EXPECT_NEAR(lame.two_mu, 2.0 * c.mu, 1e-9 * c.e);
  }
}

TEST(StressOfStrain, NormalPartsUseTwoMuAndShearsUseMu) {
  // The initializer order is lambda, two_mu, mu; swapping the last two would exchange the factors
  // of the normal and shear parts.
  const LameParameters lame{3.0, 4.0, 2.0};
  const SymmetricMatrix3 strain{0.1, 0.2, 0.3, 0.01, 0.02, 0.03};
  const SymmetricMatrix3 stress = stress_of_strain(strain, lame);
  // Lambda times the trace, 3 · 0.6 = 1.8, is shared by the three normal stresses; xx then becomes
  // 1.8 + 0.4 = 2.2.
  const double volumetric = 3.0 * (0.1 + 0.2 + 0.3);
  EXPECT_DOUBLE_EQ(stress.xx, volumetric + 4.0 * 0.1);
  EXPECT_DOUBLE_EQ(stress.yy, volumetric + 4.0 * 0.2);
  EXPECT_DOUBLE_EQ(stress.zz, volumetric + 4.0 * 0.3);
  // The factor is mu and not two_mu, so by Hooke's law the stored shear strain is twice the tensor
  // component.
  EXPECT_DOUBLE_EQ(stress.yz, 2.0 * 0.01);
  EXPECT_DOUBLE_EQ(stress.xz, 2.0 * 0.02);
  EXPECT_DOUBLE_EQ(stress.xy, 2.0 * 0.03);
}

TEST(ForceTensor, IsTheOuterProductOverTheLength) {
  // The force has length 5, so an entry is the product of two components over 5: xz = 3 · (−4) / 5
  // = −2.4.
  const SymmetricMatrix3 m = force_tensor(Vector3{3.0, 0.0, -4.0});
  EXPECT_DOUBLE_EQ(m.xx, 9.0 / 5.0);
  EXPECT_DOUBLE_EQ(m.yy, 0.0);
  EXPECT_DOUBLE_EQ(m.zz, 16.0 / 5.0);
  EXPECT_DOUBLE_EQ(m.yz, 0.0);
  EXPECT_DOUBLE_EQ(m.xz, -12.0 / 5.0);
  EXPECT_DOUBLE_EQ(m.xy, 0.0);
  // A zero force contributes nothing instead of 0/0.
  EXPECT_EQ(force_tensor(Vector3{}), SymmetricMatrix3{});
  // Negative zeros also have length zero and must take the same path.
  EXPECT_EQ(force_tensor(Vector3{-0.0, 0.0, -0.0}), SymmetricMatrix3{});
}

TEST(SplitStress, PositivePrincipalValuesAreTensileTheOthersCompressive) {
  struct Case {
    const char* name;
    SymmetricMatrix3 stress;
    SymmetricMatrix3 tensile;
    SymmetricMatrix3 compressive;
  };
  // The row using this value expects two zero parts. EXPECT_NEAR fails on NaN, so it also shows
  // that none leaks into the result.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"mixed diagonal", {2, -3, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, {0, -3, 0, 0, 0, 0}},
      {"pure compression", {-1, -2, -3, 0, 0, 0}, {}, {-1, -2, -3, 0, 0, 0}},
      {"zero stress", {}, {}, {}},
      // Shear xy = 1: principal values ±1 along (1, ±1, 0)/√2.
      {"pure shear", {0, 0, 0, 0, 0, 1}, {0.5, 0.5, 0, 0, 0, 0.5}, {-0.5, -0.5, 0, 0, 0, 0.5}},
      {"not finite", {nan, 1, 1, 0, 0, 0}, {}, {}},
  };
  for (const Case& c : cases) {
    const StressParts parts = split_stress(c.stress);
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(parts.tensile[i], c.tensile[i], 1e-12) << c.name << " tensile " << i;
      EXPECT_NEAR(parts.compressive[i], c.compressive[i], 1e-12) << c.name << " compressive " << i;
    }
  }
}

// The eigenvalues are 1, 6 and −2, so the separation is 6 / 2 = 3 along y. An eigenvector's sign
// is arbitrary, hence the absolute value. Infinite input falls back to zero separation and the
// fixed direction (0, 1, 0).
TEST(SeparationOf, IsHalfTheLargestPrincipalValueWithItsDirection) {
  const Separation s = separation_of(SymmetricMatrix3{1, 6, -2, 0, 0, 0});
  EXPECT_DOUBLE_EQ(s.separation, 3.0);
  EXPECT_NEAR(std::abs(s.crack_direction.y), 1.0, 1e-15);
  const Separation failed = separation_of(SymmetricMatrix3{std::numeric_limits<double>::infinity(), 0, 0, 0, 0, 0});
  EXPECT_EQ(failed.separation, 0.0);
  EXPECT_EQ(failed.crack_direction, (Vector3{0, 1, 0}));
}

// A bar stretched by 1 % along x, its elements' rotations and stress parts up
// to date as after a solve.
struct StretchedBar {
  testing::FractureWorld world;
  MaterialIndex material;

  explicit StretchedBar(double stretch) {
    MaterialParameters parameters;
    parameters.youngs_modulus = 1e6;
    parameters.poisson_ratio = 0.0;
    parameters.toughness = 100.0;
    material = world.add_material(*Material::create(parameters));
    world.add_object(testing::bar(4, 2, 2), material);
    // Moving the positions after add_object leaves the rest positions unstretched; the difference
    // between the two is the strain.
    for (Vector3& p : world.nodes.positions) p.x *= 1.0 + stretch;
    for (element::Element& e : world.elements) {
      const element::Corners current = world.nodes.corner_positions(e.nodes);
      e.update_rotation(current);
      update_stress_parts(e, world.nodes.corner_rest_positions(e.nodes), current, world.materials[0]);
    }
  }
};

TEST(UpdateStressParts, AStretchIsTensileAlongTheStretch) {
  StretchedBar b(0.01);
  for (const element::Element& e : b.world.elements) {
    // With a Poisson ratio of 0 the stress is E times the strain, 1e6 · 0.01 = 1e4, and nothing
    // appears across the bar.
    EXPECT_NEAR(e.tensile_stress.xx, 1e6 * 0.01, 1e-6);
    EXPECT_NEAR(e.tensile_stress.yy, 0.0, 1e-6);
    EXPECT_NEAR(e.tensile_stress.xy, 0.0, 1e-6);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(e.compressive_stress[i], 0.0, 1e-6);
  }
  StretchedBar squeezed(-0.01);
  for (const element::Element& e : squeezed.world.elements) {
    EXPECT_NEAR(e.compressive_stress.xx, -1e6 * 0.01, 1e-6);
    // A purely compressed element has no tensile part at all.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(e.tensile_stress[i], 0.0);
  }
}

TEST(UpdateStressParts, PlasticStrainIsTakenOff) {
  StretchedBar b(0.01);
  // This is a copy, so the bar's own element keeps its stress. The plastic strain equals the whole
  // stretch, which leaves no elastic strain and hence no stress.
  element::Element e = b.world.elements[0];
  e.plastic_strain = SymmetricMatrix3{0.01, 0, 0, 0, 0, 0};
  const element::Corners current = b.world.nodes.corner_positions(e.nodes);
  update_stress_parts(e, b.world.nodes.corner_rest_positions(e.nodes), current, b.world.materials[0]);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(e.tensile_stress[i], 0.0, 1e-6);
    EXPECT_NEAR(e.compressive_stress[i], 0.0, 1e-6);
  }
}

TEST(UpdateStress, PendingPartsAreSplitWithTheBitsOfUpdateStressParts) {
  // A stretch, a squeeze, a shear and rest: every stress split either way
  // gives the same parts, separations, crack normals and bounds.
  struct Case {
    const char* name;
    double stretch;
    double shear;  // x moves by shear × y
  };
  const Case cases[] = {{"stretch", 0.01, 0.0}, {"squeeze", -0.01, 0.0}, {"shear", 0.0, 0.02}, {"rest", 0.0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StretchedBar split(c.stretch);
    StretchedBar pending(c.stretch);
    for (StretchedBar* b : {&split, &pending}) {
      // The shear comes after the constructor has computed stresses, so the loop below has to
      // update rotations and stresses again.
      for (Vector3& p : b->world.nodes.positions) p.x += c.shear * p.y;
    }
    for (std::size_t t = 0; t < split.world.elements.size(); ++t) {
      element::Element& e = split.world.elements[t];
      // Both worlds went through identical moves, so the corners read from one serve the elements
      // of both.
      const element::Corners current = split.world.nodes.corner_positions(e.nodes);
      const element::Corners rest = split.world.nodes.corner_rest_positions(e.nodes);
      e.update_rotation(current);
      update_stress_parts(e, rest, current, split.world.materials[0]);
      element::Element& lazy = pending.world.elements[t];
      lazy.update_rotation(current);
      update_stress(lazy, rest, current, pending.world.materials[0]);
      // Without these two checks the comparison could pass with both elements on the same path.
      ASSERT_TRUE(lazy.has(element::STRESS_PARTS_PENDING));
      ASSERT_FALSE(e.has(element::STRESS_PARTS_PENDING));
      const StressParts parts = stress_parts(lazy);
      for (int i = 0; i < 6; ++i) {
        // Exact equality is intended: splitting later must not change even the rounding.
        EXPECT_EQ(parts.tensile[i], e.tensile_stress[i]);
        EXPECT_EQ(parts.compressive[i], e.compressive_stress[i]);
      }
    }
    // Nodes wait until the element loop is done, because evaluate reads the tetrahedra around a
    // node.
    for (std::size_t n = 0; n < split.world.nodes.size(); ++n) {
      const NodeIndex node{static_cast<std::uint32_t>(n)};
      evaluate(node, split.world.nodes, split.world.elements);
      evaluate(node, pending.world.nodes, pending.world.elements);
      const double separation = split.world.nodes.separations[n];
      EXPECT_EQ(pending.world.nodes.separations[n], separation) << n;
      EXPECT_EQ(pending.world.nodes.crack_normals[n], split.world.nodes.crack_normals[n]) << n;
      const double bound = separation_bound(node, pending.world.nodes, pending.world.elements);
      // The separation is half the largest principal value, so a bound on that value must reach at
      // least twice the separation.
      EXPECT_GE(bound, 2.0 * separation) << n;
      EXPECT_NEAR(bound, separation_bound(node, split.world.nodes, split.world.elements), 1e-9 * bound) << n;
    }
  }
}

TEST(Evaluate, AnInnerNodeOfAStretchedBarOpensAcrossTheStretch) {
  StretchedBar b(0.01);
  // Index 22 is step (2, 1, 1) in a grid with three nodes along each of the last two axes, the
  // last running fastest.
  const NodeIndex middle{(2 * 3 + 1) * 3 + 1};
  evaluate(middle, b.world.nodes, b.world.elements);
  EXPECT_GT(b.world.nodes.separations[middle.as_size()], 0.0);
  EXPECT_NEAR(std::abs(b.world.nodes.crack_normals[middle.as_size()].x), 1.0, 1e-9);
  // Without stress there is nothing to open: half of the largest of three zero eigenvalues.
  StretchedBar rest(0.0);
  evaluate(middle, rest.world.nodes, rest.world.elements);
  EXPECT_NEAR(rest.world.nodes.separations[middle.as_size()], 0.0, 1e-9);
}

TEST(Evaluate, ACarriedTensorCountsOnlyWhileFlagged) {
  StretchedBar b(0.0);
  const NodeIndex middle{(2 * 3 + 1) * 3 + 1};
  // The largest eigenvalue is 8, so the node opens by 4 once the flag is set; before that the
  // stored tensor must have no effect.
  b.world.nodes.carried_tensors[middle.as_size()] = SymmetricMatrix3{0, 0, 8, 0, 0, 0};
  evaluate(middle, b.world.nodes, b.world.elements);
  EXPECT_NEAR(b.world.nodes.separations[middle.as_size()], 0.0, 1e-9);
  b.world.nodes.flags[middle.as_size()] |= node::CARRIES_TENSOR;
  evaluate(middle, b.world.nodes, b.world.elements);
  EXPECT_NEAR(b.world.nodes.separations[middle.as_size()], 4.0, 1e-9);
  EXPECT_NEAR(std::abs(b.world.nodes.crack_normals[middle.as_size()].z), 1.0, 1e-9);
}

TEST(Evaluate, AnIncidentTetrahedronWithoutTheNodeIsAnInternalFault) {
  StretchedBar b(0.0);
  // Node 0 now lists a tetrahedron that does not have it as a corner. The incidence lists and the
  // elements' corners must agree, and evaluate throws when they don't.
  b.world.nodes.incident_tetrahedra[0].push_back(TetrahedronIndex{90});
  EXPECT_THROW(evaluate(NodeIndex{0}, b.world.nodes, b.world.elements), error::InternalFault);
}

}  // namespace
}  // namespace vossic::fracture::separation_tensor
