/*
 * Cuts holes into a tetrahedral mesh and turns the edited mesh back into a compact one. Carving
 * moves tetrahedra from `elements` into a list that the caller owns; `pop_component` then takes
 * one face-connected part at a time out of that list, and its unmatched faces bound the hole.
 * Points are only ever appended, so indices held in any list stay valid until the final conversion
 * renumbers them. An edge split must reach the kept, new and carved lists together, or
 * neighbouring tetrahedra would stop matching.
 */
#include "core/tools/tetrahedralize/density_regions/cavity_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "core/tools/tetrahedralize/density_regions/convex_intersection.hpp"

namespace vossic::tools::tetrahedralize::density_regions::cavity_mesh {
namespace {

// Gives a face the same key whichever tetrahedron lists it. The ordering drops the orientation, so
// use the result for lookup only, not as a mesh face.
Triangle sorted(Triangle t) {
  std::sort(t.begin(), t.end());
  return t;
}

struct Box {
  // Starts inverted, so the first added point sets both ends. A box without points overlaps
  // nothing, since no coordinate is below -INFINITY.
  Vector3 lower{INFINITY, INFINITY, INFINITY};
  Vector3 upper{-INFINITY, -INFINITY, -INFINITY};

  void add(const Vector3& p) {
    for (int axis = 0; axis < 3; ++axis) {
      lower[axis] = std::min(lower[axis], p[axis]);
      upper[axis] = std::max(upper[axis], p[axis]);
    }
  }
  // Strict overlap on every axis: touching boxes do not overlap.
  bool overlaps(const Box& o) const {
    for (int axis = 0; axis < 3; ++axis) {
      if (!(lower[axis] < o.upper[axis] && o.lower[axis] < upper[axis])) return false;
    }
    return true;
  }
};

}  // namespace

// The corner order carries the orientation: f must be 0 to 3, and reordering the result would flip
// or lose the side the face looks to.
Triangle face_of(const Tetrahedron& t, int f) {
  const auto& corners = kCavityFaces[static_cast<std::size_t>(f)];
  return {t[static_cast<std::size_t>(corners[0])], t[static_cast<std::size_t>(corners[1])],
          t[static_cast<std::size_t>(corners[2])]};
}

CavityMesh CavityMesh::create(std::vector<Vector3> points, std::vector<Vector3> output_points,
                              std::vector<Tetrahedron> tetrahedra, std::span<const Triangle> surface,
                              std::optional<AnisotropicMap> map) {
  CavityMesh mesh;
  mesh.map = std::move(map);
  mesh.points = std::move(points);
  mesh.output_points = std::move(output_points);
  mesh.elements = std::move(tetrahedra);
  // Sorted here because the surface lookup in cavity_surface sorts its query in the same way.
  for (const Triangle& t : surface) mesh.surface_faces.insert(sorted(t));
  return mesh;
}

// Tests are made in input coordinates, so the regions must be given in those and not in meshing
// space. Only `elements` is searched; tetrahedra in `new_elements` stay where they are.
std::vector<Tetrahedron> CavityMesh::carve(std::span<const std::vector<Vector3>> regions) {
  std::vector<Tetrahedron> carved;
  for (const std::vector<Vector3>& region : regions) {
    Box region_box;
    for (const Vector3& p : region) region_box.add(p);
    std::vector<Tetrahedron> kept;
    kept.reserve(elements.size());
    for (const Tetrahedron& t : elements) {
      const std::array<Vector3, 4> corners = {output_points[t[0]], output_points[t[1]], output_points[t[2]],
                                              output_points[t[3]]};
      Box box;
      for (const Vector3& p : corners) box.add(p);
      // The cheap box test spares most distant pairs the iterative hull test. It also keeps a
      // tetrahedron whose box merely touches the region's box, which the hull test alone could
      // count as intersecting.
      if (box.overlaps(region_box) && convex_intersection::hulls_intersect(region, corners)) {
        carved.push_back(t);
      } else {
        kept.push_back(t);
      }
    }
    // The next region sees only what this one left, so a tetrahedron meeting two regions is
    // returned once, under the first.
    elements = std::move(kept);
  }
  return carved;
}

std::expected<std::uint32_t, TetrahedralizeError> CavityMesh::add_node(const Vector3& point) {
  // Indices are 32 bits wide, so the list may hold at most 2^32 points. The check comes before
  // both appends, which leaves the two lists equal in length on failure.
  if (output_points.size() >= (std::size_t{1} << 32)) return std::unexpected(TetrahedralizeError::EdgeLengthTooSmall);
  const auto index = static_cast<std::uint32_t>(output_points.size());
  points.push_back(point);
  output_points.push_back(map ? map->forward * point : point);
  return index;
}

void CavityMesh::split_tetrahedrons(std::uint32_t x, std::uint32_t y, std::uint32_t m,
                                    std::vector<Tetrahedron>& carved) {
  // In each list a tetrahedron {x, y, c, d} becomes {x, m, c, d} and gains the partner {m, y, c,
  // d}. Corners are replaced in place, so both halves keep the orientation.
  split_list(elements, x, y, m);
  split_list(new_elements, x, y, m);
  split_list(carved, x, y, m);
}

// Consumes the mesh: `elements` is moved out, hence the rvalue qualifier.
TetrahedralMesh CavityMesh::into_tetrahedral_mesh() && {
  TetrahedralMesh result;
  result.tetrahedrons = std::move(elements);
  result.tetrahedrons.insert(result.tetrahedrons.end(), new_elements.begin(), new_elements.end());
  constexpr std::uint32_t kUnused = 0xFFFFFFFFu;
  std::vector<std::uint32_t> numbers(output_points.size(), kUnused);
  for (const Tetrahedron& t : result.tetrahedrons) {
    // Any value other than kUnused marks a point as used; the real number follows in the next
    // pass.
    for (const std::uint32_t c : t) numbers[c] = 0;
  }
  std::uint32_t next = 0;
  // Walking in index order keeps the points' relative order. With points 0, 2 and 3 used out of
  // five, they become 0, 1 and 2, and points 1 and 4 are dropped.
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (numbers[k] == kUnused) continue;
    numbers[k] = next++;
    result.positions.push_back(output_points[k]);
  }
  for (Tetrahedron& t : result.tetrahedrons) {
    for (std::uint32_t& c : t) c = numbers[c];
  }
  return result;
}

