#include <algorithm>
#include <limits>
#include <optional>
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
#include "core/tools/tetrahedralize/stages/corner_cone.hpp"
#include "core/tools/tetrahedralize/stages/volume_mesh.hpp"
#include "core/tools/tetrahedralize/stages/wall_gate.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {
namespace {

using Result = std::expected<void, VolumeMeshingError>;

constexpr std::uint32_t kPasses = 10;
// The passes of a domain once its front was held between thin walls: each
// stops at the first pass's class limit, so each closes fewer faces and
// costs a fraction of a full one; the extra passes keep the refills between
// them enough rounds to close the front (with ten, Cheese fell back to the
// retry in 2 of its 13 runs as given and shifted).
constexpr std::uint32_t kHeldPasses = 16;
// From this pass on, the cavities a pass leaves are refilled from inner
// points before the repair: the front closes most surfaces in fewer passes,
// and those keep their mesh; between thin walls it leaves flat cavities that
// no pass closes.
constexpr std::uint32_t kFirstRefillPass = 5;
// From this many tetrahedra on, a repair's later smoothings keep the points
// far from the open faces fixed. Below it (small CAD parts of 2,000 to
// 6,000 elements, whose front's environment is a third to most of the mesh)
// the whole smoothings cost little and keep the share of radius-edge above 2
// (Oblong's rose by 0.9 points without them).
constexpr std::size_t kLargeMesh = 10000;

// Whether a pass left the front held between thin walls.
bool held_between_walls(const Mesh& mesh) {
  return advancing_front_mesher::held_between_walls(mesh.open_elements.size(), mesh.volume_elements.size());
}

// How the Delaunay tetrahedra are brought to the front before the cleanup:
// the edge swaps alone, also the recovery of the front's missing edges and
// triangles, or that recovery only where the swaps leave the front between
// thin walls (the first try; it keeps the output of every other domain).
enum class Recovery { Swaps, Faces, BetweenWalls };

// What the refill keeps of its work on a front held between thin walls
// before its own passes: only a refill that closes the front, or, on the
// last try of a domain, every refill from the first such pass on.
enum class EarlyRefill { WhenClosing, FromHeldPass };

struct Box {
  Vector3 lower;
  Vector3 upper;
};

// The box of the surface elements bounding the domain.
Box domain_box(const Mesh& mesh, std::uint32_t domain) {
  Box box{{1e99, 1e99, 1e99}, {-1e99, -1e99, -1e99}};
  for (const SurfaceElement& element : mesh.surface_elements) {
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
  LocalMeshSize& sizes = *mesh.local_mesh_size;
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

// Delaunay insertion of the front and block points, boundary recovery and
// cleanup; the surviving tetrahedra join the mesh in the domain.
// `recovery` comes back as the one used (Swaps or Faces).
Result fill_by_insertion(Mesh& mesh, std::uint32_t domain, double h, Recovery& recovery, const CancelFlag& cancel,
                         Box& grown) {
  const Box box = domain_box(mesh, domain);
  const double margin = 0.01 * (box.upper - box.lower).length();
  mesh.find_open_elements(domain);
  AdvancingFrontMesher mesher;
  AdvancingFront& front = mesher.front;
  front.reserve(mesh.points.size(), mesh.open_elements.size());
  for (PointIndex p = 1; p <= mesh.points.size(); ++p) front.add_point(mesh.position(p), p);
  for (const OpenElement& open : mesh.open_elements) front.add_face(open.corners);
  if (!front.points.empty()) front.create_trees();
  const auto first_new_point = static_cast<std::uint32_t>(mesh.points.size());

  Box cube;
  Result result;
  const Vector3 m{margin, margin, margin};
  grown = {box.lower - m, box.upper + m};
  block_fills(mesh, mesher, h, cancel, cube, result);
  if (!result) return result;
  const auto block_points = static_cast<std::uint32_t>(mesh.points.size());

  auto insertion = delaunay::insert_points(mesh, front, first_new_point, cancel);
  if (!insertion) return std::unexpected(insertion.error());
  auto tetrahedra = delaunay::swap_to_conform(mesh, insertion->tetrahedra, insertion->start_corners, cancel);
  if (!tetrahedra) return std::unexpected(tetrahedra.error());
  std::vector<delaunay::Tetrahedron> kept = std::move(*tetrahedra);
  if (recovery == Recovery::BetweenWalls) {
    const std::size_t uncovered = delaunay::cleanup::uncovered_open_elements(mesh, kept).size();
    recovery = swaps_left_walls(uncovered, mesh.open_elements.size()) ? Recovery::Faces : Recovery::Swaps;
  }
  if (recovery == Recovery::Faces) delaunay::face_recovery::recover_open_elements(mesh, kept);
  delaunay::cleanup::remove_degenerate(mesh, kept, block_points);
  const std::vector<std::uint32_t> uncovered = delaunay::cleanup::uncovered_open_elements(mesh, kept);
  delaunay::cleanup::remove_crossed_quadrilaterals(mesh, kept, uncovered);
  delaunay::cleanup::remove_intersecting(mesh, kept, uncovered);
  delaunay::cleanup::remove_outer(mesh, front, kept);
  for (const delaunay::Tetrahedron& t : kept) {
    VolumeElement element;
    element.corners = t;
    element.domain = domain;
    mesh.volume_elements.push_back(element);
  }
  // The open elements found after the renumbering are those the first pass
  // reads; where there are none, no pass is needed.
  mesh.compress();
  mesh.find_open_elements(domain);
  return {};
}

// Smoothing, collapses and swaps around a front a pass left open; the
// environment pass before each step freezes what lies far from the front.
// Its point types are then dropped again, so the first smoothing moves every
// inner point of the mesh. In a large mesh the later ones keep those types
// and move only the points near the open faces: far from them the mesh is
// the Delaunay fill the first smoothing already evened out, and re-smoothing
// it was most of the repair (Triceratops: 6,500 points moved in each of the
// eight smoothings, 110 of them near its 40 open faces). Smoothing the rest
// once keeps the final improvement's quality (Bunny: 6.08 deg before, 6.14
// deg with one whole smoothing, 5.39 deg with none). A front held between
// thin walls keeps the whole smoothings: without them Blade/612 took 60 %
// longer and its share of radius-edge above 2 rose by up to 3.9 points.
Result repair(Mesh& mesh, bool held, const CancelFlag& cancel) {
  enum class Step { Smooth, Collapse, SwapEdges, SwapFaces };
  static constexpr Step kSchedule[] = {
      Step::Smooth, Step::Collapse, Step::Smooth, Step::SwapEdges, Step::SwapFaces, Step::Smooth,
      Step::Collapse, Step::Smooth, Step::SwapEdges, Step::SwapFaces, Step::Smooth, Step::Collapse,
      Step::Smooth, Step::SwapEdges, Step::SwapFaces, Step::Smooth, Step::Collapse, Step::Smooth};
  const bool near_only = !held && mesh.volume_elements.size() >= kLargeMesh;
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
                        const CancelFlag& cancel) {
  Box grown;
  if (Result r = fill_by_insertion(mesh, domain, h, recovery, cancel, grown); !r) return r;
  if (mesh.open_elements.empty()) return {};
  if (Result r = cancel_point(cancel); !r) return r;
  bool refilling = false;
  for (std::uint32_t pass = 1;; ++pass) {
    const std::uint32_t last_pass = held ? kHeldPasses : kPasses;
    if (pass > last_pass) {
      const Vector3 place = mesh.open_elements.empty() ? Vector3{} : mesh.position(mesh.open_elements.front().corners[0]);
      return std::unexpected(VolumeMeshingError::open_elements_remain(place));
    }
    // Once a front was held between thin walls, every later pass stops at
    // the first pass's class limit (the pass number sets only that limit).
    // What such a pass leaves open is mostly what no rule closes at any
    // class: on Cheese, of about 50,000 attempts at class 20 and above in
    // passes 2 to 9, 23 closed a face, and each attempt at class k gathers
    // the front (2k + 1) face sizes wide. The repair, the removal around the
    // open faces and the refill open those up sooner.
    const std::uint32_t limit_of_pass = held ? 1 : pass;
    const auto front_recovery = recovery == Recovery::Faces ? advancing_front_mesher::FrontRecovery::Faces
                                                            : advancing_front_mesher::FrontRecovery::Swaps;
    // The first pass reads the open elements the insertion fill found last.
    if (Result r = advancing_front_mesher::advancing_front_pass(mesh, domain, grown.lower, grown.upper, limit_of_pass,
                                                                cancel, pass == 1, front_recovery);
        !r) {
      return r;
    }
    if (mesh.open_elements.empty()) return {};
    // Before the refill's own passes, the first front held between thin
    // walls is refilled on trial, and the refill kept only when it closes
    // the front: that spares the passes and repairs that close a few faces
    // each. Kept where it leaves faces open, its cones between the walls
    // raised the share of tetrahedra above radius-edge 2 by a point or more.
    // After the swaps alone, where it did not close the first such front it
    // closed none of the later ones, so it is tried once. After face
    // recovery the held front is a third as large and the trial closes the
    // front a later pass leaves: it is tried after every pass from the
    // second once held (Cheese closes after two to four passes instead of
    // five or six). After the first pass the walls' stretches the recovery
    // left are still open, and no trial closed them in any of Cheese's runs.
    const bool held_now = held_between_walls(mesh);
    const bool first_held = held_now && !held;
    held = held || held_now;
    refilling = refilling || pass >= kFirstRefillPass || (early == EarlyRefill::FromHeldPass && held_now);
    const bool trial = recovery == Recovery::Faces ? held && pass > 1 : first_held;
    // The pass has just found the open elements and point types the refill
    // reads.
    if (!refilling && trial) {
      Mesh before = mesh;
      refill_cavities(mesh, domain, true, true);
      if (mesh.open_elements.empty()) return {};
      mesh = std::move(before);
    }
    if (refilling) {
      refill_cavities(mesh, domain, false, true);
      if (mesh.open_elements.empty()) return {};
      if (pass == last_pass) continue;
    }
    if (Result r = repair(mesh, held, cancel); !r) return r;
    problem_removal::remove_problem_elements(mesh, domain);
    // The next pass finds the open elements again before it reads them; the
    // refusal after the last pass names one of them.
    if (pass == kPasses) mesh.find_open_elements(domain);
    if (Result r = cancel_point(cancel); !r) return r;
  }
}

// Whether a failed try may be followed by another from the domain's start.
bool may_retry(const Result& result) {
  const VolumeMeshingErrorCode code = result.error().code();
  return code == VolumeMeshingErrorCode::OpenElementsRemain || code == VolumeMeshingErrorCode::Internal;
}

}  // namespace

// A domain whose front stays open, or whose passes stop on a state they
// cannot go on from, is meshed again from where it started, with its missing
// front triangles recovered among the Delaunay tetrahedra: in thin walls and
// blades the front cannot build the inside from triangles many times longer
// than the part is thick. A domain whose first try already recovered them
// (its swaps left the front between thin walls) is tried again with the
// swaps alone. Where that fails too and the try with the swaps alone met a
// front held between thin walls, a last try keeps every refill from the
// first such pass on: it takes the front another way past a twist in a wall
// that neither try closed. A domain no try closes is filled from one of its
// corners where one sees its whole surface.
Result mesh_domain(Mesh& mesh, std::uint32_t domain, double h, const CancelFlag& cancel) {
  // The local mesh size stays out of the copy kept for another try: a try
  // changes it only where it refines it, and it keeps what it was before
  // the first such change (Cheese's tries change nothing).
  std::optional<LocalMeshSize> sizes = std::exchange(mesh.local_mesh_size, std::nullopt);
  Mesh start = mesh;
  mesh.local_mesh_size = std::move(sizes);
  if (mesh.local_mesh_size) mesh.local_mesh_size->mark();
  struct DropMark {
    Mesh& mesh;
    ~DropMark() {
      if (mesh.local_mesh_size) mesh.local_mesh_size->drop_mark();
    }
  } drop_mark{mesh};
  const auto restart = [&mesh](auto&& from) {
    std::optional<LocalMeshSize> tried = std::move(mesh.local_mesh_size);
    mesh = std::forward<decltype(from)>(from);
    if (tried) tried->restore_mark();
    mesh.local_mesh_size = std::move(tried);
  };
  bool held = false;
  Recovery first = Recovery::BetweenWalls;
  Result result = mesh_domain_with(mesh, domain, h, first, EarlyRefill::WhenClosing, held, cancel);
  if (result || !may_retry(result)) return result;
  restart(start);
  bool held_on_retry = false;
  Recovery retry = first == Recovery::Faces ? Recovery::Swaps : Recovery::Faces;
  result = mesh_domain_with(mesh, domain, h, retry, EarlyRefill::WhenClosing, held_on_retry, cancel);
  if (result || !may_retry(result)) return result;
  // The last try follows the try with the swaps alone.
  bool held_with_swaps = first == Recovery::Faces ? held_on_retry : held;
  if (held_with_swaps) {
    restart(start);
    Recovery last = Recovery::Swaps;
    result = mesh_domain_with(mesh, domain, h, last, EarlyRefill::FromHeldPass, held_with_swaps, cancel);
    if (result || !may_retry(result)) return result;
  }
  restart(std::move(start));
  mesh.find_open_elements(domain);
  return fill_from_a_corner(mesh, domain) ? Result{} : result;
}

}  // namespace vossic::tools::tetrahedralize::volume_meshing
