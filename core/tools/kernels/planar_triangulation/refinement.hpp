#pragma once

#include <expected>
#include <optional>
#include <span>

#include "core/tools/kernels/planar_triangulation/bad_triangle_queue.hpp"
#include "core/tools/kernels/planar_triangulation/constrained_triangulation.hpp"
#include "core/tools/kernels/planar_triangulation/fifo_queue.hpp"
#include "core/tools/kernels/planar_triangulation/planar_types.hpp"

namespace vossic::tools::planar_triangulation::refinement {

using constrained_triangulation::ConstrainedTriangulation;

// A constrained piece queued for splitting: its edge when queued (a later
// split changes the record's edge, which makes the entry stale).
struct EncroachedSubsegment {
  SegmentEnds edge{};
  std::uint32_t subsegment = 0;
};

// Where a piece of length `length` is split, as a fraction from its first
// end: on the power-of-two shell around an end that meets another segment
// (so pieces sharing an end are cut at equal distances and never shrink the
// angle between them), measured from the second end when `b_side` is set;
// at the middle when neither end is marked.
double split_fraction(double length, bool a_side, bool b_side);

// The most points one refinement inserts: about 2^25 triangles, the most a
// triangulation run expects to make. A quality demand on a domain far
// thinner than it is long needs vastly more and would otherwise add points
// until memory ran out; past this the run fails with TooManyTriangles.
inline constexpr std::size_t kMostInsertedPoints = std::size_t{1} << 24;

// One run of Delaunay refinement on a store after region removal.
class Refinement {
 public:
  // `mapped_segments`: the input segments, ends mapped through the duplicate map.
  Refinement(ConstrainedTriangulation& store, std::span<const SegmentEnds> mapped_segments,
             const PlanarOptions& options);

  // Queues t when it is bad: larger than the maximum area, or with an angle
  // below the minimum (unless it sits between two segments that share an end).
  void test_triangle(std::uint32_t t);
  // Queues subsegment s when a corner opposite its edge encroaches upon it.
  void check_encroachment(std::uint32_t s);
  // Splits every queued piece; fails with PointOnVertex when a split point
  // rounds onto an end, and with Cancelled when the run's flag is found set
  // before a piece (one cascade can split millions of pieces of a needle) or
  // while a cavity grows.
  std::expected<void, PlanarError> split_encroached(bool test_new_triangles);
  // The whole run: repairs encroachment, then takes bad triangles until none
  // is left. Reads `cancel` once per bad triangle taken, once per piece split
  // and while a cavity grows.
  std::expected<void, PlanarError> run(const CancelFlag& cancel);

  // Whether v lies in the lens over the piece a-b.
  bool encroaches(Vector2 v, Vector2 a, Vector2 b) const;
  // The circumcentre of t, or its off-centre when that lies closer to the
  // shortest edge.
  Vector2 new_point(std::uint32_t t) const;

  const FifoQueue<EncroachedSubsegment>& encroached() const { return encroached_; }
  const BadTriangleQueue& bad_triangles() const { return bad_triangles_; }

 private:
  // Tries to put p in the cavity of its location; queues the marked edges it
  // would encroach upon instead. Fails with Cancelled when the flag is found
  // set while the cavity grows.
  std::expected<void, PlanarError> insert_interior(const constrained_triangulation::Location& location, Vector2 p);
  // Tests the triangles one replace made; Cancelled when the flag is found set.
  std::expected<void, PlanarError> test_new(constrained_triangulation::NewTriangles made);
  void queue(std::uint32_t s);
  bool exempt_skinny(const constrained_triangulation::Triangle& t, std::uint32_t shortest_edge) const;
  bool over_budget() const { return store_.vertices.size() - first_inserted_ >= kMostInsertedPoints; }

  std::optional<double> maximum_area_;
  FifoQueue<EncroachedSubsegment> encroached_;
  BadTriangleQueue bad_triangles_;
  ConstrainedTriangulation& store_;
  std::span<const SegmentEnds> segments_;
  std::size_t first_inserted_ = 0;  // the store's vertex count before refinement
  const CancelFlag* cancel_ = &never_cancelled();
  double good_angle_ = 0.0;    // squared cosine of the minimum angle
  double off_constant_ = 0.0;  // off-centre factor; 0 places circumcentres
  bool angle_given_ = false;   // a minimum angle above 0 was asked for
  constrained_triangulation::Cavity cavity_;
  std::vector<TriangleCorners> fan_;
};

// Refines the store in place until no triangle is bad; fails with
// PointOnVertex, Cancelled or, past kMostInsertedPoints, TooManyTriangles
// (the store is then left half refined).
std::expected<void, PlanarError> refine(ConstrainedTriangulation& store, std::span<const SegmentEnds> mapped_segments,
                                        const PlanarOptions& options, const CancelFlag& cancel);

}  // namespace vossic::tools::planar_triangulation::refinement
