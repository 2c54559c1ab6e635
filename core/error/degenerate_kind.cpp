/*
 * Names a degenerate kind in two spellings, plain lowercase words and the enumerator's own, as
 * views of string literals, which stay valid for the whole run.
 */
#include "core/error/degenerate_kind.hpp"

namespace vossic::error {

std::string_view display(DegenerateKind kind) {
  switch (kind) {
    case DegenerateKind::TooSmall: return "too small";
    case DegenerateKind::Flat: return "flat";
    case DegenerateKind::Inverted: return "inverted";
  }
  // Reached when the value matches no case, such as a number cast to the enum.
  return "unknown";
}

std::string_view debug_name(DegenerateKind kind) {
  switch (kind) {
    case DegenerateKind::TooSmall: return "TooSmall";
    case DegenerateKind::Flat: return "Flat";
    case DegenerateKind::Inverted: return "Inverted";
  }
  return "Unknown";
}

}  // namespace vossic::error
