#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/math/dense_matrix.hpp"
#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/rules/rule_text.hpp"

namespace vossic::tools::tetrahedralize::rules {

// A plane as (normal x, y, z, offset); its value at x is normal · x + offset,
// positive outside the free set it bounds.
using Plane = std::array<double, 4>;

inline Vector3 plane_normal(const Plane& plane) { return {plane[0], plane[1], plane[2]}; }
inline double plane_value(const Plane& plane, const Vector3& x) { return plane_normal(plane).dot(x) + plane[3]; }

// The answer of the free-zone contact test for one front triangle.
enum class ZoneContact : std::uint8_t {
  Clear = 0,      // the triangle does not reach into the free zone
  Contact = 1,    // it does
  Undecided = 2,  // the search could not decide
};

// One convex part of a rule's free zone.
struct FreeSet {
  // Free-zone point numbers (1-based), as given in the text.
  std::vector<std::uint32_t> points;
  // Hull triangles as free-zone point numbers, ordered so that the plane
  // (pb − pa) × (pc − pa) points out of the set.
  std::vector<std::array<std::uint32_t, 3>> triangles;
  // (triangle number from 1, free-zone point number): for two hull triangles
  // sharing an edge, the first one and the far corner of the second.
  std::vector<std::array<std::uint32_t, 2>> neighbour_checks;
  // Scratch of rule application: one plane per triangle, zero until placed,
  // and per free-zone point number (from 0), 1 when the set holds it, made
  // at the first placement. A placement of the zone for a mapping places
  // each plane when a test first reads it: plane_placed holds the number of
  // the placement a plane was last placed for.
  mutable std::vector<Plane> planes;
  mutable std::vector<std::uint32_t> plane_placed;
  std::vector<std::uint8_t> holds;
  // Per free-zone point number (from 0), bit t set when hull triangle t has
  // it as a corner, made with `holds`; empty when the set has more hull
  // triangles than bits, and the contact test then searches the triangles.
  std::vector<std::uint64_t> triangles_at;
};

// A column of a free-zone row where either table has a nonzero weight.
struct ZoneTerm {
  double full = 0.0;
  double limit = 0.0;
  std::uint32_t column = 0;
};

// True when x lies in the set as placed: no plane value above 0 (a set
// without planes holds every point).
bool inside_free_set(const FreeSet& set, const Vector3& x);

// A compiled rule. Point and face numbers are 1-based.
struct VolumeRule {
  std::string name;
  std::int32_t quality = 0;
  std::vector<char> flags;
  std::vector<Vector3> points;
  std::vector<double> tolerances;
  std::vector<RuleFace> faces;
  std::vector<std::uint32_t> deleted_faces;
  std::vector<RuleEdge> edges;
  std::vector<RuleTetrahedron> elements;
  std::uint32_t old_point_count = 0;
  std::uint32_t old_face_count = 0;

  // The orientation entries, then the elements: all must be validly oriented.
  std::vector<RuleTetrahedron> checks;
  // 3·(new points) rows × 3·(old points) columns: row 3j + r gives coordinate
  // r of new point j from coordinate s of old point i at column 3i + s.
  DenseMatrix transformation;
  // The positions the free sets were built from, one per free-zone point.
  std::vector<Vector3> free_zone_points;
  // Per free-zone point, the old point at its reference position, 0 for none.
  std::vector<std::uint32_t> zone_corners;
  // Free-zone points × rule points: weights of the free zone and its limit.
  DenseMatrix zone_table;
  DenseMatrix limit_table;
  // The tables' nonzero terms, row by row in ascending columns: row k is
  // zone_terms[zone_term_start[k] … zone_term_start[k + 1]). Made by
  // make_zone_terms, which derive_tables calls; a rule without them (one
  // built by hand) is placed from the whole tables.
  std::vector<ZoneTerm> zone_terms;
  std::vector<std::uint32_t> zone_term_start;
  // Per row, 1 when each of its terms has the same weight (bit for bit) in
  // both tables: both sums are then one.
  std::vector<std::uint8_t> zone_row_alike;
  std::vector<FreeSet> free_sets;
  // Steps from the first old face, per old point and (summed) per old face.
  std::vector<std::int32_t> point_distances;
  std::vector<std::int32_t> face_distances;
  // Whether no finite point distance is above kShallowPointDistance and no
  // finite face distance above kShallowFaceDistance, found with them (a
  // rule made otherwise counts as deep): the front's distances are then
  // read only shallowly.
  bool shallow_distances = false;

  // Scratch of rule application for the current mapping, and per old point
  // (from 0) the last free-zone point at its reference position, 0 for none,
  // made at the first placement.
  std::vector<Vector3> transformed_zone;
  std::vector<std::uint32_t> old_point_zone;
  Vector3 zone_box_min;
  Vector3 zone_box_max;
  // The number of the current placement, never 0 after the first.
  std::uint32_t placement = 0;

  // Files the tables' nonzero terms; to be called again after a table
  // changes.
  void make_zone_terms();
  // True when the deleted old faces and the new faces close up.
  bool faces_close_up() const;
  bool has_flag(char c) const;

  // Places the free zone for a mapping: positions has one entry per rule
  // point (old then new); scale is level + 5 during rule application.
  void set_free_zone_transformation(std::span<const Vector3> positions, double scale);
  // The same, but each set's planes are placed when plane() first reads
  // them: most mappings are refused after a few of them are read.
  void place_zone_points(std::span<const Vector3> positions, double scale);

  // Plane k of a free set of this rule, as placed for the current zone.
  const Plane& plane(const FreeSet& set, std::size_t k) const {
    if (set.plane_placed[k] != placement) place_plane(set, k);
    return set.planes[k];
  }
  void place_plane(const FreeSet& set, std::size_t k) const;
  // True when x lies in the set as placed (see inside_free_set).
  bool inside_set(const FreeSet& set, const Vector3& x) const {
    for (std::size_t k = 0; k < set.planes.size(); ++k) {
      if (plane_value(plane(set, k), x) > 0.0) return false;
    }
    return true;
  }

  // Whether a front triangle (corner positions in the front's order) reaches
  // into the placed free zone; corner_old_points holds, per corner, the old
  // point mapped onto it (0 for none).
  ZoneContact triangle_contact(const std::array<Vector3, 3>& corners,
                               const std::array<std::uint32_t, 3>& corner_old_points) const;
  // The case of a triangle sharing no corner with free set `set`.
  ZoneContact overlap_contact(const FreeSet& set, const std::array<Vector3, 3>& corners) const;
};

// The distance of an old point that no old face or edge reaches.
inline constexpr std::int32_t kUnreachedDistance = 214748364;
// The greatest finite point and face distances of a rule that reads the
// distances only shallowly.
inline constexpr std::int32_t kShallowPointDistance = 2;
inline constexpr std::int32_t kShallowFaceDistance = 6;

// Compiles a rule that passed check_numbers.
VolumeRule derive_tables(RuleText text);

// One position per table row: per axis, the table times that coordinate of
// all points.
std::vector<Vector3> transformed_points(const DenseMatrix& table, std::span<const Vector3> points);

// The free set of the given free-zone point numbers with its hull triangles
// and neighbour checks, from the free-zone positions.
FreeSet free_set(std::vector<std::uint32_t> numbers, std::span<const Vector3> positions);

}  // namespace vossic::tools::tetrahedralize::rules
