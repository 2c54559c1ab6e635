#pragma once

#include <cstdint>
#include <vector>

#include "core/tools/common/clip_corner.hpp"

namespace vossic::tools::splinters {

// How a splinter corner arose.
enum class CornerOrigin : std::uint8_t {
  Input = 0,  // a corner of an input polygon
  Edge = 1,   // made on an edge, by a plane cut or a T-junction repair
  Cap = 2,    // a corner of a cap face
};

// One corner of a face being split into splinters.
struct SplinterCorner {
  surface_clip::ClipCorner clip_corner;
  // The tetrahedron holding the centroid of the corner's splinter; 0 until
  // splinter preparation locates it.
  std::uint32_t splinter_tetrahedron = 0;
  // The tetrahedron holding the corner's vertex; 0 until located.
  std::uint32_t vertex_tetrahedron = 0;
  // Index of the corner's point in the position list the current step works
  // on; renumbered whenever that list is replaced.
  std::uint32_t vertex = 0;
  std::uint8_t origin_flag = static_cast<std::uint8_t>(CornerOrigin::Input);
};

// The tag of a cap face; any tag with the top bit set counts as a cap.
inline constexpr std::uint32_t kCapTag = 0xFFFF'FFFFu;
inline constexpr std::uint32_t kCapBit = 0x8000'0000u;

constexpr bool is_cap_tag(std::uint32_t tag) { return (tag & kCapBit) != 0; }

// One face being split: its corners in polygon order and the input polygon it
// came from (kCapTag for a cap face).
struct SplinterFace {
  std::vector<SplinterCorner> corners;
  std::uint32_t tag = 0;
};

}  // namespace vossic::tools::splinters
