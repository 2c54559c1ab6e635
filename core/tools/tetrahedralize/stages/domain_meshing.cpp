#include "core/tools/tetrahedralize/stages/domain_meshing.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "core/tools/tetrahedralize/delaunay/cleanup/cleanup.hpp"
#include "core/tools/tetrahedralize/delaunay/face_recovery.hpp"
#include "core/tools/tetrahedralize/delaunay/insertion.hpp"
#include "core/tools/tetrahedralize/front/advancing_front_mesher.hpp"
#include "core/tools/tetrahedralize/improvement/edge_collapse.hpp"
#include "core/tools/tetrahedralize/improvement/edge_swap/edge_swap.hpp"
#include "core/tools/tetrahedralize/improvement/face_swap.hpp"
#include "core/tools/tetrahedralize/refill/cavity_refill.hpp"
#include "core/tools/tetrahedralize/repairs/problem_removal.hpp"
#include "core/tools/tetrahedralize/smoothing/smoothing.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/stage_end.hpp"
#include "core/tools/tetrahedralize/kernel/thin_walls.hpp"
#include "core/tools/tetrahedralize/stages/corner_cone.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {
namespace {

using Result = std::expected<void, VolumeMeshingError>;
using thin_walls::EarlyRefill;
using thin_walls::kStrategy;
using thin_walls::Recovery;

// From this many tetrahedra on, a repair's later smoothings keep the points
// far from the open faces fixed. Below it (small CAD parts, whose front's
// environment is a large share of the mesh) the whole smoothings cost
// little and keep the share of radius-edge above 2 down. Bench case: Oblong.
constexpr std::size_t kLargeMesh = 10000;

struct Box {
  Vector3 lower;
  Vector3 upper;
};

// The box of the surface elements bounding the domain.
Box domain_box(const Mesh& mesh, std::uint32_t domain) {
  Box box{{1e99, 1e99, 1e99}, {-1e99, -1e99, -1e99}};
  for (const SurfaceElement& element : mesh.surface_elements()) {
    const FaceDescriptor& d = mesh.descriptor(element.descriptor);
    if (d.inner_domain != domain && d.outer_domain != domain) continue;
    for (const PointIndex c : element.corners) {
      for (int axis = 0; axis < 3; ++axis) {
        box.lower[axis] = std::min(box.lower[axis], mesh.position(c)[axis]);
        box.upper[axis] = std::max(box.upper[axis], mesh.position(c)[axis]);
      }
    }
  }
  return box;
}

// Inner points where the mesh's own size, capped at s, asks for them, and
// outer points from the front's face sizes alone, all within the cube.
void block_fills(Mesh& mesh, AdvancingFrontMesher& mesher, double h, const CancelFlag& cancel, Box& cube, Result& result) {
  AdvancingFront& front = mesher.front;
  Box faces{{0, 0, 0}, {0, 0, 0}};
  double longest = 0.0;
  for (std::uint32_t f = 1; f <= front.faces.size(); ++f) {
    const auto [lower, upper] = front.face_axis_aligned_bounding_box(f);
    if (f == 1) faces = {lower, upper};
    for (int axis = 0; axis < 3; ++axis) {
      faces.lower[axis] = std::min(faces.lower[axis], lower[axis]);
      faces.upper[axis] = std::max(faces.upper[axis], upper[axis]);
    }
    const auto [a, b, c] = front.triangle(front.face(f).corners);
    longest = std::max({longest, (b - a).length(), (c - b).length(), (a - c).length()});
  }
  const Vector3 extent = faces.upper - faces.lower;
  const double side = std::max({extent.x, extent.y, extent.z});
  const Vector3 centre = (faces.lower + faces.upper) * 0.5;
  const Vector3 half{side / 2, side / 2, side / 2};
  cube = {centre - half, centre + half};

  const double s = std::min(h, longest);
  LocalMeshSize& sizes = *mesh.local_mesh_size();
  std::vector<Vector3> inner;
  // After the first round only the boxes that refinement added need their
  // marks: the front stays the same and a box's marks come from above.
  std::uint32_t first = 0;
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t box = first; box < sizes.boxes.size(); ++box) sizes.boxes[box].cut = sizes.boxes[box].inner = false;
    advancing_front_mesher::cut_along_front(sizes, front, first);
    sizes.find_inner_boxes(front, first);
    first = static_cast<std::uint32_t>(sizes.boxes.size());
    inner = sizes.inner_points();
    for (const Vector3& p : inner) {
      if (!(sizes.mesh_size(p) > 1.5 * s)) continue;
      if (!(result = cancel_point(cancel))) return;
      sizes.set_mesh_size(p, s);
      changed = true;
    }
  }
  mesher.add_points_inside(mesh, inner, cube.lower, cube.upper);

  LocalMeshSize outer = LocalMeshSize::create(cube.lower, cube.upper, 1.0);
  for (std::uint32_t f = 1; f <= front.faces.size(); ++f) {
    const auto [lower, upper] = front.face_axis_aligned_bounding_box(f);
    outer.set_mesh_size((lower + upper) * 0.5, (upper - lower).length());
  }
  advancing_front_mesher::cut_along_front(outer, front);
  outer.find_inner_boxes(front);
  const std::vector<Vector3> outer_points = outer.outer_points();
  mesher.add_points_inside(mesh, outer_points, cube.lower, cube.upper);
}

