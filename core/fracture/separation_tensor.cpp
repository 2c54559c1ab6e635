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

// Two doubles side by side, lane 0 for the tensile part and lane 1 for the
// compressive part of a node's forces: each lane takes exactly the scalar
// operations, in the scalar order (no contraction), so its bits are those of
// the one-part code; the pair only halves the instructions.
using PartPair = double __attribute__((vector_size(16)));

struct PartForces {
  PartPair x;
  PartPair y;
  PartPair z;
};

// Element::node_force of the tensile and the compressive stress at once:
// −V·R·(σ·g), each product a row-by-vector dot product.
PartForces part_forces(const element::Element& element, std::size_t corner) {
  const StressParts parts = stress_parts(element);
  const SymmetricMatrix3& t = parts.tensile;
  const SymmetricMatrix3& c = parts.compressive;
  const PartPair xx{t.xx, c.xx};
  const PartPair yy{t.yy, c.yy};
  const PartPair zz{t.zz, c.zz};
  const PartPair yz{t.yz, c.yz};
  const PartPair xz{t.xz, c.xz};
  const PartPair xy{t.xy, c.xy};
  const Vector3& g = element.shape_gradients[corner];
  // The stress rows are (xx, xy, xz), (xy, yy, yz), (xz, yz, zz).
  const PartPair tx = xx * g.x + xy * g.y + xz * g.z;
  const PartPair ty = xy * g.x + yy * g.y + yz * g.z;
  const PartPair tz = xz * g.x + yz * g.y + zz * g.z;
  const Matrix3& r = element.rotation;
  const double scale = -element.rest_volume;
  return {(r[0].x * tx + r[0].y * ty + r[0].z * tz) * scale, (r[1].x * tx + r[1].y * ty + r[1].z * tz) * scale,
          (r[2].x * tx + r[2].y * ty + r[2].z * tz) * scale};
}

struct PartTensors {
  PartPair xx;
  PartPair yy;
  PartPair zz;
  PartPair yz;
  PartPair xz;
  PartPair xy;

  SymmetricMatrix3 lane(int k) const { return {xx[k], yy[k], zz[k], yz[k], xz[k], xy[k]}; }
};

// force_tensor of both lanes at once.
PartTensors part_tensors(const PartForces& f) {
  const PartPair length_squared = f.x * f.x + f.y * f.y + f.z * f.z;
  const PartPair length{std::sqrt(length_squared[0]), std::sqrt(length_squared[1])};
  const PartPair inverse_length = 1.0 / length;
  PartTensors m{f.x * f.x * inverse_length, f.y * f.y * inverse_length, f.z * f.z * inverse_length,
                f.y * f.z * inverse_length, f.x * f.z * inverse_length, f.x * f.y * inverse_length};
  for (int k = 0; k < 2; ++k) {
    if (length_squared[k] == 0.0) {
      m.xx[k] = m.yy[k] = m.zz[k] = m.yz[k] = m.xz[k] = m.xy[k] = 0.0;
    }
  }
  return m;
}

const element::Element& incident_element(TetrahedronIndex t, std::span<const element::Element> elements) {
  error::ensure(t.as_size() < elements.size(), "an incident element exists");
  return elements[t.as_size()];
}

std::size_t corner_of(const element::Element& element, NodeIndex node) {
  std::size_t corner = 0;
  while (corner < 4 && element.nodes[corner] != node) ++corner;
  error::ensure(corner < 4, "an incident tetrahedron holds the node");
  return corner;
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
  update_stress(element, rest_positions, positions, material);
  const StressParts parts = split_stress(element.stress);
  element.tensile_stress = parts.tensile;
  element.compressive_stress = parts.compressive;
  element.flags &= ~element::STRESS_PARTS_PENDING;
}

void update_stress(element::Element& element, const element::Corners& rest_positions,
                   const element::Corners& positions, const Material& material) {
  const SymmetricMatrix3 strain = element.strain(rest_positions, positions) - element.plastic_strain;
  element.stress = stress_of_strain(strain, lame_parameters(material));
  element.flags |= element::STRESS_PARTS_PENDING;
}

StressParts stress_parts(const element::Element& element) {
  if (element.has(element::STRESS_PARTS_PENDING)) return split_stress(element.stress);
  return {element.tensile_stress, element.compressive_stress};
}

void evaluate(NodeIndex node, node::Nodes& nodes, std::span<const element::Element> elements) {
  const std::size_t n = node.as_size();
  error::ensure(n < nodes.size(), "a node index lies inside the node arrays");
  // Lane 0 sums the tensile forces, lane 1 the compressive ones.
  PartForces totals{};
  SymmetricMatrix3 tensor;
  for (TetrahedronIndex t : nodes.incident_tetrahedra[n]) {
    const element::Element& element = incident_element(t, elements);
    const std::size_t corner = corner_of(element, node);
    const PartForces forces = part_forces(element, corner);
    totals.x += forces.x;
    totals.y += forces.y;
    totals.z += forces.z;
    const PartTensors parts = part_tensors(forces);
    tensor = tensor + (parts.lane(0) - parts.lane(1));
  }
  // The net force of a part only moves the node; what is left measures forces
  // that pull the node's surroundings apart.
  const PartTensors net = part_tensors(totals);
  tensor = tensor - net.lane(0) + net.lane(1);
  if ((nodes.flags[n] & node::CARRIES_TENSOR) != 0) tensor = tensor + nodes.carried_tensors[n];
  const Separation result = separation_of(tensor);
  nodes.separations[n] = result.separation;
  nodes.crack_normals[n] = result.crack_direction;
}

double separation_bound(NodeIndex node, const node::Nodes& nodes, std::span<const element::Element> elements) {
  const std::size_t n = node.as_size();
  error::ensure(n < nodes.size(), "a node index lies inside the node arrays");
  // Every force tensor m(a) is positive semi-definite with largest eigenvalue
  // |a|, so the largest eigenvalue of Σ(m(f⁺) − m(f⁻)) − m(F⁺) + m(F⁻) is at
  // most Σ|f⁺| + |F⁻| ≤ Σ(|f⁺| + |f⁻|). A part's force on a corner is
  // −V·R·(σ·g) with R a rotation, so |f| ≤ V·|σ|·|g| (Frobenius norm), and
  // |σ⁺| + |σ⁻| ≤ √(2·(|σ⁺|² + |σ⁻|²)). Half of the sum bounds the
  // separation; the whole sum is returned.
  const auto norm_squared = [](const SymmetricMatrix3& s) {
    return (s.xx * s.xx + s.yy * s.yy + s.zz * s.zz) + 2.0 * (s.yz * s.yz + s.xz * s.xz + s.xy * s.xy);
  };
  double bound = 0.0;
  for (TetrahedronIndex t : nodes.incident_tetrahedra[n]) {
    const element::Element& element = incident_element(t, elements);
    const std::size_t corner = corner_of(element, node);
    // The parts' squared norms add up to the stress's: they are its
    // projections on complementary principal directions.
    const double parts = element.has(element::STRESS_PARTS_PENDING)
                             ? norm_squared(element.stress)
                             : norm_squared(element.tensile_stress) + norm_squared(element.compressive_stress);
    bound += element.rest_volume * std::sqrt(2.0 * parts * element.shape_gradients[corner].length_squared());
  }
  return bound;
}

}  // namespace vossic::fracture::separation_tensor
