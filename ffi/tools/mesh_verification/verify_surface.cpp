// Surface verification and its issue list.

#include <utility>
#include <vector>

#include "core/tools/mesh_verification/verify_surface.hpp"
#include "ffi/boundary/handle.hpp"
#include "ffi/boundary/lent_array.hpp"
#include "ffi/mesh/face_holes.hpp"
#include "ffi/mesh/read_view.hpp"
#include "ffi/mesh/surface_mesh.hpp"
#include "ffi/tools/mesh_verification/mesh_checks.hpp"
#include "ffi/tools/mesh_verification/mesh_issue.hpp"
#include "vossic.h"

using namespace vossic;
using namespace vossic::ffi;

// Owns the issues and the flat records made from them; the records' lists
// point into the issues, which never change after the list is made.
struct VossicMeshIssueList {
  // The records are built from the member `issues`, since `found` has been moved from and the
  // record pointers must lead into storage this list owns. Copying a list would break that: the
  // copy's records would still point into the first list's issues.
  explicit VossicMeshIssueList(vossic::tools::mesh_verification::MeshIssues found) : issues(std::move(found)) {
    records.reserve(issues.size());
    for (const auto& issue : issues) records.push_back(ffi::mesh_verification::to_record(issue));
  }

  vossic::tools::mesh_verification::MeshIssues issues;
  std::vector<VossicMeshIssue> records;
};

// The inputs are checked in the order mesh, holes, checks, handle, and the first failure is the
// one returned.
extern "C" VOSSIC_API VossicStatus vossic_verify_surface(const VossicSurfaceMeshView* mesh,
                                                         const VossicFaceHole* holes, std::size_t face_hole_count,
                                                         const VossicMeshChecks* checks,
                                                         VossicMeshIssueList** issues) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    auto surface = ffi::mesh::read_view(mesh, "mesh", ffi::mesh::read_surface);
    if (!surface) return surface.error();
    auto hole_triples = ffi::mesh::read_face_holes(holes, face_hole_count);
    if (!hole_triples) return hole_triples.error();
    if (auto failure = boundary::check_pointer(checks, "checks")) return *failure;
    // Reads through `checks`, so the pointer check has to come first.
    auto core_checks = ffi::mesh_verification::to_core(*checks);
    if (!core_checks) return core_checks.error();
    if (auto failure = boundary::check_handle(issues, "issues")) return *failure;
    auto found = vossic::tools::mesh_verification::verify_surface(*surface, *hole_triples, *core_checks);
    // An error means that verification itself failed. Issues found in the mesh are a normal
    // result: the call succeeds and the host learns of them from the list's count.
    if (!found) return failure::from(found.error());
    *issues = boundary::into_handle<VossicMeshIssueList>(std::move(*found));
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_mesh_issue_list_issues(const VossicMeshIssueList* issues,
                                                                 const VossicMeshIssue** data,
                                                                 std::size_t* count) noexcept {
  // The `const auto&` return type matters: without it the lambda would return a copy of the
  // vector, and the host would get a pointer into a temporary.
  return boundary::write_array(issues, "issues", data, count,
                               [](const VossicMeshIssueList& list) -> const auto& { return list.records; });
}

// Frees the records together with the issues they point into, so arrays obtained from the list,
// and the lists inside its records, end here. Deleting null does nothing.
extern "C" VOSSIC_API void vossic_mesh_issue_list_destroy(VossicMeshIssueList* issues) noexcept {
  boundary::run_release([&] { delete issues; });
}