std::vector<Triangle> Component::boundary_faces() const {
  std::vector<Triangle> faces;
  for (std::size_t e = 0; e < elements.size(); ++e) {
    for (int f = 0; f < 4; ++f) {
      if (!neighbours[e][static_cast<std::size_t>(f)]) faces.push_back(face_of(elements[e], f));
    }
  }
  return faces;
}

// Links tetrahedra through shared faces, then walks breadth-first from entry 0. Tetrahedra that
// share just an edge or a corner are not linked and can land in different components. An empty
// list gives an empty component.
Component pop_component(std::vector<Tetrahedron>& carved) {
  const std::size_t n = carved.size();
  std::vector<std::array<std::optional<std::uint32_t>, 4>> links(n);
  std::map<Triangle, std::pair<std::uint32_t, int>> first_owner;
  for (std::size_t e = 0; e < n; ++e) {
    for (int f = 0; f < 4; ++f) {
      // The first tetrahedron with a face records itself; the second finds that entry, and both
      // are linked to each other. A face seen once keeps an empty link and so becomes a boundary
      // face.
      const auto [entry, created] =
          first_owner.try_emplace(sorted(face_of(carved[e], f)), static_cast<std::uint32_t>(e), f);
      if (created) continue;
      const auto [other, g] = entry->second;
      links[e][static_cast<std::size_t>(f)] = other;
      links[other][static_cast<std::size_t>(g)] = static_cast<std::uint32_t>(e);
    }
  }
  Component component;
  if (n == 0) return component;
  std::vector<std::uint32_t> queue = {0};
  std::vector<std::uint32_t> position(n, 0xFFFFFFFFu);
  position[0] = 0;
  for (std::size_t k = 0; k < queue.size(); ++k) {
    for (const auto& next : links[queue[k]]) {
      if (!next || position[*next] != 0xFFFFFFFFu) continue;
      // A tetrahedron's place in the queue is its index in the component, and a set position also
      // marks it as visited, so it is queued once.
      position[*next] = static_cast<std::uint32_t>(queue.size());
      queue.push_back(*next);
    }
  }
  for (const std::uint32_t e : queue) {
    component.elements.push_back(carved[e]);
    auto& entry = component.neighbours.emplace_back();
    for (std::size_t f = 0; f < 4; ++f) {
      // Translates carved-list indices into component positions. Each linked neighbour has one,
      // because the walk has already reached it.
      if (links[e][f]) entry[f] = position[*links[e][f]];
    }
  }
  // The remainder keeps its order, so repeated calls yield components in a repeatable order.
  std::vector<Tetrahedron> rest;
  for (std::size_t e = 0; e < n; ++e) {
    if (position[e] == 0xFFFFFFFFu) rest.push_back(carved[e]);
  }
  carved = std::move(rest);
  return component;
}

double carved_volume(std::span<const Tetrahedron> carved, std::span<const Vector3> points) {
  double volume = 0.0;
  for (const Tetrahedron& t : carved) {
    const Vector3& p0 = points[t[0]];
    // A sixth of the absolute triple product, so corner order does not matter: the corner at the
    // origin with three unit axes gives 1/6.
    volume += std::abs((points[t[1]] - p0).dot((points[t[2]] - p0).cross(points[t[3]] - p0))) / 6.0;
  }
  return volume;
}

}  // namespace vossic::tools::tetrahedralize::density_regions::cavity_mesh
