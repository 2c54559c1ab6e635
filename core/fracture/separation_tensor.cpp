#include "core/fracture/separation_tensor.hpp"

#include <cmath>
#include <optional>

#include "core/error/internal_fault.hpp"
#include "core/math/symmetric_eigen_decomposition.hpp"

namespace vossic::fracture::separation_tensor {

namespace {

// α·e·eᵀ for an eigenvalue α with unit eigenvector e.
SymmetricMatrix3 principal_tensor(double value, const Vector3& e) {
  return SymmetricMatrix3{
      value * (e.x * e.x), value * (e.y * e.y), value * (e.z * e.z),
      value * (e.y * e.z), value * (e.x * e.z), value * (e.x * e.y),
  };
}

}  // namespace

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

StressParts split_stress(const SymmetricMatrix3& stress) {
  StressParts parts;
  const std::optional<SymmetricEigenDecomposition> eigen = SymmetricEigenDecomposition::compute(stress);
  if (!eigen) return parts;
  for (std::size_t k = 0; k < 3; ++k) {
    const double value = eigen->values[k];
    SymmetricMatrix3& part = value > 0.0 ? parts.tensile : parts.compressive;
    part = part + principal_tensor(value, eigen->vectors[k]);
  }
  return parts;
}

Separation separation_of(const SymmetricMatrix3& tensor) {
  const std::optional<SymmetricEigenDecomposition> eigen = SymmetricEigenDecomposition::compute(tensor);
  if (!eigen) return Separation{};
  return Separation{0.5 * eigen->values[2], eigen->vectors[2]};
}

void update_stress_parts(element::Element& element, const element::Corners& rest_positions,
                         const element::Corners& positions, const Material& material) {
  const SymmetricMatrix3 strain = element.strain(rest_positions, positions) - element.plastic_strain;
  const StressParts parts = split_stress(stress_of_strain(strain, lame_parameters(material)));
  element.tensile_stress = parts.tensile;
  element.compressive_stress = parts.compressive;
}

void evaluate(NodeIndex node, node::Nodes& nodes, std::span<const element::Element> elements) {
  const std::size_t n = node.as_size();
  error::ensure(n < nodes.size(), "a node index lies inside the node arrays");
  Vector3 tensile_total;
  Vector3 compressive_total;
  SymmetricMatrix3 tensor;
  for (TetrahedronIndex t : nodes.incident_tetrahedra[n]) {
    error::ensure(t.as_size() < elements.size(), "an incident element exists");
    const element::Element& element = elements[t.as_size()];
    std::size_t corner = 0;
    while (corner < 4 && element.nodes[corner] != node) ++corner;
    error::ensure(corner < 4, "an incident tetrahedron holds the node");
    const Vector3 tensile = element.node_force(corner, element.tensile_stress);
    const Vector3 compressive = element.node_force(corner, element.compressive_stress);
    tensile_total += tensile;
    compressive_total += compressive;
    tensor = tensor + (force_tensor(tensile) - force_tensor(compressive));
  }
  // The net force of a part only moves the node; what is left measures forces
  // that pull the node's surroundings apart.
  tensor = tensor - force_tensor(tensile_total) + force_tensor(compressive_total);
  if ((nodes.flags[n] & node::CARRIES_TENSOR) != 0) tensor = tensor + nodes.carried_tensors[n];
  const Separation result = separation_of(tensor);
  nodes.separations[n] = result.separation;
  nodes.crack_normals[n] = result.crack_direction;
}

}  // namespace vossic::fracture::separation_tensor
