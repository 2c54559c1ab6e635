#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/profile/profile.hpp"
#include "core/tools/tetrahedralize/front/advancing_front.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/inner_point.hpp"
#include "core/tools/tetrahedralize/kernel/local_mesh_size/local_mesh_size.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"
#include "core/tools/tetrahedralize/rules/rule_application.hpp"
#include "core/tools/tetrahedralize/rules/rule_parser.hpp"

namespace vossic::tools::tetrahedralize::advancing_front_mesher {

// A base face with the front around it, numbered locally from 1; local face
// 1 is the base face, faces 1 to `near_count` are near.
struct BaseFace {
  std::vector<Vector3> points;
  std::vector<std::uint32_t> front_points;
  std::vector<std::array<std::uint32_t, 3>> faces;
  std::vector<std::uint32_t> face_numbers;
  std::size_t near_count = 0;
  // The wanted size at each point when the class has sizes checked (read
  // afresh from the mesh when empty).
  std::vector<double> point_sizes;
  std::uint32_t face_class = 1;
  Vector3 centroid;
  // The wanted edge length at the centroid.
  double local_size = 0.0;
  // The radius of the near region: new tetrahedra stay within it.
  double reach = 0.0;
};

// The front of one domain with its own copy of the rule set (applying rules
// writes scratch fields inside them).
struct AdvancingFrontMesher {
  AdvancingFront front;
  rules::RuleSet rule_set;
  // The triangles of the last hole with no inner point, and those of the
  // hole being filled (kept for their room).
  std::vector<inner_point::Triangle> failed_hole;
  std::vector<inner_point::Triangle> hole_triangles;
  // The rule choice's lists per local point, kept for their room.
  std::vector<rules::PointPermission> permissions;
  std::vector<rules::PointPermission> rotated_permissions;
  std::vector<Vector3> reference_points;

  AdvancingFrontMesher();

  // Appends every point inside the closed box as an inner mesh point with a
  // front point of its own.
  void add_points_inside(Mesh& mesh, std::span<const Vector3> points, const Vector3& lower, const Vector3& upper);
  // Closes the connected patch of front around the base face with one new
  // inner point when the patch is small and has a kernel.
  bool fill_star_shaped_hole(Mesh& mesh, std::uint32_t base_face, std::uint32_t face_class);
  // The first rule application, over the three ways to lay a rule on the
  // base face, that fits; its new points in world positions.
  std::optional<rules::RuleApplication> choose_rule(const BaseFace& base, const Mesh& mesh, std::uint32_t face_class);
  // Writes the application's points and tetrahedra into the mesh and
  // replaces its deleted faces in the front by its new ones.
  void apply(Mesh& mesh, const BaseFace& base, const rules::RuleApplication& application);
};

// At classes up to this a rule must respect the local size.
inline constexpr std::uint32_t kSizeCheckedLevels = 3;

// The wanted size at a point: the local mesh size, at most 1e10, or 1e10
// without one.
double capped_mesh_size(const Mesh& mesh, const Vector3& point);

// Per local point, into `permissions`: allowed, or (at levels up to 3)
// refused where the wanted size is at most 0.08 times the base face's.
void point_permissions(const BaseFace& base, const Mesh& mesh, std::uint32_t face_class,
                       std::vector<rules::PointPermission>& permissions);

// Whether the application's tetrahedra are not too small for the local size
// (levels up to 3) and keep every corner within reach of the base face.
bool fits_base_face(const rules::RuleApplication& application, const BaseFace& base, const Mesh& mesh,
                    std::uint32_t face_class);

// Marks every grading box near a front face as cut, among the boxes numbered
// from `first` on.
void cut_along_front(LocalMeshSize& size, const AdvancingFront& front, std::uint32_t first = 0);

// Fills the domain's open region from its open elements by advancing a
// front until the front closes, encloses a negative volume or a base face
// reaches the pass's class limit (a lower one while the front is held
// between thin walls). Code 0 when the flag is found set, code 7
// when an open element has a corner outside the box. A caller that has just
// found the domain's open elements, with no change to the mesh since, says so
// and spares the pass finding them again. The thin-wall strategy sets the
// lower limit of a held front and the class above which base faces are
// raised without an attempt. With a sink the pass
// counts the base faces it tried and closed and the faces gathered around
// them: the work of a pass grows with the gathered front.
std::expected<void, VolumeMeshingError> advancing_front_pass(Mesh& mesh, std::uint32_t domain, const Vector3& lower,
                                                             const Vector3& upper, std::uint32_t pass,
                                                             const CancelFlag& cancel,
                                                             bool open_elements_found = false,
                                                             profile::Profile* sink = nullptr);

}  // namespace vossic::tools::tetrahedralize::advancing_front_mesher

namespace vossic::tools::tetrahedralize {
using advancing_front_mesher::AdvancingFrontMesher;
using advancing_front_mesher::BaseFace;
}  // namespace vossic::tools::tetrahedralize
