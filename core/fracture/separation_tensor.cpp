#include "core/fracture/separation_tensor.hpp"

#include <cmath>

namespace vossic::fracture::separation_tensor {

LameParameters lame_parameters(const Material& material) {
  const double e = material.youngs_modulus;
  const double nu = material.poisson_ratio;
  LameParameters lame;
  // The same λ as Eν/((1 − 2ν)(1 + ν)) written with one product in the denominator.
  lame.lambda = -e * nu / ((2.0 * nu + 1.0) * nu - 1.0);
  const double lambda_plus_two_mu = e * (1.0 - nu) / ((1.0 - 2.0 * nu) * (1.0 + nu));
  lame.two_mu = lambda_plus_two_mu - lame.lambda;
  lame.mu = e / (2.0 * nu + 2.0);
  return lame;
}

SymmetricMatrix3 stress_of_strain(const SymmetricMatrix3& strain, const LameParameters& lame) {
  const double trace = strain.xx + strain.yy + strain.zz;
  const double volumetric = lame.lambda * trace;
  return SymmetricMatrix3{
      volumetric + lame.two_mu * strain.xx,
      volumetric + lame.two_mu * strain.yy,
      volumetric + lame.two_mu * strain.zz,
      // Engineering shears are twice the tensor strain, so μ (not 2μ) gives the stress.
      lame.mu * strain.yz,
      lame.mu * strain.xz,
      lame.mu * strain.xy,
  };
}

SymmetricMatrix3 force_tensor(const Vector3& force) {
  const double length_squared = force.length_squared();
  if (length_squared == 0.0) return SymmetricMatrix3{};
  const double inverse_length = 1.0 / std::sqrt(length_squared);
  return SymmetricMatrix3{
      force.x * force.x * inverse_length, force.y * force.y * inverse_length,
      force.z * force.z * inverse_length, force.y * force.z * inverse_length,
      force.x * force.z * inverse_length, force.x * force.y * inverse_length,
  };
}

}  // namespace vossic::fracture::separation_tensor
