#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/index/index.hpp"
#include "core/material/material.hpp"
#include "core/math/matrix3.hpp"
#include "core/math/symmetric_matrix3.hpp"
#include "core/math/vector3.hpp"

namespace vossic::element {

// Element flag bits (Element::flags).
// At least one corner can break; only such elements compute stress parts after a solve.
inline constexpr std::uint32_t BREAKABLE = 0x80u;
// Fracture changed the element in the current step.
inline constexpr std::uint32_t FRACTURE_CHANGED = 0x40000u;
// The material has a non-zero plastic creep; assembly and the plastic update act only on these.
inline constexpr std::uint32_t PLASTIC = 0x80000u;
// The stress parts are not split yet: readers split them from `stress` (see
// fracture::separation_tensor::stress_parts).
inline constexpr std::uint32_t STRESS_PARTS_PENDING = 0x100000u;

// The four corner values of one element, in corner order.
using Corners = std::array<Vector3, 4>;

// What precompute_rest_shape reports about the rest shape.
struct RestShapeCheck {
  bool degenerate = false;           // det >= -1e-9: not validly oriented or too small
  double negated_determinant = 0.0;  // -det = 6 × rest volume
};

// A linear tetrahedral element in the corotated formulation: its rest shape,
// current rotation, plastic strain and the stress parts fracture reads.
struct alignas(64) Element {
  // What every substep reads first (assembly, the update after a solve, the
  // separation bound), together in the element's first cache lines.
  std::array<NodeIndex, 4> nodes{};              // corners in the order of the object's tetrahedron
  MaterialIndex material{};                      // the element's material
  std::uint32_t flags = 0;                       // bit set of the flags above
  double rest_volume = 0.0;                      // rest volume, -det/6 (positive when validly oriented)
  Corners shape_gradients{};                     // gradient of each corner's linear shape function (1/length)
  Matrix3 rotation = Matrix3::identity();        // current rotation, row-major
  SymmetricMatrix3 stress{};                     // stress the parts are split from while STRESS_PARTS_PENDING
  double mass = 0.0;                             // material density × rest_volume
  std::array<std::optional<TetrahedronIndex>, 4> face_neighbours{};  // element across face f (scene-wide); none on the boundary
  SymmetricMatrix3 plastic_strain{};             // accumulated plastic strain (engineering shear)
  SymmetricMatrix3 tensile_stress{};             // tensile stress part computed by fracture
  SymmetricMatrix3 compressive_stress{};         // compressive stress part computed by fracture
  std::int64_t split_key = -1;                   // key of the element's split group; -1 - index at creation

  // A new element as the engine creates it: identity rotation, zero strains and
  // stresses, split key -1 - index, no flags, rest shape from the corners' rest
  // positions and mass = density × rest volume.
  static Element create(TetrahedronIndex index, const std::array<NodeIndex, 4>& nodes,
                        const std::array<std::optional<TetrahedronIndex>, 4>& face_neighbours,
                        MaterialIndex material, const Corners& rest_positions, double density);

  bool has(std::uint32_t flag) const { return (flags & flag) != 0; }

  // Sets rest_volume and shape_gradients from the four rest positions.
  RestShapeCheck precompute_rest_shape(const Corners& rest_positions);

  // Sets rotation to the polar rotation of the deformation gradient of the
  // four current positions (rest_volume as the reference scale).
  void update_rotation(const Corners& positions);

  // The corotated small strain (xx, yy, zz, yz, xz, xy; shear entries are the
  // full engineering sums) of the current positions against the rest positions.
  SymmetricMatrix3 strain(const Corners& rest_positions, const Corners& positions) const;

  // The elastic force on one corner (0..3) of a stress (tensor values):
  // -rest_volume · R · (σ · g_corner).
  Vector3 node_force(std::size_t corner, const SymmetricMatrix3& stress) const;

  // The rest-frame 3×3 stiffness block coupling corners a and b (0..3) for the
  // Lamé pair (mu, lambda); the rotation is not applied.
  Matrix3 stiffness_block(std::size_t a, std::size_t b, double mu, double lambda) const;

  // Plastic flow: moves a share of the strain's deviation from the plastic
  // strain into it when the deviation passes the yield, then caps the plastic
  // strain's norm at the material's maximum.
  void update_plastic_strain(const SymmetricMatrix3& strain, const material::Material& material);
};

// The norm² used by plasticity: the diagonal squares plus twice the shear squares.
double plastic_norm_squared(const SymmetricMatrix3& m);

}  // namespace vossic::element
