#include "core/collision/tetrahedron_intersection.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "core/mesh/tetrahedron_faces.hpp"

namespace vossic::collision::tetrahedron_intersection {

namespace {

// 1/6 as the nearest double, written out so the volume's bits are fixed.
constexpr double kOneSixth = 0.16666666666666666;

// The clip band is relative to the size of the tetrahedra, so faces that
// coincide up to rounding survive whole instead of being cut into slivers.
constexpr double kRelativeTolerance = 1e-12;

// The overlap-test threshold on the volume.
constexpr double kMinimumOverlapVolume = 1e-10;

double longest_edge_squared(const Tetrahedron& t) {
  constexpr int edges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  double longest = 0.0;
  for (const auto& e : edges) {
    const double l = (t[e[1]] - t[e[0]]).length_squared();
    if (l > longest) longest = l;
  }
  return longest;
}

// Largest minus smallest projection of the points on `direction` relative to
// `origin`; NaN projections are skipped.
struct ProjectionRange {
  double lowest = std::numeric_limits<double>::max();
  double highest = -std::numeric_limits<double>::max();

  void add(const Vector3& p, const Vector3& origin, const Vector3& direction) {
    const double d = (p - origin).dot(direction);
    if (d < lowest) lowest = d;
    if (d > highest) highest = d;
  }
  double extent() const { return highest - lowest; }
};

double extent_along(const Tetrahedron& t, const Vector3& origin, const Vector3& direction) {
  ProjectionRange range;
  for (const Vector3& corner : t.corners) range.add(corner, origin, direction);
  return range.extent();
}

// The inward face-plane normal the clip uses, unnormalised.
Vector3 face_normal(const Tetrahedron& t, std::size_t f) {
  const auto& c = mesh::kFaceCorners[f];
  return (t[c[1]] - t[c[0]]).cross(t[c[2]] - t[c[0]]);
}

// A face of the first tetrahedron lying in a face plane of the second, with
// both tetrahedra on the same side of it, survives in both clipped lists as
// the same polygon: each is the plane cut by the other six face planes. The
// overlap's boundary holds it once, so the first tetrahedron's copy goes and
// the second's stays among the polygons that give the area vector. Faces that
// meet from opposite sides stay twice: their fans cancel in the volume and
// give the touching normal.
void drop_shared_boundary(ClippedFaces& first_faces, const ClippedFaces& second_faces, const Tetrahedron& first,
                          const Tetrahedron& second, double tolerance) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (first_faces[i].is_empty()) continue;
    const Vector3 n = face_normal(first, i);
    const auto& corners = mesh::kFaceCorners[i];
    for (std::size_t j = 0; j < 4; ++j) {
      if (second_faces[j].is_empty()) continue;
      const Vector3 m = face_normal(second, j);
      if (!(n.dot(m) > 0.0)) continue;
      const double offset = m.dot(second[mesh::kFaceCorners[j][0]]);
      bool in_plane = true;
      for (const std::size_t c : corners) in_plane = in_plane && std::fabs(m.dot(first[c]) - offset) <= tolerance;
      if (in_plane) {
        first_faces[i].count = 0;
        break;
      }
    }
  }
}

std::optional<FanSums> sums_between(const Tetrahedron& first, const Tetrahedron& second, double tolerance) {
  std::optional<ClippedFaces> p = clipped_faces(first, second, tolerance);
  if (!p) return std::nullopt;
  const std::optional<ClippedFaces> q = clipped_faces(second, first, tolerance);
  if (!q) return std::nullopt;
  drop_shared_boundary(*p, *q, first, second, tolerance);
  return FanSums::over(*p, *q);
}

}  // namespace

std::optional<ClippedFaces> clipped_faces(const Tetrahedron& a, const Tetrahedron& b, double tolerance) {
  // One named result clipped in place and returned as it is: the faces are
  // neither rebuilt per plane nor copied out.
  std::optional<ClippedFaces> result{std::in_place};
  ClippedFaces& faces = *result;
  for (std::size_t f = 0; f < 4; ++f) {
    const auto& c = mesh::kFaceCorners[f];
    faces[f].vertices[0] = a[c[0]];
    faces[f].vertices[1] = a[c[1]];
    faces[f].vertices[2] = a[c[2]];
    faces[f].count = 3;
  }
  for (std::size_t f = 0; f < 4; ++f) {
    const Vector3 normal = face_normal(b, f);
    const ClipPlane plane{normal, normal.dot(b[mesh::kFaceCorners[f][0]])};
    bool all_empty = true;
    for (ClipPolygon& face : faces) {
      face.clip_in_place(plane, tolerance);
      all_empty = all_empty && face.is_empty();
    }
    if (all_empty) {
      result.reset();
      return result;
    }
  }
  return result;
}