// The counter of the faces left open after each front pass, by pass.
std::string_view faces_open_after(std::uint32_t pass) {
  static constexpr std::string_view kNames[] = {
      "faces open after pass 1",  "faces open after pass 2",  "faces open after pass 3",  "faces open after pass 4",
      "faces open after pass 5",  "faces open after pass 6",  "faces open after pass 7",  "faces open after pass 8",
      "faces open after pass 9",  "faces open after pass 10", "faces open after pass 11", "faces open after pass 12",
      "faces open after pass 13", "faces open after pass 14", "faces open after pass 15", "faces open after pass 16"};
  static_assert(std::size(kNames) >= std::max(kStrategy.passes, kStrategy.held_passes));
  return kNames[pass - 1];
}

// Delaunay insertion of the front and block points, boundary recovery and
// cleanup; the surviving tetrahedra join the mesh in the domain.
// `recovery` comes back as the one used (Swaps or Faces).
Result fill_by_insertion(Mesh& mesh, std::uint32_t domain, double h, Recovery& recovery, const CancelFlag& cancel,
                         Box& grown, profile::Profile* sink) {
  profile::StageClock clock(sink, "");
  const Box box = domain_box(mesh, domain);
  const double margin = 0.01 * (box.upper - box.lower).length();
  mesh.find_open_elements(domain);
  AdvancingFrontMesher mesher;
  AdvancingFront& front = mesher.front;
  front.reserve(mesh.points().size(), mesh.open_elements().size());
  for (PointIndex p = 1; p <= mesh.points().size(); ++p) front.add_point(mesh.position(p), p);
  for (const OpenElement& open : mesh.open_elements()) front.add_face(open.corners);
  if (!front.points.empty()) front.create_trees();
  const auto first_new_point = static_cast<std::uint32_t>(mesh.points().size());

  Box cube;
  Result result;
  const Vector3 m{margin, margin, margin};
  grown = {box.lower - m, box.upper + m};
  block_fills(mesh, mesher, h, cancel, cube, result);
  if (!result) return result;
  const auto block_points = static_cast<std::uint32_t>(mesh.points().size());
  mesh::end_stage(clock, mesh, "block fills");

  auto insertion = delaunay::insert_points(mesh, front, first_new_point, cancel);
  if (!insertion) return std::unexpected(insertion.error());
  auto tetrahedra = delaunay::swap_to_conform(mesh, insertion->tetrahedra, insertion->start_corners, cancel);
  if (!tetrahedra) return std::unexpected(tetrahedra.error());
  std::vector<delaunay::Tetrahedron> kept = std::move(*tetrahedra);
  if (sink != nullptr) sink->add("points inserted", block_points);
  mesh::end_stage(clock, mesh, "Delaunay insertion");
  if (recovery == Recovery::BetweenWalls) {
    const std::size_t uncovered = delaunay::cleanup::uncovered_open_elements(mesh, kept).size();
    recovery = thin_walls::swaps_left_walls(uncovered, mesh.open_elements().size()) ? Recovery::Faces : Recovery::Swaps;
  }
  if (recovery == Recovery::Faces) {
    const std::size_t recovered = delaunay::face_recovery::recover_open_elements(mesh, kept);
    if (sink != nullptr) sink->add("faces recovered", recovered);
  }
  mesh::end_stage(clock, mesh, "face recovery");
  delaunay::cleanup::remove_degenerate(mesh, kept, block_points);
  const std::vector<std::uint32_t> uncovered = delaunay::cleanup::uncovered_open_elements(mesh, kept);
  delaunay::cleanup::remove_crossed_quadrilaterals(mesh, kept, uncovered);
  delaunay::cleanup::remove_intersecting(mesh, kept, uncovered);
  delaunay::cleanup::remove_outer(mesh, front, kept);
  for (const delaunay::Tetrahedron& t : kept) {
    VolumeElement element;
    element.corners = t;
    element.domain = domain;
    mesh.add_volume_element(element);
  }
  // The open elements found after the renumbering are those the first pass
  // reads; where there are none, no pass is needed.
  mesh.compress();
  mesh.find_open_elements(domain);
  mesh::end_stage(clock, mesh, "cleanup");
  return {};
}

