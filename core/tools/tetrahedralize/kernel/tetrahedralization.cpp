/*
 * Maps each error code handled here to a short fixed text; the views refer to string literals, so
 * they stay valid for the whole run and callers need not copy them.
 */
#include "core/tools/tetrahedralize/kernel/tetrahedralization.hpp"

namespace vossic::tools::tetrahedralize::cage_meshing {

std::string_view message(TetrahedralizeError error) {
  switch (error) {
    case TetrahedralizeError::BadScales: return "bad scales";
    case TetrahedralizeError::Cancelled: return "cancelled";
    case TetrahedralizeError::MeshingFailed: return "meshing failed";
    case TetrahedralizeError::NoTetrahedrons: return "no tetrahedrons";
    case TetrahedralizeError::InvalidCage: return "cage not closed, outward and free of self-intersections";
    case TetrahedralizeError::EdgeLengthTooSmall: return "maximum edge length too small for the volume";
  }
  // Reached only by a value no case names, such as an integer cast to the enum; it reads the same
  // as MeshingFailed.
  return "meshing failed";
}

}  // namespace vossic::tools::tetrahedralize::cage_meshing
