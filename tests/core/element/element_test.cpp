/*
 * Checks the tetrahedral element against results that can be worked out by hand: rest shape,
 * rotation, strain, stiffness, corner forces and plastic flow. An element first needs
 * precompute_rest_shape, whose gradients and volume the later calculations build on. For a turned
 * element update_rotation has to run before strain, which measures the deformation with the stored
 * rotation taken out. Most tests use the skewed tetrahedron, so that an error that cancels on the
 * axis-aligned reference shape still shows. Tolerances are close to double rounding, scaled to the
 * size of the values compared.
 */
#include "core/element/element.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/error/internal_fault.hpp"

namespace vossic::element {
namespace {

// det = -1, rest volume 1/6.
const Corners REFERENCE = {Vector3{0, 0, 0}, Vector3{0, 0, 1}, Vector3{0, 1, 0}, Vector3{1, 0, 0}};
// A less regular, validly oriented tetrahedron away from the origin.
const Corners SKEWED = {Vector3{0.3, -0.2, 0.1}, Vector3{0.5, 0.1, 1.4}, Vector3{0.1, 1.2, 0.3},
                        Vector3{1.6, 0.2, -0.1}};

// Drops the degeneracy report, so it suits only shapes known to be valid. The rotation keeps its
// initial identity until a test updates or sets it.
Element at_rest(const Corners& rest) {
  Element e;
  e.precompute_rest_shape(rest);
  return e;
}

Corners map(const Corners& x, const Matrix3& m, const Vector3& shift = {}) {
  Corners out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = m * x[i] + shift;
  return out;
}

// Rodrigues' formula: I + sin(angle) K + (1 - cos(angle)) K², where K is the cross product matrix
// of the axis. The axis must have length one, because K grows with its length and K² with the
// square; hence the division first, which lets callers pass axes such as (1, 1, 1).
Matrix3 rotation_about(Vector3 axis, double angle) {
  axis = axis / axis.length();
  const double c = std::cos(angle), s = std::sin(angle);
  const Matrix3 k = Matrix3::from_rows({0, -axis.z, axis.y}, {axis.z, 0, -axis.x}, {-axis.y, axis.x, 0});
  return Matrix3::identity() + k * s + k.mul(k) * (1 - c);
}

void expect_near(const Matrix3& a, const Matrix3& b, double tolerance) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.at(r, c), b.at(r, c), tolerance) << r << "," << c;
}

// The six entries are in the order xx, yy, zz, yz, xz, xy, so a failure at entry 5 concerns the xy
// shear.
void expect_near(const SymmetricMatrix3& a, const SymmetricMatrix3& b, double tolerance) {
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "entry " << i;
}

TEST(Element, RestShapeOfTheReferenceTetrahedron) {
  Element e;
  const RestShapeCheck check = e.precompute_rest_shape(REFERENCE);
  EXPECT_FALSE(check.degenerate);
  EXPECT_EQ(check.negated_determinant, 1.0);
  EXPECT_DOUBLE_EQ(e.rest_volume, 1.0 / 6.0);

  // Two identities of linear shape functions. They add up to one everywhere, so their gradients
  // sum to zero; and they reproduce the position itself, so the outer products of corner and
  // gradient sum to the identity. Together they catch a gradient that is wrong or assigned to the
  // wrong corner.
  Vector3 sum;
  Matrix3 identity;
  for (std::size_t i = 0; i < 4; ++i) {
    sum += e.shape_gradients[i];
    identity += Matrix3::outer(REFERENCE[i], e.shape_gradients[i]);
  }
  EXPECT_EQ(sum, Vector3{});
  expect_near(identity, Matrix3::identity(), 1e-15);
}

TEST(Element, RestShapeReportsDegenerateShapes) {
  struct Case {
    const char* what;
    Corners corners;
    bool degenerate;
  };
  // Swapping two corners flips the sign of the determinant, which makes the inverted row
  // degenerate although its volume is as large as the reference's. The last row has the right
  // orientation and fails by size alone: scaling by 1e-4 scales the determinant by its cube.
  const Case cases[] = {
      {"valid", REFERENCE, false},
      {"inverted", {REFERENCE[0], REFERENCE[2], REFERENCE[1], REFERENCE[3]}, true},
      {"flat", {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 1, 0}}, true},
      {"too small", map(REFERENCE, Matrix3::identity() * 1e-4), true},  // det = -1e-12
  };
  for (const Case& c : cases) {
    Element e;
    EXPECT_EQ(e.precompute_rest_shape(c.corners).degenerate, c.degenerate) << c.what;
  }
}

