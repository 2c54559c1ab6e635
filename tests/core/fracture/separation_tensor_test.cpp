#include "core/fracture/separation_tensor.hpp"

#include <gtest/gtest.h>

namespace vossic::fracture::separation_tensor {
namespace {

Material material_with(double youngs_modulus, double poisson_ratio) {
  Material material;
  material.youngs_modulus = youngs_modulus;
  material.poisson_ratio = poisson_ratio;
  return material;
}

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
    EXPECT_NEAR(lame.lambda, c.lambda, 1e-9 * c.e) << c.e << " " << c.nu;
    EXPECT_NEAR(lame.mu, c.mu, 1e-9 * c.e);
    EXPECT_NEAR(lame.two_mu, 2.0 * c.mu, 1e-9 * c.e);
  }
}

TEST(StressOfStrain, NormalPartsUseTwoMuAndShearsUseMu) {
  const LameParameters lame{3.0, 4.0, 2.0};
  const SymmetricMatrix3 strain{0.1, 0.2, 0.3, 0.01, 0.02, 0.03};
  const SymmetricMatrix3 stress = stress_of_strain(strain, lame);
  const double volumetric = 3.0 * (0.1 + 0.2 + 0.3);
  EXPECT_DOUBLE_EQ(stress.xx, volumetric + 4.0 * 0.1);
  EXPECT_DOUBLE_EQ(stress.yy, volumetric + 4.0 * 0.2);
  EXPECT_DOUBLE_EQ(stress.zz, volumetric + 4.0 * 0.3);
  EXPECT_DOUBLE_EQ(stress.yz, 2.0 * 0.01);
  EXPECT_DOUBLE_EQ(stress.xz, 2.0 * 0.02);
  EXPECT_DOUBLE_EQ(stress.xy, 2.0 * 0.03);
}

TEST(ForceTensor, IsTheOuterProductOverTheLength) {
  const SymmetricMatrix3 m = force_tensor(Vector3{3.0, 0.0, -4.0});
  EXPECT_DOUBLE_EQ(m.xx, 9.0 / 5.0);
  EXPECT_DOUBLE_EQ(m.yy, 0.0);
  EXPECT_DOUBLE_EQ(m.zz, 16.0 / 5.0);
  EXPECT_DOUBLE_EQ(m.yz, 0.0);
  EXPECT_DOUBLE_EQ(m.xz, -12.0 / 5.0);
  EXPECT_DOUBLE_EQ(m.xy, 0.0);
  // A zero force contributes nothing instead of 0/0.
  EXPECT_EQ(force_tensor(Vector3{}), SymmetricMatrix3{});
  EXPECT_EQ(force_tensor(Vector3{-0.0, 0.0, -0.0}), SymmetricMatrix3{});
}

}  // namespace
}  // namespace vossic::fracture::separation_tensor
