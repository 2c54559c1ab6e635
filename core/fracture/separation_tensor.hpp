#pragma once

#include <span>

#include "core/element/element.hpp"
#include "core/index/index.hpp"
#include "core/material/material.hpp"
#include "core/math/symmetric_matrix3.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"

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

// A stress split along its principal directions.
struct StressParts {
  SymmetricMatrix3 tensile;      // Σ α·e·eᵀ over the eigenvalues α > 0 (tensor values)
  SymmetricMatrix3 compressive;  // Σ α·e·eᵀ over the eigenvalues α ≤ 0
};

// Both parts zero when the stress is not finite.
StressParts split_stress(const SymmetricMatrix3& stress);

// The largest principal value of a separation tensor and its direction.
struct Separation {
  double separation = 0.0;                      // half the largest eigenvalue (force units)
  Vector3 crack_direction{0.0, 1.0, 0.0};       // its unit eigenvector: the normal of the crack plane
};

// Separation 0 with direction (0, 1, 0) when the tensor is not finite.
Separation separation_of(const SymmetricMatrix3& tensor);

// Recomputes an element's tensile and compressive stress parts from the
// corotated strain of its corners minus its plastic strain.
// rest_positions / positions: the element's four corners in corner order
// (internal length units); the element's rotation must be current.
void update_stress_parts(element::Element& element, const element::Corners& rest_positions,
                         const element::Corners& positions, const Material& material);

// The same stress as update_stress_parts, kept whole with STRESS_PARTS_PENDING
// set: the eigen decomposition that splits it is left to the readers of the
// parts, which most solved elements never get (see separation_bound).
void update_stress(element::Element& element, const element::Corners& rest_positions,
                   const element::Corners& positions, const Material& material);

// An element's tensile and compressive parts: split from its stress while
// STRESS_PARTS_PENDING, else as stored. The same bits either way.
StressParts stress_parts(const element::Element& element);

// Recomputes a node's separation and crack direction from the tensile and
// compressive forces its incident elements exert on it: the sum of the force
// tensors of the parts minus the force tensors of the summed parts, plus the
// node's carried tensor when it has CARRIES_TENSOR.
// A node listed as incident to an element that lacks it is an internal fault.
void evaluate(NodeIndex node, node::Nodes& nodes, std::span<const element::Element> elements);

// An upper bound on the separation that evaluate would find for the node
// without its carried tensor, at a small fraction of evaluate's cost (no
// force tensors, no eigen decomposition). It is twice a bound that holds
// exactly, so rounding cannot make it fall below the separation.
double separation_bound(NodeIndex node, const node::Nodes& nodes, std::span<const element::Element> elements);

}  // namespace vossic::fracture::separation_tensor
