/*
 * Turns an error's kind into its fixed English message, adding the stored polygon number only for
 * an index out of range.
 */
#include "core/tools/autocage/autocage_error.hpp"

namespace vossic::tools::autocage {

std::string to_string(const AutocageError& error) {
  switch (error.kind()) {
    case AutocageErrorKind::NothingToEnclose: return "mesh has no polygon to enclose";
    case AutocageErrorKind::IndexOutOfRange:
      return "polygon " + std::to_string(error.polygon()) + " index out of range";
    case AutocageErrorKind::NonFiniteValue: return "non-finite value";
    case AutocageErrorKind::Cancelled: return "autocage cancelled";
    case AutocageErrorKind::EnclosingFailed: return "autocage failed to enclose the mesh";
    case AutocageErrorKind::TargetFaceCountTooLarge: return "target face count too large for the mesh";
  }
  // Reached only when the kind holds a value outside the enumeration, since every named kind
  // returns from the switch.
  return "unknown autocage error";
}

}  // namespace vossic::tools::autocage