std::optional<FanSums> FanSums::over(const ClippedFaces& first, const ClippedFaces& second) {
  const ClippedFaces* const lists[2] = {&first, &second};
  const Vector3* origin = nullptr;
  for (const ClippedFaces* list : lists) {
    for (const ClipPolygon& polygon : *list) {
      if (origin == nullptr && !polygon.is_empty()) origin = &polygon.points()[0];
    }
  }
  if (origin == nullptr) return std::nullopt;
  const Vector3 o = *origin;

  FanSums sums;
  for (int list = 0; list < 2; ++list) {
    for (const ClipPolygon& polygon : *lists[list]) {
      const auto v = polygon.points();
      for (std::size_t k = 1; k + 1 < v.size(); ++k) {
        const Vector3 w = (v[k + 1] - v[0]).cross(v[k] - v[0]);
        const double u = w.dot(o - v[0]);
        sums.six_fold_volume += u;
        sums.first_moment += (((v[0] + v[k]) + v[k + 1]) + o) * u;
        if (list == 1) sums.area += w;
      }
    }
  }
  return sums;
}

namespace {

// Whether every corner of `inner` lies strictly inside `outer` (false for a
// flat `outer`): the condition for one tetrahedron to contain the other.
bool corners_strictly_inside(const Tetrahedron& inner, const Tetrahedron& outer) {
  for (std::size_t f = 0; f < 4; ++f) {
    const auto& c = mesh::kFaceCorners[f];
    const Vector3 n = face_normal(outer, f);
    const double length = n.length();
    if (!(length > 0.0)) return false;
    const Vector3 unit_inward = n * (1.0 / length);
    for (const Vector3& corner : inner.corners)
      if (!((corner - outer[c[0]]).dot(unit_inward) > 0.0)) return false;
  }
  return true;
}

}  // namespace

std::optional<TetrahedronIntersection> TetrahedronIntersection::between(const Tetrahedron& first,
                                                                        const Tetrahedron& second,
                                                                        const ExitFaces& exits) {
  const double longest = std::fmax(longest_edge_squared(first), longest_edge_squared(second));
  const double tolerance = kRelativeTolerance * std::sqrt(longest);
  std::optional<ClippedFaces> p = clipped_faces(first, second, tolerance);
  // One surface inside the other and none of the other's reaching into it:
  // one tetrahedron lies wholly inside the other. Most pairs touch nowhere;
  // the corner test spares them the second clip.
  if (!p) {
    if (!corners_strictly_inside(second, first)) return std::nullopt;
    if (!clipped_faces(second, first, tolerance)) return std::nullopt;
    return containment(second, first, exits[0], -1.0);
  }
  const std::optional<ClippedFaces> q = clipped_faces(second, first, tolerance);
  if (!q) return containment(first, second, exits[1], 1.0);
  drop_shared_boundary(*p, *q, first, second, tolerance);
  const std::optional<FanSums> sums = FanSums::over(*p, *q);
  if (!sums || sums->six_fold_volume == 0.0 || std::isnan(sums->six_fold_volume)) return std::nullopt;
  return from_polygons(first, second, *p, *q, *sums);
}