TEST(Element, CreateSetsTheInitialState) {
  const std::array<NodeIndex, 4> nodes = {NodeIndex(4), NodeIndex(5), NodeIndex(6), NodeIndex(7)};
  const std::array<std::optional<TetrahedronIndex>, 4> links = {
      std::nullopt, TetrahedronIndex(11), std::nullopt, std::nullopt};
  const Element e = Element::create(TetrahedronIndex(9), nodes, links, MaterialIndex(2), REFERENCE, 600.0);
  EXPECT_EQ(e.nodes, nodes);
  EXPECT_EQ(e.face_neighbours, links);
  EXPECT_EQ(e.material, MaterialIndex(2));
  // A new element's key is -(index + 1), here -(9 + 1), so tetrahedron 0 also gets a negative key
  // and different tetrahedra start with different ones.
  EXPECT_EQ(e.split_key, -10);
  EXPECT_EQ(e.flags, 0u);
  EXPECT_EQ(e.rotation, Matrix3::identity());
  EXPECT_EQ(e.plastic_strain, SymmetricMatrix3{});
  // Density times rest volume: 600 · 1/6 = 100.
  EXPECT_DOUBLE_EQ(e.mass, 100.0);
}

TEST(Element, RigidMotionGivesItsRotationBackAndNoStrain) {
  struct Case {
    const char* what;
    Corners rest;
    Matrix3 rotation;
    Vector3 shift;
  };
  // The large tetrahedron's rest volume takes the column-frame path of the
  // polar rotation; the small ones take the averaging iteration.
  const Case cases[] = {
      {"reference, 30 degrees about x", REFERENCE, rotation_about({1, 0, 0}, 0.5235987755982988), {}},
      {"skewed, 120 degrees about (1,1,1)", SKEWED, rotation_about({1, 1, 1}, 2.0943951023931953),
       {3, -1, 2}},
      {"skewed, 170 degrees about (0.2,-1,0.4)", SKEWED, rotation_about({0.2, -1, 0.4}, 2.96706),
       {0, 0, 0}},
      {"large, 75 degrees about z", map(SKEWED, Matrix3::identity() * 20.0),
       rotation_about({0, 0, 1}, 1.3089969389957472), {5, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Element e = at_rest(c.rest);
    const Corners moved = map(c.rest, c.rotation, c.shift);
    // Must come before the strain check: with the rotation still at identity, the turn itself
    // would show up as strain.
    e.update_rotation(moved);
    expect_near(e.rotation, c.rotation, 1e-12);
    expect_near(e.strain(c.rest, moved), SymmetricMatrix3{}, 1e-12);
  }
}

TEST(Element, AtRestTheRotationIsIdentityAndStrainZero) {
  Element e = at_rest(SKEWED);
  e.update_rotation(SKEWED);
  expect_near(e.rotation, Matrix3::identity(), 1e-15);
  expect_near(e.strain(SKEWED, SKEWED), SymmetricMatrix3{}, 1e-15);
}

// The strain is linear in the deformation: a 1% stretch gives 0.01 exactly. A quadratic measure
// would give 0.01 + 0.01²/2 = 0.01005, far outside the tolerance of 1e-14.
TEST(Element, StretchAndShearGiveEngineeringStrain) {
  struct Case {
    const char* what;
    Matrix3 deformation;
    SymmetricMatrix3 expected;
  };
  const Case cases[] = {
      {"1% stretch along x", Matrix3::diagonal(1.01, 1, 1), {0.01, 0, 0, 0, 0, 0}},
      {"2% compression along z", Matrix3::diagonal(1, 1, 0.98), {0, 0, -0.02, 0, 0, 0}},
      // x += 0.01·y: the shear entry is the full sum 0.01, not 0.005.
      {"shear of x along y", Matrix3::from_rows({1, 0.01, 0}, {0, 1, 0}, {0, 0, 1}),
       {0, 0, 0, 0, 0, 0.01}},
      {"shear of y along z", Matrix3::from_rows({1, 0, 0}, {0, 1, 0.01}, {0, 0, 1}),
       {0, 0, 0, 0.01, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Element e = at_rest(SKEWED);  // rotation stays the identity
    expect_near(e.strain(SKEWED, map(SKEWED, c.deformation)), c.expected, 1e-14);
  }
}

// A pure stretch is a symmetric matrix, so its polar rotation is the identity. The update must not
// absorb part of the stretch into the rotation, or the strain would come out too small.
TEST(Element, StretchKeepsItsStrainAfterTheRotationUpdate) {
  Element e = at_rest(SKEWED);
  const Corners stretched = map(SKEWED, Matrix3::diagonal(1.01, 1, 1));
  e.update_rotation(stretched);
  expect_near(e.rotation, Matrix3::identity(), 1e-12);
  expect_near(e.strain(SKEWED, stretched), {0.01, 0, 0, 0, 0, 0}, 1e-12);
}

// Moving the four corners by the same vector deforms nothing, so the blocks of a row must cancel.
// The transposes make the assembled matrix symmetric. With moduli around 1e6, the absolute
// tolerances of 1e-9 and 1e-8 are still near rounding level.
TEST(Element, StiffnessBlocksSumToZeroAndAreTransposesOfEachOther) {
  const Element e = at_rest(SKEWED);
  const double mu = 3.5e5, lambda = 1.2e6;
  for (std::size_t a = 0; a < 4; ++a) {
    Matrix3 row_sum;
    for (std::size_t b = 0; b < 4; ++b) {
      const Matrix3 k_ab = e.stiffness_block(a, b, mu, lambda);
      row_sum += k_ab;
      expect_near(k_ab, e.stiffness_block(b, a, mu, lambda).transpose(), 1e-9);
    }
    expect_near(row_sum, Matrix3::zero(), 1e-8);
  }
}

// Σ_b K_ab u_b is the stress force of the linear law, i.e. -node_force(a, σ)
// with σ = λ tr(ε) I + 2μ ε (shear entries: μ times the engineering value).
TEST(Element, StiffnessAgreesWithStrainAndNodeForce) {
  // The rotation stays the identity here, so the stiffness blocks can act directly on the world
  // displacements without turning them into the element's frame.
  const Element e = at_rest(SKEWED);
  const double mu = 2.0, lambda = 3.0;
  const Corners displacement = {Vector3{0.01, -0.02, 0.003}, Vector3{-0.004, 0.01, 0.02},
                                Vector3{0.015, 0.002, -0.01}, Vector3{0, 0.007, 0.004}};
  Corners moved;
  for (std::size_t i = 0; i < 4; ++i) moved[i] = SKEWED[i] + displacement[i];
  const SymmetricMatrix3 eps = e.strain(SKEWED, moved);
  const double trace = eps.xx + eps.yy + eps.zz;
  const SymmetricMatrix3 sigma{lambda * trace + 2 * mu * eps.xx, lambda * trace + 2 * mu * eps.yy,
                               lambda * trace + 2 * mu * eps.zz, mu * eps.yz,
                               mu * eps.xz,                      mu * eps.xy};
  for (std::size_t a = 0; a < 4; ++a) {
    Vector3 stiffness_force;
    for (std::size_t b = 0; b < 4; ++b) stiffness_force += e.stiffness_block(a, b, mu, lambda) * displacement[b];
    const Vector3 force = e.node_force(a, sigma);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(stiffness_force[i], -force[i], 1e-14) << a << "/" << i;
  }
}

// The stress is given in the element's unrotated frame, and node_force turns the resulting force
// into the world. Setting the rotation directly, without update_rotation, isolates that last step.
TEST(Element, NodeForceIsRotatedWithTheElement) {
  Element e = at_rest(SKEWED);
  const SymmetricMatrix3 sigma{1, -2, 0.5, 0.3, -0.7, 0.2};
  const Vector3 unrotated = e.node_force(2, sigma);
  e.rotation = rotation_about({0.3, 1, -0.2}, 0.8);
  const Vector3 rotated = e.node_force(2, sigma);
  const Vector3 expected = e.rotation * unrotated;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(rotated[i], expected[i], 1e-14);
  // Equal and opposite forces: the four corners sum to zero.
  Vector3 total;
  for (std::size_t a = 0; a < 4; ++a) total += e.node_force(a, sigma);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(total[i], 0.0, 1e-14);
  EXPECT_EQ(e.node_force(1, SymmetricMatrix3{}), Vector3{});
}

TEST(Element, CornersPastThreeAreInternalFaults) {
  const Element e = at_rest(REFERENCE);
  EXPECT_THROW(e.node_force(4, SymmetricMatrix3{}), error::InternalFault);
  EXPECT_THROW(e.stiffness_block(0, 4, 1, 1), error::InternalFault);
  EXPECT_THROW(e.stiffness_block(4, 0, 1, 1), error::InternalFault);
}

// Flow starts only when the squared norm of strain minus plastic strain exceeds yield². Then the
// plastic strain moves by the creep fraction of that deviation, and the result is scaled back to
// the maximum. First row: 0.02² = 0.0004 is above 0.01² = 0.0001, so half of 0.02 is taken over.
// In the shear row 2 · 0.008² = 0.000128 passes the yield, while 0.000064 would not.
TEST(Element, PlasticFlowFollowsYieldCreepAndMaximum) {
  struct Case {
    const char* what;
    double yield, max, creep;
    SymmetricMatrix3 plastic_before;
    SymmetricMatrix3 strain;
    SymmetricMatrix3 plastic_after;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"deviation norm² 0.0004 moves half", 0.01, 1, 0.5, {}, {0.02, 0, 0, 0, 0, 0}, {0.01, 0, 0, 0, 0, 0}},
      {"deviation norm² 0.0001 is not past the yield", 0.01, 1, 0.5, {}, {0.01, 0, 0, 0, 0, 0}, {}},
      // 0.008² alone is below the yield², twice it is above.
      {"shear counts twice", 0.01, 1, 0.5, {}, {0, 0, 0, 0, 0, 0.008}, {0, 0, 0, 0, 0, 0.004}},
      {"deviation is measured from the plastic strain", 0.01, 1, 0.5, {0.01, 0, 0, 0, 0, 0},
       {0.015, 0, 0, 0, 0, 0}, {0.01, 0, 0, 0, 0, 0}},
      {"capped at the maximum", 0, 0.02, 1, {}, {0.05, 0, 0, 0, 0, 0}, {0.02, 0, 0, 0, 0, 0}},
      {"cap applies without new flow", 0.5, 0.02, 1, {0, 0.03, 0, 0, 0, 0}, {0, 0.03, 0, 0, 0, 0},
       {0, 0.02, 0, 0, 0, 0}},
      {"NaN strain changes nothing", 0.01, 1, 0.5, {0.01, 0, 0, 0, 0, 0}, {nan, 0, 0, 0, 0, 0},
       {0.01, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MaterialParameters p;
    p.plastic_yield = c.yield;
    p.plastic_max = c.max;
    p.plastic_creep = c.creep;
    const Material material = Material::create(p).value();
    Element e = at_rest(REFERENCE);
    e.plastic_strain = c.plastic_before;
    e.update_plastic_strain(c.strain, material);
    // A NaN that leaked into the plastic strain would fail here, since EXPECT_NEAR does not accept
    // NaN.
    expect_near(e.plastic_strain, c.plastic_after, 1e-15);
  }
}

TEST(Element, PlasticStrainNeverPassesItsMaximum) {
  MaterialParameters p;
  p.plastic_yield = 0.01;
  p.plastic_max = 0.02;
  p.plastic_creep = 0.5;
  const Material material = Material::create(p).value();
  Element e = at_rest(REFERENCE);
  // Its squared norm is 0.0024 with the shear entries counted twice. The first call takes over
  // half the strain, a quarter of that, 0.0006, which is already above 0.02² = 0.0004. The cap
  // therefore acts from the first call on, and the repeats check that further flow does not creep
  // past it.
  const SymmetricMatrix3 strain{0.03, -0.01, 0.02, 0.01, 0.0, -0.02};
  for (int i = 0; i < 20; ++i) {
    e.update_plastic_strain(strain, material);
    EXPECT_LE(plastic_norm_squared(e.plastic_strain), 0.0004 * (1 + 1e-12));
  }
  EXPECT_NEAR(plastic_norm_squared(e.plastic_strain), 0.0004, 1e-15);
}

}  // namespace
}  // namespace vossic::element