// Smoothing, collapses and swaps around a front a pass left open; the
// environment pass before each step freezes what lies far from the front.
// Its point types are then dropped again, so the first smoothing moves every
// inner point of the mesh. In a large mesh the later ones keep those types
// and move only the points near the open faces: far from them the mesh is
// the Delaunay fill the first smoothing already evened out, and re-smoothing
// it was most of the repair, nearly all of its points far from the few open
// faces (bench case: Triceratops). Smoothing the rest once keeps the final
// improvement's quality, which none lowers (bench case: Bunny). A front held
// between thin walls keeps the whole smoothings: without them a blade takes
// longer and comes out flatter (bench case: Blade/612).
Result repair(Mesh& mesh, bool held, const CancelFlag& cancel) {
  enum class Step { Smooth, Collapse, SwapEdges, SwapFaces };
  static constexpr Step kSchedule[] = {
      Step::Smooth, Step::Collapse, Step::Smooth, Step::SwapEdges, Step::SwapFaces, Step::Smooth,
      Step::Collapse, Step::Smooth, Step::SwapEdges, Step::SwapFaces, Step::Smooth, Step::Collapse,
      Step::Smooth, Step::SwapEdges, Step::SwapFaces, Step::Smooth, Step::Collapse, Step::Smooth};
  const bool near_only = !held && mesh.volume_elements().size() >= kLargeMesh;
  bool smoothed = false;
  bool just_smoothed = false;
  for (const Step step : kSchedule) {
    // The environment pass reads neither point types nor the boundary sets,
    // so the types are rebuilt once: before it when its fixed marks stay,
    // after it otherwise.
    const bool keep_far_fixed = near_only && step == Step::Smooth && smoothed;
    if (keep_far_fixed) mesh.calculate_surfaces_of_node();
    // A smoothing only moves points: the elements, the open faces and the
    // frozen marks the last environment pass set stay as they were, and the
    // types it marked fixed are rebuilt below (no smoothing follows another).
    if (!just_smoothed) mesh.free_open_elements_environment(2);
    if (!keep_far_fixed) mesh.calculate_surfaces_of_node();
    smoothed = smoothed || step == Step::Smooth;
    just_smoothed = step == Step::Smooth;
    Result result;
    switch (step) {
      case Step::Smooth: result = smoothing::smooth_points(mesh, cancel); break;
      case Step::Collapse: result = improvement::edge_collapse::collapse_edges(mesh, cancel); break;
      case Step::SwapEdges: result = improvement::edge_swap::swap_edges(mesh, ImprovementGoal::Repair, cancel); break;
      case Step::SwapFaces: result = improvement::face_swap::swap_faces(mesh, ImprovementGoal::Repair, cancel); break;
    }
    if (!result) return result;
  }
  return {};
}