std::optional<TetrahedronIntersection> TetrahedronIntersection::containment(const Tetrahedron& inner,
                                                                            const Tetrahedron& outer,
                                                                            unsigned outer_exits, double sign) {
  TetrahedronIntersection result;
  const Vector3 centroid = (((inner[0] + inner[1]) + inner[2]) + inner[3]) * 0.25;
  // The way out is through the outer exit face nearest to the inner
  // centroid; the overlap has no boundary of the outer one to take a normal
  // from, and leaving through an inner face would only lead into the next
  // element of the same body.
  const unsigned allowed = (outer_exits & 0xFu) != 0 ? outer_exits : 0xFu;
  std::size_t exit = 0;
  double nearest = std::numeric_limits<double>::infinity();
  Vector3 inward;
  for (std::size_t f = 0; f < 4; ++f) {
    const auto& c = mesh::kFaceCorners[f];
    const Vector3 n = face_normal(outer, f);
    const double length = n.length();
    if (!(length > 0.0)) return std::nullopt;  // a flat outer tetrahedron contains nothing
    const Vector3 unit_inward = n * (1.0 / length);
    // Every corner strictly inside: faces that merely touch within the clip
    // band (a shared face, say) are not a containment.
    for (const Vector3& corner : inner.corners)
      if (!((corner - outer[c[0]]).dot(unit_inward) > 0.0)) return std::nullopt;
    const double distance = (centroid - outer[c[0]]).dot(unit_inward);
    if ((allowed >> f & 1u) != 0 && distance < nearest) {
      nearest = distance;
      exit = f;
      inward = unit_inward;
    }
  }
  result.volume = std::fabs(inner.volume());
  result.centroid = centroid;
  // From the second tetrahedron into the first: the inner one leaves along
  // the outward normal of the exit face, the outer one the other way.
  result.normal = inward * -sign;
  const double first_extent = extent_along(inner, centroid, result.normal);
  const double second_extent = extent_along(outer, centroid, result.normal);
  result.allowance = std::fmin(0.02, 0.5 * std::fmin(first_extent, second_extent));
  // As deep as the inner corner farthest behind the exit face.
  const Vector3& on_exit = outer[mesh::kFaceCorners[exit][0]];
  double deepest = 0.0;
  for (const Vector3& corner : inner.corners) deepest = std::fmax(deepest, (corner - on_exit).dot(inward));
  result.depth = deepest;
  return result;
}

TetrahedronIntersection TetrahedronIntersection::from_polygons(const Tetrahedron& first, const Tetrahedron& second,
                                                               const ClippedFaces& first_faces,
                                                               const ClippedFaces& second_faces,
                                                               const FanSums& sums) {
  TetrahedronIntersection result;
  const double v = sums.six_fold_volume;
  result.centroid = sums.first_moment * (1.0 / (4.0 * v));
  result.volume = std::fabs(v * kOneSixth);
  const double area_squared = sums.area.length_squared();
  result.normal = area_squared > 0.0 ? sums.area / std::sqrt(area_squared) : sums.area;

  const double first_extent = extent_along(first, result.centroid, result.normal);
  const double second_extent = extent_along(second, result.centroid, result.normal);
  result.allowance = std::fmin(0.02, 0.5 * std::fmin(first_extent, second_extent));

  ProjectionRange range;
  for (const ClippedFaces* faces : {&first_faces, &second_faces}) {
    for (const ClipPolygon& polygon : *faces) {
      for (const Vector3& vertex : polygon.points()) range.add(vertex, result.centroid, result.normal);
    }
  }
  result.depth = range.extent();
  return result;
}

double overlap_volume_bound(const Tetrahedron& first, const Tetrahedron& second) {
  double bound = std::numeric_limits<double>::infinity();
  for (const auto& [own, other] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
    for (std::size_t f = 0; f < 4; ++f) {
      const auto& c = mesh::kFaceCorners[f];
      const Vector3& on_face = (*own)[c[0]];
      Vector3 inward = ((*own)[c[1]] - on_face).cross((*own)[c[2]] - on_face);
      // Face f lies opposite corner f, which tells the way in whichever way
      // round the tetrahedron is.
      const double side = inward.dot((*own)[f] - on_face);
      if (side < 0.0) {
        inward = inward * -1.0;
      } else if (!(side > 0.0)) {
        continue;
      }
      // |inward| is twice the face's area, so the deepest reach along it,
      // halved, is depth times area. A NaN reach leaves the face unused.
      double reach = 0.0;
      for (const Vector3& corner : other->corners) {
        const double d = inward.dot(corner - on_face);
        if (!(d <= reach)) reach = d;
      }
      const double volume = 0.5 * reach;
      if (volume < bound) bound = volume;
    }
  }
  return bound;
}

bool tetrahedrons_overlap(const Tetrahedron& first, const Tetrahedron& second) {
  // The yes/no form sizes the band by the first tetrahedron alone.
  const double tolerance = kRelativeTolerance * std::sqrt(longest_edge_squared(first));
  const std::optional<FanSums> sums = sums_between(first, second, tolerance);
  if (!sums) return false;
  const Vector3& a = sums->area;
  const bool area_vanishes = a.x == 0.0 && a.y == 0.0 && a.z == 0.0;  // NaN counts as not zero
  return sums->six_fold_volume * -kOneSixth > kMinimumOverlapVolume && !area_vanishes;
}

}  // namespace vossic::collision::tetrahedron_intersection
