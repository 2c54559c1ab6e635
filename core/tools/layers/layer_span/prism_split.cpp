#include "core/tools/layers/layer_span/prism_split.hpp"

#include <cstdint>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::layer_span::prism_split {

std::uint32_t layer_vertex_count(std::size_t position_count) {
  // A surface that large could not be held in memory as input, so this is a
  // fault, not an input error.
  error::ensure(position_count <= UINT32_MAX / 2, "two copies of every vertex fit 32-bit indices");
  return static_cast<std::uint32_t>(position_count);
}

std::array<Tetrahedron, 3> prism_tetrahedrons(const CornerSlots& slots, const EdgeFlags& flags) {
  error::ensure(!(flags[0] == flags[1] && flags[1] == flags[2]), "edge flags of a face are never all equal");
  // The corner whose own edge is +1 and whose preceding edge is −1: both of
  // its side quads are split at its bottom vertex, so the first tetrahedron
  // takes the whole bottom face and its top.
  int c = 0;
  if (flags[0] > 0) {
    c = flags[2] < 0 ? 0 : 2;
  } else {
    c = flags[1] > 0 ? 1 : 2;
  }
  const int c1 = (c + 1) % 3;
  const int c2 = (c + 2) % 3;
  const std::uint32_t b_c = slots[c], b_1 = slots[c1], b_2 = slots[c2];
  const std::uint32_t t_c = slots[c + 3], t_1 = slots[c1 + 3], t_2 = slots[c2 + 3];
  if (flags[c1] > 0) {
    return {{{b_c, b_1, b_2, t_c}, {t_c, b_1, b_2, t_1}, {t_c, t_2, t_1, b_2}}};
  }
  return {{{b_c, b_1, b_2, t_c}, {t_c, b_1, b_2, t_2}, {t_c, t_2, t_1, b_1}}};
}

std::vector<Tetrahedron> split_prisms(std::span<const fan_walk::Triangle> triangles,
                                      std::span<const fan_walk::FanList> fans, std::uint32_t n,
                                      std::span<const std::uint32_t> order) {
  std::vector<CornerSlots> slots(triangles.size());
  for (std::uint32_t v = 0; v < n; ++v) {
    for (const fan_walk::FanCorner& corner : fans[v]) {
      const bool flipped = corner.flipped;
      slots[corner.face][corner.corner] = flipped ? v + n : v;
      slots[corner.face][corner.corner + 3] = flipped ? v : v + n;
    }
  }
  // Later vertices in the order overwrite earlier ones: each edge takes the
  // flags of its end that comes later.
  std::vector<EdgeFlags> flags(triangles.size(), EdgeFlags{0, 0, 0});
  for (const std::uint32_t v : order) {
    for (const fan_walk::FanCorner& corner : fans[v]) {
      const std::int8_t sign = corner.flipped ? -1 : 1;
      flags[corner.face][corner.corner] = sign;
      flags[corner.face][(corner.corner + 2) % 3] = static_cast<std::int8_t>(-sign);
    }
  }
  std::vector<Tetrahedron> tetrahedrons;
  tetrahedrons.reserve(triangles.size() * 3);
  for (std::size_t f = 0; f < triangles.size(); ++f) {
    for (const Tetrahedron& tetrahedron : prism_tetrahedrons(slots[f], flags[f])) {
      tetrahedrons.push_back(tetrahedron);
    }
  }
  return tetrahedrons;
}

}  // namespace vossic::tools::layer_span::prism_split
