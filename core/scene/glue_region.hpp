#pragma once

#include <vector>

#include "core/index/index.hpp"
#include "core/math/vector3.hpp"

// The convex region shared by glue regions and the host's inside test. The
// glue pairing itself (which tetrahedra of two objects get glued) lives in
// core/scene/glue_pairing; these are the plain records it and the scene share.
namespace vossic::scene::glue_pairing {

// A half space: the points p with normal·p + offset ≤ 0.
struct Plane {
  Vector3 normal;       // not normalised; any length
  double offset = 0.0;  // length units (internal units once stored in a scene)
};

// The intersection of the inner sides of its planes; all of space when it has none.
struct ConvexRegion {
  std::vector<Plane> planes;

  // True when the point is on the inner side of every plane, each evaluated
  // as (n.x·p.x + n.y·p.y) + n.z·p.z + d ≤ 0; a NaN value fails its plane.
  bool contains(const Vector3& point) const;
};

// Objects to glue wherever they touch inside a region, once each object is
// new at a step.
struct GlueRegion {
  ConvexRegion region;               // plane offsets already in internal units
  std::vector<ObjectIndex> members;  // in the order given, duplicates kept
  double first_strength = 0.0;       // first strength of the glue terms; 0 means the default
  double second_strength = 0.0;      // second strength of the glue terms; 0 means the default
};

}  // namespace vossic::scene::glue_pairing