// `held` is set when a pass leaves the front held between thin walls.
Result mesh_domain_with(Mesh& mesh, std::uint32_t domain, double h, Recovery& recovery, EarlyRefill early, bool& held,
                        const CancelFlag& cancel, profile::Profile* sink) {
  Box grown;
  if (Result r = fill_by_insertion(mesh, domain, h, recovery, cancel, grown, sink); !r) return r;
  if (mesh.open_elements().empty()) return {};
  // Started after the fill, whose stages lap a clock of their own.
  profile::StageClock clock(sink, "");
  if (Result r = cancel_point(cancel); !r) return r;
  bool refilling = false;
  for (std::uint32_t pass = 1;; ++pass) {
    const std::uint32_t last_pass = held ? kStrategy.held_passes : kStrategy.passes;
    if (pass > last_pass) {
      const Vector3 place = mesh.open_elements().empty() ? Vector3{} : mesh.position(mesh.open_elements().front().corners[0]);
      return std::unexpected(VolumeMeshingError::open_elements_remain(place));
    }
    // Once a front was held between thin walls, every later pass stops at
    // the first pass's class limit (the pass number sets only that limit):
    // what such a pass leaves open is mostly what no rule closes at any
    // class, and each attempt at class k gathers the front (2k + 1) face
    // sizes wide. The repair, the removal around the open faces and the
    // refill open those up sooner.
    const std::uint32_t limit_of_pass = held ? 1 : pass;
    // The first pass reads the open elements the insertion fill found last.
    if (Result r = advancing_front_mesher::advancing_front_pass(mesh, domain, grown.lower, grown.upper, limit_of_pass,
                                                                cancel, pass == 1, sink);
        !r) {
      return r;
    }
    mesh::end_stage(clock, mesh, "front passes");
    if (sink != nullptr) sink->add(faces_open_after(pass), mesh.open_elements().size());
    if (mesh.open_elements().empty()) return {};
    // Before the refill's own passes, a held front is refilled on trial
    // (rule 4 of the thin-wall strategy), and the refill kept only when it
    // closes the front: that spares the passes and repairs that close a few
    // faces each, and kept where it leaves faces open, its cones between the
    // walls raise the share of flat tetrahedra. After the swaps alone, where
    // it did not close the first such front it closes none of the later
    // ones, so it is tried once. After face recovery the held front is
    // smaller and the trial closes the front a later pass leaves: it is
    // tried after every pass from the second once held (after the first the
    // walls' stretches the recovery left are still open). Bench case: Cheese.
    const bool held_now = thin_walls::held_between_walls(mesh.open_elements().size(), mesh.volume_elements().size());
    const bool first_held = held_now && !held;
    held = held || held_now;
    refilling = refilling || pass >= kStrategy.first_refill_pass || (early == EarlyRefill::FromHeldPass && held_now);
    const bool trial = recovery == Recovery::Faces ? held && pass > 1 : first_held;
    // The pass has just found the open elements and point types the refill
    // reads.
    if (!refilling && trial) {
      Mesh before = mesh;
      refill_cavities(mesh, domain, true, true);
      if (sink != nullptr) sink->add("trial refills", 1);
      mesh::end_stage(clock, mesh, "refill");
      if (mesh.open_elements().empty()) return {};
      mesh = std::move(before);
    }
    if (refilling) {
      refill_cavities(mesh, domain, false, true);
      if (sink != nullptr) sink->add("refills", 1);
      mesh::end_stage(clock, mesh, "refill");
      if (mesh.open_elements().empty()) return {};
      if (pass == last_pass) continue;
    }
    if (Result r = repair(mesh, held, cancel); !r) return r;
    problem_removal::remove_problem_elements(mesh, domain);
    if (sink != nullptr) sink->add("repairs", 1);
    mesh::end_stage(clock, mesh, "repair");
    // The next pass finds the open elements again before it reads them; the
    // refusal after the last pass names one of them.
    if (pass == kStrategy.passes) mesh.find_open_elements(domain);
    if (Result r = cancel_point(cancel); !r) return r;
  }
}

