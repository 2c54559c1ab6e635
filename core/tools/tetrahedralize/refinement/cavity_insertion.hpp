#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "core/tools/tetrahedralize/refinement/element_links.hpp"

namespace vossic::tools::tetrahedralize::refinement {

// Inserts a new inner point into a working mesh by the cavity of the
// elements whose circumspheres hold it: the cavity grows from a seed element
// across faces that are no surface faces, into elements of the seed's
// domain, and is filled by the cones from the point over its boundary faces.
// The mesh need not be Delaunay, so a cavity is used only when the point
// sees every boundary face from inside (then the cones tile the cavity
// exactly), every cone is well away from flat and legal, and the point
// lies in no surface face's diametral sphere. The surface faces stay as they
// are: they bound the cavity, never lie inside it.
class CavityInsertion {
 public:
  explicit CavityInsertion(Mesh& mesh);

  // Finds the cavity of `point` around the seed; false (nothing changed)
  // when it cannot be filled soundly.
  bool find(ElementIndex seed, const Vector3& point);
  // The cavity's elements and the new elements' corners (the point first),
  // as the last successful find left them.
  std::span<const ElementIndex> cavity() const { return cavity_; }
  std::span<const std::array<PointIndex, 4>> cones() const { return cones_; }
  // Replaces the cavity by the cones; the new elements are appended to the
  // mesh's list (the cavity's are marked deleted) and their first index is
  // returned.
  ElementIndex fill(const Vector3& point);

 private:
  struct Sphere {
    Vector3 centre;
    double radius_squared = -1.0;  // below 0: none (a flat element)
  };
  // The element's circumsphere, worked out at its first use.
  const Sphere& sphere(ElementIndex element);
  bool is_surface_face(const std::array<PointIndex, 3>& corners) const;
  // What the present find has learnt of an element's face (bits below),
  // cleared at the element's first note of each find.
  static constexpr std::uint8_t kInnerFaceChecked = 1;  // between cavity elements, not a surface face
  static constexpr std::uint8_t kFlatCone = 2;          // the point sees it edge on or from behind
  static constexpr std::uint8_t kSoundCone = 4;         // its cone is sound and it is not encroached
  std::uint8_t& note(ElementIndex element, int face);
  // Whether a walk from the seed towards the point can reach an element
  // holding it inside a cavity that keeps the seed; false when the cavity
  // of such a point cannot be filled (see find).
  bool reachable(ElementIndex seed, const Vector3& point);
  bool encroaches(const std::array<PointIndex, 3>& corners, const Vector3& point) const;
  // Pairs the cones' faces at the point through the cavity boundary's
  // edges; false when an edge is not held by exactly two boundary faces.
  bool pair_cone_faces();

  Mesh& mesh_;
  ElementLinks links_;
  std::vector<Sphere> spheres_;
  std::vector<std::uint8_t> in_cavity_;
  std::vector<std::uint8_t> face_notes_;      // four per element
  std::vector<std::uint32_t> note_stamps_;    // per element: the find that last noted it
  std::uint32_t stamp_ = 0;
  std::uint32_t domain_ = 0;
  std::vector<ElementIndex> cavity_;
  std::vector<ElementIndex> leaving_;
  // Per boundary face: the cavity element and its face.
  std::vector<std::pair<ElementIndex, int>> faces_;
  std::vector<std::array<PointIndex, 4>> cones_;
  // Per cone face at the point (cone k, face 1 to 3): the cone across it.
  std::vector<std::array<std::uint32_t, 4>> cone_links_;
};

}  // namespace vossic::tools::tetrahedralize::refinement
