#pragma once

#include <cstdint>
#include <expected>

#include "core/mesh/polygon_mesh.hpp"
#include "core/parallel/cancel_flag.hpp"
#include "core/tools/autocage/autocage_error.hpp"
#include "core/tools/autocage/cage_growth.hpp"
#include "core/tools/autocage/input_surface.hpp"
#include "core/tools/common/triangle_mesh.hpp"

namespace vossic::tools::autocage {

// What the automatic cage aims at. Defaults are those of the C record.
struct AutocageParameters {
  double gap_multiplier = 1.0;         // scales the gap (√a / 10 at 1); must be finite; clamped to [0.1, 10]
  std::int32_t target_face_count = 300;  // faces wanted; below 1: none given
  std::int32_t volume_count = 0;       // without a face count: cubes the enclosed volume is cut into; below 1: none
};

using parallel::CancelFlag;

// A closed, outward, self-intersection-free triangle cage around the polygon
// surface, at a gap from it and of about the requested face count, in input
// coordinates. Reads `cancel` after the input checks and before every
// counted step.
std::expected<triangle_mesh::TriangleMesh, AutocageError> autocage(const PolygonMesh& mesh,
                                                                   const AutocageParameters& parameters,
                                                                   const CancelFlag& cancel);

// A cage growth seeded on the face of a 40-step warm-up growth that lies nearest
// the input (the default seed when the warm-up made no face); absent when
// `cancel` is found set during the warm-up.
std::optional<CageGrowth> seeded_growth(const InputSurface& surface, double area, double gap, const CancelFlag& cancel);

// The limits and map of one growth: the step budget, the restart area step
// and the map from normalised units back to input coordinates.
struct GrowthLimits {
  double area = 0.0;       // target face area a, normalised units
  double gap = 0.0;
  std::uint64_t budget = 0;
  double scale = 1.0;      // input = normalised · scale − translation
  Vector3 translation;
};

// The face areas of the growths a restart begins: a restart asked because
// faces are too small for the surface's openings scales the area by half
// again; one asked by a spot where recovery keeps failing adds a hundredth
// of the area so scaled, for each such restart so far. At most seven.
struct Restarts {
  int count = 0;
  int spot_steps = 0;
  double size_scale = 1.0;

  bool allowed() const;
  // Counts a restart and gives the face area of the growth it begins.
  double next_area(double area, bool faces_too_small);
};

// The result made of a closed cage in normalised units: its thin triangles
// reshaped (cage_shape.hpp), then mapped to input coordinates.
triangle_mesh::TriangleMesh finished_cage(triangle_mesh::TriangleMesh cage, const InputSurface& surface,
                                          const GrowthLimits& growth);

// Steps the growth under the budget, restarting it at a larger face area
// when recovery asks, and returns the finished cage of the last progressing
// step (else of the growth when it finishes) once that cage is closed: every
// edge in two faces, at least four faces. Out of budget: EnclosingFailed.
// The steps taken are spent from growth.budget.
std::expected<triangle_mesh::TriangleMesh, AutocageError> grow_cage(const InputSurface& surface, CageGrowth cage_growth,
                                                                    GrowthLimits& growth, const CancelFlag& cancel);

// Extends the cage, grown around the input, until it holds every corner of
// every polygon of three or more corners: each part of the input it does not
// hold gets a closed component of its own, grown around that part alone (a
// part lying apart from the rest). EnclosingFailed when a part cannot be
// held, or its cage would cross or hold the cage so far.
std::expected<triangle_mesh::TriangleMesh, AutocageError> hold_every_part(const PolygonMesh& mesh,
                                                                          const InputMesh& input,
                                                                          triangle_mesh::TriangleMesh cage,
                                                                          double provisional_area, GrowthLimits& growth,
                                                                          const CancelFlag& cancel);

// True when every undirected edge of the mesh lies in exactly two of its
// triangles and there are at least four.
bool is_closed(const triangle_mesh::TriangleMesh& mesh);

}  // namespace vossic::tools::autocage
