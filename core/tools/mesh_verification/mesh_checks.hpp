#pragma once

#include <cstdint>
#include <optional>

namespace vossic::tools::mesh_verification {

// Which face-edge crossings the self-intersection check reports.
enum class SelfIntersectionMode : std::uint32_t {
  Off = 0,            // no islands, no crossing test, no orientation check
  WithinIslands = 1,  // crossings inside one island are reported; crossings
                      // between islands only tell the orientation check
                      // which islands it must not test for containment
  All = 2,            // every crossing is reported
};

// What a surface verification looks for. No range is checked: a negative
// tolerance or angle simply never (or always) triggers its check.
struct MeshChecks {
  // Tolerance of the affine-UV check, relative to the face radius; its
  // presence alone also turns the UV pass on.
  std::optional<double> uv_tolerance;
  // Degrees: outer-loop corners below this angle are reported.
  double minimum_angle = 2.0;
  // Relative to the surface radius: corners of one face closer than this.
  double degeneracy_tolerance = 0.001;
  // Relative to the face radius: faces farther from flat than this; also
  // keeps bent faces out of the affine-UV check.
  double planarity_tolerance = 0.05;
  // Coincident-UV check; turns the UV pass on.
  bool uv_checks = false;
  // Reflex corners of outer loops are reported.
  bool report_concave_faces = false;
  // The surface should be closed: open edges are reported and the
  // orientation check may run.
  bool closed = false;
  SelfIntersectionMode self_intersection = SelfIntersectionMode::WithinIslands;
};

}  // namespace vossic::tools::mesh_verification
