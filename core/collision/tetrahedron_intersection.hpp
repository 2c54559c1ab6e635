#pragma once

#include <array>
#include <optional>

#include "core/geometry/clip_polygon.hpp"
#include "core/geometry/tetrahedron.hpp"
#include "core/math/vector3.hpp"

namespace vossic::collision::tetrahedron_intersection {

// The four faces of one tetrahedron, in face order, each clipped to the inside
// of the other tetrahedron's four face planes. Together with the other
// tetrahedron's clipped faces they bound the overlap polyhedron.
using ClippedFaces = std::array<ClipPolygon, 4>;

// Tetrahedron A's faces clipped by B's face planes: a face-plane side
// n·p − c ≥ −tolerance is kept, with n = (pj − pi) × (pk − pi) unnormalised,
// so the tolerance is in units of length³. None as soon as one plane of B
// empties all four faces (the tetrahedra are apart).
std::optional<ClippedFaces> clipped_faces(const Tetrahedron& a, const Tetrahedron& b, double tolerance);

// Fan sums over the boundary polygons of an overlap.
struct FanSums {
  // Six times the signed volume; negative for validly oriented tetrahedra
  // (their face fans point out of the overlap).
  double six_fold_volume = 0.0;
  // Σ u·(v0 + vk + vk+1 + O) over the fan tetrahedra: 4·six_fold_volume times
  // the centroid.
  Vector3 first_moment;
  // Sum of the (twice-area) fan normals of the second tetrahedron's polygons;
  // it points out of the second tetrahedron.
  Vector3 area;

  // Over P0 … P3 (first tetrahedron's clipped faces) then Q0 … Q3 (second's),
  // fanned against the first vertex of the first non-empty polygon. None when
  // all eight polygons are empty.
  static std::optional<FanSums> over(const ClippedFaces& first, const ClippedFaces& second);
};

// Per tetrahedron, the faces (bit f for face f) through which a tetrahedron
// wholly inside it may leave: the faces on its body's surface. An empty mask
// (an element deep inside its body) lets it leave through any face.
using ExitFaces = std::array<unsigned, 2>;
inline constexpr ExitFaces kAnyExit{0u, 0u};

// The overlap of two tetrahedra, measured exactly as a polyhedron.
struct TetrahedronIntersection {
  double volume = 0.0;  // length³
  Vector3 centroid;     // position of the overlap's centroid
  // Unit normal pointing from the second tetrahedron into the first; zero
  // when the area vector cancels (coincident tetrahedra).
  Vector3 normal;
  // Extent of the overlap polygons' vertices along `normal` (length).
  double depth = 0.0;
  // min(0.02, half the smaller extent of the two tetrahedra along `normal`)
  // (length): the overlap that counts as resting contact.
  double allowance = 0.0;

  // None when the tetrahedra are apart or the overlap's signed volume is 0 or
  // NaN. A face both tetrahedra have in one plane, on the same side, bounds
  // the overlap once (a tetrahedron against itself gives its own volume and
  // a zero normal). A tetrahedron wholly inside the
  // other overlaps by its whole volume about its centroid; the normal is the
  // outward normal of the outer face nearest to that centroid among the
  // outer one's exit faces (`exits`, first then second; the inner one leaves
  // that way) and the depth is how far its farthest corner lies behind that
  // face, so a small piece driven into a large element is still pushed out.
  static std::optional<TetrahedronIntersection> between(const Tetrahedron& first, const Tetrahedron& second,
                                                        const ExitFaces& exits = kAnyExit);

 private:
  // `inner` wholly inside `outer`; `sign` is 1 when `inner` is the first
  // tetrahedron of the pair and -1 when it is the second.
  // None unless every corner of `inner` lies strictly inside `outer`.
  static std::optional<TetrahedronIntersection> containment(const Tetrahedron& inner, const Tetrahedron& outer,
                                                            unsigned outer_exits, double sign);

  static TetrahedronIntersection from_polygons(const Tetrahedron& first, const Tetrahedron& second,
                                               const ClippedFaces& first_faces, const ClippedFaces& second_faces,
                                               const FanSums& sums);
};

// An upper bound on the volume two tetrahedra share, from their face planes
// alone: when the other tetrahedron reaches at most h behind a face, the
// overlap lies in a layer of depth h, and a tetrahedron's slices parallel to
// a face are never larger than that face. The least of h·area over the
// eight faces; infinity when no face bounds it (flat tetrahedra, NaN).
double overlap_volume_bound(const Tetrahedron& first, const Tetrahedron& second);

// Whether two validly oriented tetrahedra overlap by more than 1e-10 in volume
// with a non-zero area vector. Inverted tetrahedra never overlap here.
bool tetrahedrons_overlap(const Tetrahedron& first, const Tetrahedron& second);

}  // namespace vossic::collision::tetrahedron_intersection
