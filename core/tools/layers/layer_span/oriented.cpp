/*
 * Exchanges two corners of a tetrahedron whose orientation value is positive, which negates the
 * value but leaves the solid the same.
 */
#include "core/tools/layers/layer_span/oriented.hpp"

#include <utility>

#include "core/mesh/orientation.hpp"

namespace vossic::tools::layer_span {

prism_split::Tetrahedron oriented(const prism_split::Tetrahedron& tetrahedron,
                                  std::span<const Vector3> positions) {
  const double value = mesh::orientation::orientation_value(positions[tetrahedron[0]], positions[tetrahedron[1]],
                                                            positions[tetrahedron[2]], positions[tetrahedron[3]]);
  prism_split::Tetrahedron result = tetrahedron;
  // Corners (0,0,0), (1,0,0), (0,1,0), (0,0,1) have the value 1; after the swap it is -1.
  if (value > 0) std::swap(result[0], result[1]);
  return result;
}

}  // namespace vossic::tools::layer_span
