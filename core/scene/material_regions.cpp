/*
 * Assigns the tetrahedra of a mesh to material regions by testing each centroid against the
 * regions' planes. Each region is first validated and reduced to one plane per polygon plus a
 * signed volume. The region numbers are then sorted by that volume, so the search for a centroid
 * can stop at its first hit. Tests and volumes stay indexed by region number; the sort permutes
 * only a separate order list. An error in the mesh or in a region ends the call before a
 * tetrahedron is classified.
 */
#include "core/scene/material_regions.hpp"

#include <cmath>
#include <utility>

#include "core/mesh/polygon_mesh.hpp"

namespace vossic::scene::materials {
namespace {

bool transform_is_finite(const AffineTransform& t) {
  return t.linear.rows[0].is_finite() && t.linear.rows[1].is_finite() &&
         t.linear.rows[2].is_finite() && t.translation.is_finite();
}

// Newell's normal over the cyclic corner list.
Vector3 newell_normal(std::span<const Vector3> corners) {
  // The sum is twice the polygon's area along its normal: the unit square (0,0), (1,0), (1,1),
  // (0,1) at z = 0 gives (0, 0, 2). Since every edge contributes, three collinear corners at the
  // start do not spoil the direction.
  Vector3 n;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Vector3& a = corners[i];
    const Vector3& b = corners[(i + 1) % corners.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

double fan_volume(const MaterialRegion& region) {
  const mesh::polygon_mesh::PolygonRange polygons(region.polygon_sizes, region.polygon_vertices);
  std::vector<std::array<Vector3, 3>> triangles;
  for (std::span<const std::uint32_t> polygon : polygons) {
    // Fans out from corner 0, so five corners give three triangles. Writing k + 1 < size avoids
    // the unsigned wrap that size − 2 would have for a very short polygon.
    for (std::size_t k = 1; k + 1 < polygon.size(); ++k) {
      triangles.push_back({region.positions[polygon[0]], region.positions[polygon[k]],
                           region.positions[polygon[k + 1]]});
    }
  }
  if (triangles.empty()) return 0.0;
  Vector3 sum;
  for (const auto& t : triangles) sum = sum + t[0] + t[1] + t[2];
  // For a closed surface the exact volume does not depend on this point. Taking the mean of the
  // triangle corners keeps the terms small when the region lies far from zero, where large terms
  // of opposite sign would cancel and lose digits.
  const Vector3 origin = sum / static_cast<double>(3 * triangles.size());
  double volume = 0.0;
  for (const auto& [a, b, c] : triangles) volume += (a - origin).dot((b - a).cross(c - a)) / 6.0;
  return volume;
}

// Ascending by volume. Short ranges: repeatedly move the first largest entry
// to the end; longer ones: partition around a median of three first. Only the
// order among exactly equal volumes depends on these details.
void sort_by_volume(std::vector<std::size_t>& order, const std::vector<double>& volume,
                    std::size_t begin, std::size_t end) {
  // Takes positions in the order list, not region numbers, and looks up the volumes through it.
  auto greater = [&](std::size_t a, std::size_t b) { return volume[order[a]] > volume[order[b]]; };
  while (end - begin >= 9) {
    // With begin 0 and end 9, middle is 4 and last is 8; the pivot then waits at 7 while the scan
    // covers 1 to 6.
    const std::size_t middle = begin + (end - begin) / 2;
    const std::size_t last = end - 1;
    if (greater(begin, middle)) std::swap(order[begin], order[middle]);
    if (greater(middle, last)) std::swap(order[middle], order[last]);
    if (greater(begin, middle)) std::swap(order[begin], order[middle]);
    // The median goes just before the last entry, which is known not smaller.
    std::swap(order[middle], order[last - 1]);
    const double pivot = volume[order[last - 1]];
    std::size_t store = begin + 1;
    for (std::size_t i = begin + 1; i < last - 1; ++i) {
      if (!(volume[order[i]] > pivot)) std::swap(order[i], order[store++]);
    }
    // Entries before store are not greater than the pivot and those from store up to it are
    // greater, so this swap puts the pivot in its final place and both sides can leave it out.
    std::swap(order[store], order[last - 1]);
    // Recurse into the smaller side, loop on the larger.
    if (store - begin < end - store - 1) {
      // The recursive call gets less than half of the range, which keeps the stack depth
      // logarithmic even when the pivots split badly.
      sort_by_volume(order, volume, begin, store);
      begin = store + 1;
    } else {
      sort_by_volume(order, volume, store + 1, end);
      end = store;
    }
  }
  for (std::size_t unsorted_end = end; unsorted_end > begin + 1; --unsorted_end) {
    std::size_t largest = begin;
    for (std::size_t i = begin + 1; i < unsorted_end; ++i) {
      if (greater(i, largest)) largest = i;
    }
    std::swap(order[largest], order[unsorted_end - 1]);
  }
}

}  // namespace

Result<RegionTest> RegionTest::create(std::uint32_t region_index, const MaterialRegion& region) {
  // Summed in 64 bits, so that large 32-bit sizes cannot wrap around to a matching total.
  std::uint64_t corner_total = 0;
  for (std::uint32_t size : region.polygon_sizes) corner_total += size;
  if (corner_total != region.polygon_vertices.size()) return std::unexpected(ErrorKind::LengthMismatch);
  // The position lookups further down, here and in fan_volume, have no bounds check of their own
  // and rely on this loop and the total above.
  for (std::uint32_t v : region.polygon_vertices) {
    if (v >= region.positions.size()) return std::unexpected(ErrorKind::IndexOutOfRange);
  }
  for (const Vector3& p : region.positions) {
    if (!p.is_finite()) return std::unexpected(ErrorKind::NonFiniteValue);
  }
  if (!transform_is_finite(region.transform)) return std::unexpected(ErrorKind::NonFiniteValue);

  RegionTest test;
  std::vector<Vector3> corners;
  std::size_t offset = 0;
  for (std::size_t p = 0; p < region.polygon_sizes.size(); ++p) {
    const std::uint32_t size = region.polygon_sizes[p];
    const auto polygon = static_cast<std::uint32_t>(p);
    if (size < 3) return std::unexpected(Error::degenerate_region(region_index, polygon));
    corners.clear();
    for (std::uint32_t k = 0; k < size; ++k) {
      corners.push_back(region.transform.apply(region.positions[region.polygon_vertices[offset + k]]));
    }
    offset += size;
    const Vector3 n = newell_normal(corners);
    const double length = n.length();
    // The negated comparison also rejects a NaN length. Finite corners can still overflow in the
    // transform or the products, and dividing by an infinite length would leave no usable unit
    // normal.
    if (!(length > 0.0) || std::isinf(length)) {
      return std::unexpected(Error::degenerate_region(region_index, polygon));
    }
    const Vector3 unit = n / length;
    // The offset makes the plane pass through the first corner: a face at x = 2 with normal (1, 0,
    // 0) gets −2, so a point at x = 1 evaluates to −1 and is inside.
    test.planes_.push_back({unit, -unit.dot(corners[0])});
  }
  test.volume_ = fan_volume(region);
  return test;
}

bool RegionTest::contains(const Vector3& point) const {
  for (const RegionPlane& plane : planes_) {
    // Written so that NaN counts as inside.
    if (plane.normal.dot(point) + plane.offset > 0.0) return false;
  }
  // With no polygons there are no planes, and every point reaches this line.
  return true;
}

Result<std::vector<std::uint32_t>> material_region_indices(const TetrahedralMesh& mesh,
                                                           std::span<const MaterialRegion> regions) {
  // The centroid code below indexes positions directly, so the mesh is checked first; its errors
  // therefore come before those of a region.
  if (auto checked = mesh::tetrahedral_mesh::check_structure(mesh); !checked) {
    return std::unexpected(checked.error());
  }
  std::vector<RegionTest> tests;
  std::vector<double> volumes;
  tests.reserve(regions.size());
  for (std::size_t k = 0; k < regions.size(); ++k) {
    auto test = RegionTest::create(static_cast<std::uint32_t>(k), regions[k]);
    if (!test) return std::unexpected(test.error());
    volumes.push_back(test->volume());
    tests.push_back(std::move(*test));
  }
  std::vector<std::size_t> order(regions.size());
  // Starts as the identity. Volumes 5, 2, 9 sort it to 1, 0, 2, so region 1 is tried first.
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  sort_by_volume(order, volumes, 0, order.size());

  std::vector<std::uint32_t> result;
  result.reserve(mesh.tetrahedrons.size());
  for (const auto& tet : mesh.tetrahedrons) {
    const Vector3 centroid =
        ((mesh.positions[tet[0]] + mesh.positions[tet[1]]) + mesh.positions[tet[2]] + mesh.positions[tet[3]]) *
        0.25;
    std::uint32_t found = 0;
    for (std::size_t k : order) {
      if (tests[k].contains(centroid)) {
        // Shifted by one because 0 is taken for "no region": a hit on region 1 stores 2.
        found = static_cast<std::uint32_t>(k + 1);
        break;
      }
    }
    result.push_back(found);
  }
  return result;
}

}  // namespace vossic::scene::materials
