// Small triangle surfaces decoded from fuzz bytes: a grid patch, a closed
// octahedron, or an arbitrary soup of up to 8 positions and 6 triangles.
#pragma once

#include <cstdint>
#include <vector>

#include "byte_reader.hpp"
#include "vossic.h"

namespace fuzz {

struct TriangleSurface {
  std::vector<VossicVector3> positions;
  std::vector<std::uint32_t> triangles;  // 3 per triangle
};

inline TriangleSurface decode_surface(ByteReader& in, bool& extreme) {
  TriangleSurface s;
  switch (in.below(3)) {
    case 0: {  // an n by m grid in the xz plane, two triangles per cell
      const std::uint32_t n = 1 + in.below(3), m = 1 + in.below(3);
      const double cell = in.number(0.01, 2.0, extreme);
      for (std::uint32_t j = 0; j <= m; ++j)
        for (std::uint32_t i = 0; i <= n; ++i) s.positions.push_back({cell * i, 0.0, cell * j});
      for (std::uint32_t j = 0; j < m; ++j)
        for (std::uint32_t i = 0; i < n; ++i) {
          const std::uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
          s.triangles.insert(s.triangles.end(), {a, c, b, b, c, d});
        }
      break;
    }
    case 1: {  // a closed octahedron
      const double r = in.number(0.01, 2.0, extreme);
      s.positions = {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
      s.triangles = {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};
      break;
    }
    default: {
      const std::uint32_t count = in.below(9);
      for (std::uint32_t i = 0; i < count; ++i)
        s.positions.push_back({in.number(-2, 2, extreme), in.number(-2, 2, extreme), in.number(-2, 2, extreme)});
      const std::uint32_t triangles = in.below(7);
      for (std::uint32_t i = 0; i < 3 * triangles; ++i) s.triangles.push_back(in.below(count + 2));
    }
  }
  // Sometimes one position moved or one index changed.
  if (!s.positions.empty() && in.below(4) == 0)
    s.positions[in.below(static_cast<std::uint32_t>(s.positions.size()))].y = in.number(-2, 2, extreme);
  if (!s.triangles.empty() && in.below(8) == 0)
    s.triangles[in.below(static_cast<std::uint32_t>(s.triangles.size()))] = in.below(static_cast<std::uint32_t>(s.positions.size()) + 2);
  return s;
}

}  // namespace fuzz
