/*
 * Measures a surface by voxels: it finds the cells of a 20³ grid with a face the surface crosses,
 * floods the cells reachable from one corner, and turns the counts into an area and a volume. The
 * passes must run in that order, since crossed marks stop the flood and the count reads the
 * flood's marks. Faces are addressed in doubled cell coordinates, so corners and face centres both
 * have integer positions.
 */
#include "core/tools/autocage/size_estimate.hpp"

#include <cstdint>

#include "core/tools/autocage/intersections.hpp"

namespace vossic::tools::autocage {
namespace {

// 20 cells per axis over a lattice of 41 points; lattice coordinate i is the
// normalised coordinate (i − 20)/17, so the grid reaches a little beyond the
// normalised box [−1, 1].
constexpr int kCells = 20;
constexpr int kLattice = 41;
constexpr std::uint8_t kUntested = 2;

Vector3 lattice_point(int i, int j, int k) {
  return {(i - 20) / 17.0, (j - 20) / 17.0, (k - 20) / 17.0};
}

bool face_triangle_crossed(const InputSurface& surface, const Triangle& t) {
  const std::vector<std::size_t> candidates = surface.near(box_of(t));
  return triangle_is_crossed(surface, candidates, t);
}

// Whether the square cell face centred on a lattice point is crossed. The
// centre is even on the face's own axis and odd on the two others.
bool face_crossed(const InputSurface& surface, const std::array<int, 3>& centre) {
  // A face centre has exactly two odd coordinates, which fill both entries; other lattice points
  // must not be passed in.
  int in_plane[2];
  int count = 0;
  for (int a = 0; a < 3; ++a) {
    if (centre[a] % 2 != 0) in_plane[count++] = a;
  }
  const bool across_z = centre[2] % 2 == 0;
  const auto corner = [&](int first, int second) {
    std::array<int, 3> p = centre;
    p[in_plane[0]] += first;
    p[in_plane[1]] += second;
    return lattice_point(p[0], p[1], p[2]);
  };
  const Vector3 ll = corner(-1, -1), hl = corner(1, -1), lh = corner(-1, 1), hh = corner(1, 1);
  // The halves share the diagonal ll–hh and are wound alike, with normals along −z, −y or +x
  // according to the face's axis.
  const Triangle first = across_z ? Triangle{ll, lh, hh} : Triangle{ll, hl, hh};
  const Triangle second = across_z ? Triangle{hh, hl, ll} : Triangle{hh, lh, ll};
  return face_triangle_crossed(surface, first) || face_triangle_crossed(surface, second);
}

// z varies fastest: cell {1, 2, 3} has number 400 + 40 + 3 = 443.
std::size_t cell_number(const EstimateCell& c) { return static_cast<std::size_t>(c[0] * 400 + c[1] * 20 + c[2]); }

}  // namespace

std::vector<EstimateCell> neighbours(const EstimateCell& cell) {
  std::vector<EstimateCell> result;
  for (int a = 0; a < 3; ++a) {
    for (int step : {-1, 1}) {
      EstimateCell n = cell;
      n[a] += step;
      // Steps off the grid are dropped: cell {0, 0, 0} keeps three neighbours, an inner cell six.
      if (n[a] >= 0 && n[a] < kCells) result.push_back(n);
    }
  }
  return result;
}

bool triangle_is_crossed(const InputSurface& surface, std::span<const std::size_t> candidates,
                         const Triangle& triangle) {
  const AxisAlignedBoundingBox box = box_of(triangle);
  for (std::size_t c : candidates) {
    // triangles whose boxes do not meet cannot cross
    if (box.apart(surface.boxes[c], kBoxTestMargin)) continue;
    if (triangles_intersect(triangle, surface.triangles[c], surface.frames[c])) return true;
  }
  return false;
}

SizeEstimate estimate(const InputSurface& surface) {
  std::vector<std::uint8_t> face_cache(kLattice * kLattice * kLattice, kUntested);
  std::vector<std::uint8_t> crossed(kCells * kCells * kCells, 0);
  std::vector<std::uint8_t> outside(kCells * kCells * kCells, 0);
  for (int x = 0; x < kCells; ++x) {
    for (int y = 0; y < kCells; ++y) {
      for (int z = 0; z < kCells; ++z) {
        const std::array<std::array<int, 3>, 6> centres{{{2 * x, 2 * y + 1, 2 * z + 1},
                                                         {2 * x + 2, 2 * y + 1, 2 * z + 1},
                                                         {2 * x + 1, 2 * y, 2 * z + 1},
                                                         {2 * x + 1, 2 * y + 2, 2 * z + 1},
                                                         {2 * x + 1, 2 * y + 1, 2 * z},
                                                         {2 * x + 1, 2 * y + 1, 2 * z + 2}}};
        for (const std::array<int, 3>& c : centres) {
          // Two cells share an inner face: {2, 1, 1} is the +x face of cell {0, 0, 0} and the −x
          // face of {1, 0, 0}, so the second reuses the answer.
          std::uint8_t& cached = face_cache[static_cast<std::size_t>(c[0] * 1681 + c[1] * 41 + c[2])];
          if (cached == kUntested) cached = face_crossed(surface, c) ? 1 : 0;
          if (cached == 1) {
            crossed[cell_number({x, y, z})] = 1;
            break;
          }
        }
      }
    }
  }

  std::vector<EstimateCell> stack{{0, 0, 0}};
  while (!stack.empty()) {
    const EstimateCell cell = stack.back();
    stack.pop_back();
    const std::size_t n = cell_number(cell);
    // Several neighbours may push a cell before it is popped, so repeats are dropped here. A
    // crossed corner cell ends the flood at once, leaving area 0 and the whole grid as volume.
    if (crossed[n] != 0 || outside[n] != 0) continue;
    outside[n] = 1;
    for (const EstimateCell& next : neighbours(cell)) stack.push_back(next);
  }

  std::size_t outside_count = 0;
  std::size_t boundary_faces = 0;
  for (int x = 0; x < kCells; ++x) {
    for (int y = 0; y < kCells; ++y) {
      for (int z = 0; z < kCells; ++z) {
        if (outside[cell_number({x, y, z})] == 0) continue;
        ++outside_count;
        // Counting from the outside cell takes a boundary face once; the grid's rim adds nothing,
        // having no neighbour beyond it.
        for (const EstimateCell& next : neighbours({x, y, z})) boundary_faces += outside[cell_number(next)] == 0 ? 1 : 0;
      }
    }
  }
  // A face measures (2/17)² and a cell (2/17)³. Two adjacent crossed cells clear of the rim, with
  // all else flooded, leave 10 faces and 7998 outside cells: area 40/289 ≈ 0.138, volume 16/4913 ≈
  // 0.0033.
  return {static_cast<double>(boundary_faces) * 4.0 / 289.0,
          static_cast<double>(8000 - outside_count) * 8.0 / 4913.0};
}

}  // namespace vossic::tools::autocage
