/*
 * Turns an error value into text in two forms: a sentence for display and the variant name for
 * debugging. Both functions switch on the error's kind and return fixed text, except for the two
 * degenerate kinds, whose payload numbers are put into the string. The payload is read only under
 * the matching kind, because the tetrahedron and region indices share one stored field.
 */
#include "core/error/error.hpp"

namespace vossic::error {

std::string to_string(const Error& error) {
  // Has no default label, so a compiler that warns about unhandled enumerators can point here when
  // a kind is added.
  switch (error.kind()) {
    case ErrorKind::IndexOutOfRange: return "index out of range";
    case ErrorKind::UnknownMaterial: return "unknown material";
    case ErrorKind::UnknownObject: return "unknown object";
    case ErrorKind::LengthMismatch: return "list length does not match the tetrahedron count";
    case ErrorKind::NonFiniteValue: return "non-finite value";
    case ErrorKind::EmptyMesh: return "mesh has no tetrahedrons";
    case ErrorKind::NonManifoldFace: return "three or more tetrahedrons share a face";
    case ErrorKind::DegenerateTetrahedron:
      return "tetrahedron " + std::to_string(error.tetrahedron()) + " is " +
             std::string(display(error.degenerate_kind()));
    case ErrorKind::ScaleOutOfRange: return "scale outside [0.001, 1000]";
    case ErrorKind::DegenerateRegion:
      // The text names the polygon first although the region is stored first.
      return "polygon " + std::to_string(error.polygon()) + " of material region " +
             std::to_string(error.region()) + " is degenerate";
    case ErrorKind::TimeWentBackwards: return "time went backwards";
    case ErrorKind::InvalidWorkerCount: return "worker count must be at least 1";
  }
  // Reached only when the kind holds a value outside the enumerators, for example one cast from a
  // larger integer.
  return "unknown error";
}

std::string debug_string(const Error& error) {
  switch (error.kind()) {
    case ErrorKind::IndexOutOfRange: return "IndexOutOfRange";
    case ErrorKind::UnknownMaterial: return "UnknownMaterial";
    case ErrorKind::UnknownObject: return "UnknownObject";
    case ErrorKind::LengthMismatch: return "LengthMismatch";
    case ErrorKind::NonFiniteValue: return "NonFiniteValue";
    case ErrorKind::EmptyMesh: return "EmptyMesh";
    case ErrorKind::NonManifoldFace: return "NonManifoldFace";
    case ErrorKind::DegenerateTetrahedron:
      return "DegenerateTetrahedron { tetrahedron: " + std::to_string(error.tetrahedron()) +
             ", kind: " + std::string(debug_name(error.degenerate_kind())) + " }";
    case ErrorKind::ScaleOutOfRange: return "ScaleOutOfRange";
    case ErrorKind::DegenerateRegion:
      // An error made by degenerate_region(2, 5) prints as "DegenerateRegion { region: 2, polygon:
      // 5 }", in stored order.
      return "DegenerateRegion { region: " + std::to_string(error.region()) +
             ", polygon: " + std::to_string(error.polygon()) + " }";
    case ErrorKind::TimeWentBackwards: return "TimeWentBackwards";
    case ErrorKind::InvalidWorkerCount: return "InvalidWorkerCount";
  }
  return "Unknown";
}

}  // namespace vossic::error
