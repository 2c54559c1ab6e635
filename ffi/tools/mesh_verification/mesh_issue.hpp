#pragma once

#include <vector>

#include "core/tools/mesh_verification/mesh_issue.hpp"
#include "vossic.h"

namespace vossic::ffi::mesh_verification {

// The flat C record of one issue: the kind's fields filled, every other
// field 0 or null. List fields point into `issue`, which must outlive the
// record.
VossicMeshIssue to_record(const vossic::tools::mesh_verification::MeshIssue& issue);

}  // namespace vossic::ffi::mesh_verification
