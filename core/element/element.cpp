/*
 * Keeps the state of a linear tetrahedral element and derives its elastic and plastic quantities
 * from it. The rest corners give a volume and four shape gradients, which the deformation, strain,
 * force and stiffness calculations all read, so the rest shape must be computed first. For current
 * positions, update_rotation must run before strain and node_force, because both use the stored
 * rotation. Plastic strain is carried from one update to the next.
 */
#include "core/element/element.hpp"

#include <cmath>

#include "core/error/internal_fault.hpp"
#include "core/math/polar_decomposition.hpp"

namespace vossic::element {

Element Element::create(TetrahedronIndex index, const std::array<NodeIndex, 4>& nodes,
                        const std::array<std::optional<TetrahedronIndex>, 4>& face_neighbours,
                        MaterialIndex material, const Corners& rest_positions, double density) {
  Element e;
  e.nodes = nodes;
  e.face_neighbours = face_neighbours;
  e.material = material;
  // Every element starts in a split group of its own.
  e.split_key = -1 - static_cast<std::int64_t>(index.value);
  // The scene has accepted the orientation already, so the check is not needed.
  e.precompute_rest_shape(rest_positions);
  // Needs the rest volume, so it must follow precompute_rest_shape.
  e.mass = density * e.rest_volume;
  return e;
}

// Valid orientation has a negative determinant: edges along y, x and z of length 1 give det = -1,
// volume 1/6 and the result {false, 1}. The fields are written even when the flag is true, and a
// zero determinant leaves non-finite gradients.
RestShapeCheck Element::precompute_rest_shape(const Corners& x) {
  const Vector3 e1 = x[1] - x[0];
  const Vector3 e2 = x[2] - x[0];
  const Vector3 e3 = x[3] - x[0];
  const double det = e1.dot(e2.cross(e3));
  rest_volume = det / -6.0;
  // The rows of the inverse of the matrix with columns e1, e2, e3.
  shape_gradients[1] = e2.cross(e3) / det;
  shape_gradients[2] = e3.cross(e1) / det;
  shape_gradients[3] = e1.cross(e2) / det;
  // The four gradients sum to zero, so moving all corners by the same offset adds no strain.
  shape_gradients[0] = -(shape_gradients[1] + shape_gradients[2] + shape_gradients[3]);
  return {det >= -1e-9, -det};
}

void Element::update_rotation(const Corners& x) {
  Matrix3 deformation = Matrix3::zero();
  // Corner 0 is the reference, so its term would be zero. Undeformed corners give the identity.
  for (std::size_t i = 1; i < 4; ++i) deformation += Matrix3::outer(x[i] - x[0], shape_gradients[i]);
  rotation = math::polar_decomposition::polar_rotation(deformation, rest_volume);
}

SymmetricMatrix3 Element::strain(const Corners& rest, const Corners& x) const {
  const Matrix3 back = rotation.transpose();
  Corners d;
  for (std::size_t i = 0; i < 4; ++i) d[i] = back * x[i] - rest[i];

  // Shear entries are the full sums (engineering strain), not halved.
  SymmetricMatrix3 e;
  for (std::size_t i = 0; i < 4; ++i) {
    const Vector3& g = shape_gradients[i];
    e.xx += d[i].x * g.x;
    e.yy += d[i].y * g.y;
    e.zz += d[i].z * g.z;
    e.yz += d[i].y * g.z + d[i].z * g.y;
    e.xz += d[i].x * g.z + d[i].z * g.x;
    e.xy += d[i].x * g.y + d[i].y * g.x;
  }
  return e;
}

Vector3 Element::node_force(std::size_t corner, const SymmetricMatrix3& stress) const {
  error::ensure(corner < 4, "an element corner is 0 to 3");
  const Vector3 traction = stress.to_matrix() * shape_gradients[corner];
  return (rotation * traction) * -rest_volume;
}

// The block is in the element's unrotated frame; `rotation` is not applied. Swapping a and b gives
// the transpose.
Matrix3 Element::stiffness_block(std::size_t a, std::size_t b, double mu, double lambda) const {
  error::ensure(a < 4 && b < 4, "an element corner is 0 to 3");
  const Vector3& ga = shape_gradients[a];
  const Vector3& gb = shape_gradients[b];
  const double shear = mu * ga.dot(gb);
  Matrix3 k;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double diagonal = i == j ? shear : 0.0;
      k[i][j] = rest_volume * (lambda * ga[i] * gb[j] + mu * gb[i] * ga[j] + diagonal);
    }
  }
  return k;
}

double plastic_norm_squared(const SymmetricMatrix3& m) {
  return (m.xx * m.xx + m.yy * m.yy + m.zz * m.zz) + 2.0 * (m.yz * m.yz + m.xz * m.xz + m.xy * m.xy);
}

// Creep comes first, then the cap, which applies even without yielding. From zero plastic strain,
// xx = 0.1 with squared yield 0.0025 and creep 0.5 gives 0.05; a maximum of 0.04 (squared 0.0016)
// then scales it by 0.8 to 0.04.
void Element::update_plastic_strain(const SymmetricMatrix3& strain, const material::Material& material) {
  SymmetricMatrix3 plastic = plastic_strain;
  const SymmetricMatrix3 deviation = strain - plastic;
  // Strict comparisons: a NaN norm changes nothing.
  if (plastic_norm_squared(deviation) > material.plastic_yield_squared) {
    plastic = plastic + deviation * material.plastic_creep;
  }
  const double norm_squared = plastic_norm_squared(plastic);
  if (norm_squared > material.plastic_max_squared) {
    plastic = plastic * (material.plastic_max / std::sqrt(norm_squared));
  }
  plastic_strain = plastic;
}

}  // namespace vossic::element