// Whether a failed try may be followed by another from the domain's start.
bool may_retry(const Result& result) {
  const VolumeMeshingErrorCode code = result.error().code();
  return code == VolumeMeshingErrorCode::OpenElementsRemain || code == VolumeMeshingErrorCode::Internal;
}

}  // namespace

// The tries of a domain follow the thin-wall strategy's ladder (rule 5 of
// kernel/thin_walls.hpp), each from where the domain started. A domain no
// try closes is filled from one of its corners where one sees its whole
// surface.
Result mesh_domain(Mesh& mesh, std::uint32_t domain, double h, const CancelFlag& cancel, profile::Profile* sink) {
  // The local mesh size stays out of the copy kept for another try: a try
  // changes it only where it refines it, and it keeps what it was before
  // the first such change.
  std::optional<LocalMeshSize> sizes = mesh.take_local_mesh_size();
  Mesh start = mesh;
  mesh.set_local_mesh_size(std::move(sizes));
  if (mesh.local_mesh_size()) mesh.local_mesh_size()->mark();
  struct DropMark {
    Mesh& mesh;
    ~DropMark() {
      if (mesh.local_mesh_size()) mesh.local_mesh_size()->drop_mark();
    }
  } drop_mark{mesh};
  const auto restart = [&mesh](auto&& from) {
    std::optional<LocalMeshSize> tried = mesh.take_local_mesh_size();
    mesh = std::forward<decltype(from)>(from);
    if (tried) tried->restore_mark();
    mesh.set_local_mesh_size(std::move(tried));
  };
  constexpr std::size_t kTryCount = std::size(thin_walls::kTries);
  std::array<Recovery, kTryCount> ways{};
  std::array<bool, kTryCount> held{};
  Result result;
  for (std::size_t k = 0; k < kTryCount; ++k) {
    const thin_walls::Try& attempt = thin_walls::kTries[k];
    if (attempt.when != thin_walls::TryWhen::First) {
      if (result || !may_retry(result)) return result;
      // The try with the swaps alone: the second where the first recovered
      // the faces, the first otherwise.
      const bool swaps_held = ways[0] == Recovery::Faces ? held[1] : held[0];
      if (attempt.when == thin_walls::TryWhen::FailedAndSwapsHeld && !swaps_held) continue;
      restart(start);
    }
    switch (attempt.way) {
      case thin_walls::Try::Way::AsGated: ways[k] = Recovery::BetweenWalls; break;
      case thin_walls::Try::Way::Other: ways[k] = ways[0] == Recovery::Faces ? Recovery::Swaps : Recovery::Faces; break;
      case thin_walls::Try::Way::Swaps: ways[k] = Recovery::Swaps; break;
    }
    held[k] = attempt.starts_held;
    if (sink != nullptr) sink->add("domain tries", 1);
    result = mesh_domain_with(mesh, domain, h, ways[k], attempt.early, held[k], cancel, sink);
  }
  if (result || !may_retry(result)) return result;
  restart(std::move(start));
  mesh.find_open_elements(domain);
  const bool filled = fill_from_a_corner(mesh, domain);
  if (sink != nullptr && filled) sink->add("domains filled from a corner", 1);
  return filled ? Result{} : result;
}

}  // namespace vossic::tools::tetrahedralize::volume_meshing
