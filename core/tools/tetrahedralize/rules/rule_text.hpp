#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::tetrahedralize::rules {

// Three rule point numbers (1-based) of a face, in the face's order.
using RuleFace = std::array<std::uint32_t, 3>;
// Four rule point numbers (1-based) of a tetrahedron.
using RuleTetrahedron = std::array<std::uint32_t, 4>;
// Two old point numbers (1-based) that must be an edge of the front.
using RuleEdge = std::array<std::uint32_t, 2>;

// One value of the sparse transformation from old-point displacements to
// new-point displacements. Row and column are 1-based; they are kept wide so
// that a large point index in the text cannot wrap into range.
struct MatrixEntry {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  double coefficient = 0.0;

  bool operator==(const MatrixEntry&) const = default;
};

// One rule as read from the text, before compilation. Point and face numbers
// are 1-based; every list is in reading order, old points before new points
// and old faces before new faces.
struct RuleText {
  std::string name;
  // The rule is tried only at tolerance levels not below it.
  std::int32_t quality = 0;
  std::vector<char> flags;
  // Reference position of every rule point, old points first.
  std::vector<Vector3> points;
  // One per old point; 1.0 when the text gives none.
  std::vector<double> tolerances;
  std::vector<RuleFace> faces;
  // Old face numbers that the rule removes.
  std::vector<std::uint32_t> deleted_faces;
  std::vector<RuleEdge> edges;
  // The tetrahedra the rule creates.
  std::vector<RuleTetrahedron> elements;
  // Further tetrahedra that must be validly oriented.
  std::vector<RuleTetrahedron> orientations;
  std::vector<MatrixEntry> matrix_entries;
  // Reference positions of the free zone and of its limit (its smallest form).
  std::vector<Vector3> free_zone;
  std::vector<Vector3> free_zone_limit;
  // Per free-zone point and per limit point, weights over the rule points
  // that had been read when the weights were read.
  std::vector<std::vector<double>> free_zone_coefficients;
  std::vector<std::vector<double>> limit_coefficients;
  // Convex parts of the free zone, as free-zone point numbers.
  std::vector<std::vector<std::uint32_t>> free_sets;
  std::uint32_t old_point_count = 0;
  std::uint32_t old_face_count = 0;
};

}  // namespace vossic::tools::tetrahedralize::rules
