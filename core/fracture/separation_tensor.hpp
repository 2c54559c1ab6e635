#pragma once

#include "core/material/material.hpp"
#include "core/math/symmetric_matrix3.hpp"
#include "core/math/vector3.hpp"

namespace vossic::fracture::separation_tensor {

// The elastic constants of the linear law, from a clamped material.
struct LameParameters {
  double lambda = 0.0;  // first Lamé parameter λ (pressure units)
  double two_mu = 0.0;  // 2μ taken as (λ + 2μ) − λ, as the normal stresses use it
  double mu = 0.0;      // shear modulus μ = E / (2ν + 2), as the shear stresses use it
};

LameParameters lame_parameters(const Material& material);

// The linear stress of a strain.
// strain: xx, yy, zz, then engineering shears yz, xz, xy (twice the tensor values).
// Returns tensor values in the same order: σaa = λ·(εxx + εyy + εzz) + 2μ·εaa, σab = μ·εab.
SymmetricMatrix3 stress_of_strain(const SymmetricMatrix3& strain, const LameParameters& lame);

// m(a) = a·aᵀ / |a|, the tensor a force contributes to a separation tensor;
// zero for a zero vector. Computed as a·aᵀ times 1/sqrt(|a|²).
SymmetricMatrix3 force_tensor(const Vector3& force);

}  // namespace vossic::fracture::separation_tensor
