// Decodes the input into a list of calls on one scene and checks, after every
// call, what a host relies on: a documented status with a message on failure;
// a failed call changes no output, no node count and no out-pointer; after a
// success every node position and velocity is finite (as long as the inputs
// stayed in physical ranges); every lent array is as long as its count says.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "byte_reader.hpp"
#include "host_checks.hpp"
#include "scene_snapshot.hpp"
#include "tetrahedral_shapes.hpp"
#include "vossic.h"

namespace {

using fuzz::ByteReader;

// What one input may do. Simulation and the snapshot after every call
// dominate an input's cost (a substep of a one-cell box takes about half a
// millisecond under the sanitizers, a two-cell box twice that, a 2x2x2 box
// ten times), so inputs stay small: one-cell boxes, a few objects, a few
// substeps in all, at most two workers. One input in sixteen (first byte 0
// modulo 16) is a deeper run: boxes of two cells, more objects, calls and
// substeps, up to 64 workers, enough for contacts and fracture to build up.
struct Limits {
  int calls;                   // decoded calls
  std::uint32_t objects;       // objects added
  int cells;                   // cells of a box along its first axis (1 or 2)
  std::uint32_t substeps;      // most substeps one step may ask for
  std::uint32_t all_substeps;  // substeps of all steps of the input together
  // Of those, substeps once an accepted input left its physical range: a huge
  // speed makes the continuous sweep take its most sub-steps, tens of
  // milliseconds per substep.
  std::uint32_t extreme_substeps;
  int steps;  // step calls (cancelled, refused and clock-starting ones too)
  // Most workers (of 0 to 64 decoded): each helper is a thread started for
  // the input's scene, which costs more than a quick input's substeps.
  std::size_t workers;
};
constexpr Limits kQuick{24, 3, 1, 2, 4, 1, 6, 2};
constexpr Limits kDeep{48, 4, 2, 4, 12, 4, 10, 64};

struct Run {
  Limits limits = kQuick;
  VossicScene* scene = nullptr;
  VossicCancelFlag* flag = nullptr;
  std::uint32_t objects = 0;    // indices given out so far
  std::uint32_t materials = 0;  // materials added so far
  double clock = 0.0;
  bool extreme = false;  // an accepted input left its physical range
  int steps = 0;
  bool clock_started = false;
  std::uint32_t substeps = 0;  // substeps asked for by the steps taken since the clock started
  std::uint32_t extreme_substeps = 0;  // of those, asked for in an extreme run
};

VossicMaterialParameters decode_parameters(ByteReader& in) {
  VossicMaterialParameters p;
  vossic_material_parameters_default(&p);
  switch (in.below(4)) {
    case 0: break;
    case 1: {
      const char* name = nullptr;
      vossic_material_preset(in.below(static_cast<std::uint32_t>(vossic_material_preset_count())), &name, &p);
      break;
    }
    case 2: {  // every parameter from raw bits: the library clamps or refuses
      double* fields = &p.youngs_modulus;
      for (int i = 0; i < 10; ++i) fields[i] = in.raw_double();
      break;
    }
    default: {
      double* fields = &p.youngs_modulus;
      fields[in.below(10)] = in.raw_double();
    }
  }
  return p;
}

std::uint32_t pick_object(Run& run, ByteReader& in) { return in.below(run.objects + 2); }

// Object-local node indices: the nodes of a small box, those fracture adds
// and a few past the end.
std::uint32_t pick_node(ByteReader& in) { return in.below(24); }

VossicVector3 decode_vector(ByteReader& in, double bound, bool& extreme) {
  return {in.number(-bound, bound, extreme), in.number(-bound, bound, extreme), in.number(-bound, bound, extreme)};
}

// The material assignment and the list it may point into.
struct Assignment {
  VossicMaterialAssignment record{};
  std::vector<std::uint32_t> list;
};

Assignment decode_assignment(Run& run, ByteReader& in, std::size_t tetrahedra) {
  Assignment a;
  const std::uint32_t kind = in.below(8);
  a.record.kind = kind < 4 ? VOSSIC_MATERIAL_ASSIGNMENT_ALL : kind < 7 ? VOSSIC_MATERIAL_ASSIGNMENT_EACH : static_cast<std::int32_t>(in.u32());
  a.record.material = in.below(run.materials + 1);
  if (a.record.kind == VOSSIC_MATERIAL_ASSIGNMENT_EACH) {
    std::size_t count = tetrahedra;
    if (in.below(8) == 0) count += in.u8() % 2 ? 1 : (count ? -1 : 1);
    for (std::size_t i = 0; i < count; ++i) a.list.push_back(in.below(run.materials + 1));
    a.record.materials = a.list.data();
    a.record.material_count = a.list.size();
  }
  return a;
}

// Mesh queries on a shape that is about to become an object.
void query_shape(const fuzz::TetrahedralShape& shape, ByteReader& in) {
  const VossicTetrahedralMeshView view = shape.view();
  VossicBoundaryFaces* faces = fuzz::sentinel<VossicBoundaryFaces>();
  if (fuzz::checked(vossic_boundary_faces(&view, &faces), "boundary_faces") == VOSSIC_STATUS_OK) {
    const std::uint8_t* masks = nullptr;
    std::size_t count = 0;
    fuzz::checked(vossic_boundary_faces_masks(faces, &masks, &count), "boundary_faces_masks");
    fuzz::require(count == shape.tetrahedron_count(), "one mask per tetrahedron", "boundary_faces");
    for (std::size_t i = 0; i < count; ++i) fuzz::require(masks[i] < 16, "four face bits", "boundary_faces");
    vossic_boundary_faces_destroy(faces);
  } else {
    fuzz::require(faces == fuzz::sentinel<VossicBoundaryFaces>(), "a failure writes no handle", "boundary_faces");
  }
  std::uint32_t corners[3] = {7, 7, 7};
  const std::uint32_t face = in.below(6);
  if (fuzz::checked(vossic_face_corners(face, corners), "face_corners") != VOSSIC_STATUS_OK)
    fuzz::require(corners[0] == 7 && corners[1] == 7 && corners[2] == 7, "a failure writes nothing", "face_corners");
}

void add_object(Run& run, ByteReader& in) {
  const fuzz::TetrahedralShape shape = fuzz::decode_shape(in, run.extreme, run.limits.cells, 1);
  query_shape(shape, in);
  const Assignment assignment = decode_assignment(run, in, shape.tetrahedron_count());
  const VossicObjectOptions options{in.u8(), in.u8()};
  const VossicTetrahedralMeshView view = shape.view();
  std::uint32_t object = 0xDEADu;
  const VossicStatus status = fuzz::checked(vossic_scene_add_object(run.scene, &view, &assignment.record, &options, &object), "add_object");
  if (status == VOSSIC_STATUS_OK) {
    fuzz::require(object == run.objects, "objects are numbered in order", "add_object");
    ++run.objects;
  } else {
    fuzz::require(object == 0xDEADu, "a failure writes no index", "add_object");
  }
}

void drive(Run& run, ByteReader& in) {
  const std::uint32_t object = pick_object(run, in);
  std::vector<VossicDrivenVertex> vertices(in.below(9));
  for (VossicDrivenVertex& v : vertices) {
    v.vertex = pick_node(in);
    v.target = decode_vector(in, 4, run.extreme);
  }
  fuzz::checked(vossic_scene_drive(run.scene, object, vertices.data(), vertices.size()), "drive");
}

// Returns false when the step is skipped (over the input's limits).
bool step(Run& run, ByteReader& in, bool cancelled) {
  static const double kDurations[] = {1.0 / 60, 1.0 / 30, 0.001, 0.0, -0.01, 0.2};
  const std::uint32_t choice = in.below(8);
  const double time = choice < 6 ? run.clock + kDurations[choice] : in.raw_double();
  const std::uint32_t substeps = std::min(in.below(5), run.limits.substeps);
  // The step that starts the clock simulates nothing.
  const std::uint32_t simulated = run.clock_started ? substeps : 0;
  const std::uint32_t extreme = run.extreme ? simulated : 0;
  if (++run.steps > run.limits.steps || run.substeps + simulated > run.limits.all_substeps ||
      run.extreme_substeps + extreme > run.limits.extreme_substeps || (std::isfinite(time) && time > run.clock + 1.0))
    return false;
  run.substeps += simulated;
  run.extreme_substeps += extreme;
  vossic_cancel_flag_set(run.flag, cancelled ? 1 : 0);
  VossicStepReport report{0xAAAAu, 0xAAAAu};
  const VossicStatus status = fuzz::checked(vossic_scene_step(run.scene, time, substeps, run.flag, &report), "step");
  if (status != VOSSIC_STATUS_OK) {
    fuzz::require(report.substeps_completed == 0xAAAAu && report.reason == 0xAAAAu, "a failure writes no report", "step");
    return true;
  }
  run.clock_started = true;
  fuzz::require(report.reason <= VOSSIC_STEP_REASON_CANCELLED, "a documented reason", "step");
  fuzz::require(report.substeps_completed <= substeps, "no more substeps than asked", "step");
  if (!cancelled || report.reason != VOSSIC_STEP_REASON_CANCELLED) run.clock = time;
  return true;
}

void set_glue_region(Run& run, ByteReader& in) {
  std::vector<VossicPlane> planes(in.below(4));
  for (VossicPlane& plane : planes)
    plane = {in.number(-1, 1, run.extreme), in.number(-1, 1, run.extreme), in.number(-1, 1, run.extreme), in.number(-4, 4, run.extreme)};
  std::vector<std::uint32_t> members(in.below(4));
  for (std::uint32_t& member : members) member = pick_object(run, in);
  const VossicConvexRegion region{planes.data(), planes.size()};
  const VossicGlueParameters glue{in.number(0, 1e4, run.extreme), in.number(0, 1e4, run.extreme)};
  fuzz::checked(vossic_scene_add_glue_region(run.scene, &region, members.data(), members.size(), &glue), "add_glue_region");
}

// One decoded call. Returns the name of the call for the checks that follow,
// or nullptr when the input's limits skipped it (nothing to check).
const char* call(Run& run, ByteReader& in) {
  switch (in.below(20)) {
    case 0: {
      const VossicMaterialParameters p = decode_parameters(in);
      std::uint32_t material = 0xDEADu;
      if (fuzz::checked(vossic_scene_add_material(run.scene, &p, &material), "add_material") == VOSSIC_STATUS_OK) {
        fuzz::require(material == run.materials++, "materials are numbered in order", "add_material");
      } else {
        fuzz::require(material == 0xDEADu, "a failure writes no index", "add_material");
      }
      return "add_material";
    }
    case 1: {
      const std::uint32_t material = in.below(run.materials + 1);
      const VossicMaterialParameters p = decode_parameters(in);
      fuzz::checked(vossic_scene_set_material(run.scene, material, &p), "set_material");
      return "set_material";
    }
    case 2: case 3:
      if (run.objects >= run.limits.objects) return nullptr;
      add_object(run, in);
      return "add_object";
    case 4: fuzz::checked(vossic_scene_remove_object(run.scene, pick_object(run, in)), "remove_object"); return "remove_object";
    case 5: {
      const std::uint32_t object = pick_object(run, in);
      fuzz::checked(vossic_scene_set_object_disabled(run.scene, object, in.u8() % 3), "set_object_disabled");
      return "set_object_disabled";
    }
    case 6: {
      const std::uint32_t object = pick_object(run, in);
      const std::uint32_t node = pick_node(in);
      fuzz::checked(vossic_scene_set_never_sleep(run.scene, object, node, in.u8() % 2), "set_never_sleep");
      return "set_never_sleep";
    }
    case 7: {
      const std::uint32_t object = pick_object(run, in);
      fuzz::checked(vossic_scene_set_self_collision(run.scene, object, in.u8() % 2), "set_self_collision");
      return "set_self_collision";
    }
    case 8: {
      const std::uint32_t object = pick_object(run, in);
      const Assignment assignment = decode_assignment(run, in, in.below(50));
      fuzz::checked(vossic_scene_set_object_material(run.scene, object, &assignment.record), "set_object_material");
      return "set_object_material";
    }
    case 9: fuzz::checked(vossic_scene_set_gravity(run.scene, decode_vector(in, 20, run.extreme)), "set_gravity"); return "set_gravity";
    case 10: fuzz::checked(vossic_scene_set_scale(run.scene, in.number(0.0005, 2000, run.extreme)), "set_scale"); return "set_scale";
    case 11: {
      const std::size_t workers = std::min<std::size_t>(in.below(65), run.limits.workers);
      fuzz::checked(vossic_scene_set_worker_count(run.scene, workers), "set_worker_count");
      return "set_worker_count";
    }
    case 12: {
      const VossicGlueParameters glue{in.number(0, 1e4, run.extreme), in.number(0, 1e4, run.extreme)};
      fuzz::checked(vossic_scene_set_glue_all(run.scene, in.u8() % 3 ? &glue : nullptr), "set_glue_all");
      return "set_glue_all";
    }
    case 13: set_glue_region(run, in); return "add_glue_region";
    case 14: drive(run, in); return "drive";
    case 15: {
      const std::uint32_t object = pick_object(run, in);
      const std::uint32_t node = pick_node(in);
      fuzz::checked(vossic_scene_add_force(run.scene, object, node, decode_vector(in, 1e3, run.extreme)), "add_force");
      return "add_force";
    }
    case 16: return step(run, in, false) ? "step" : nullptr;
    case 17: return step(run, in, true) ? "step (cancelled)" : nullptr;
    case 18: {
      const std::uint32_t choice = in.below(4);
      const double time = choice == 0 ? in.raw_double() : run.clock + 0.01 * (static_cast<int>(choice) - 2);
      if (fuzz::checked(vossic_scene_skip_to(run.scene, time), "skip_to") == VOSSIC_STATUS_OK && std::isfinite(time)) run.clock = std::max(run.clock, time);
      return "skip_to";
    }
    default: fuzz::check_lent_after_unknown_object(run.scene, run.objects); return "outputs";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  Run run;
  if (in.below(16) == 0) run.limits = kDeep;
  fuzz::checked(vossic_scene_create(&run.scene), "scene_create");
  fuzz::checked(vossic_cancel_flag_create(&run.flag), "cancel_flag_create");
  // One worker unless the input asks for more: starting helper threads for
  // every input would cost more than its simulation.
  fuzz::checked(vossic_scene_set_worker_count(run.scene, 1), "set_worker_count");
  fuzz::SceneSnapshot before = fuzz::snapshot(run.scene, run.objects);
  // VOSSIC_FUZZ_TRACE=1 lists the calls of a replayed input with their
  // outcome and duration, to find the slow or failing one.
  static const bool trace = std::getenv("VOSSIC_FUZZ_TRACE") != nullptr;
  for (int calls = 0; calls < run.limits.calls && !in.done(); ++calls) {
    const auto start = std::chrono::steady_clock::now();
    const bool was_extreme = run.extreme;
    const char* name = call(run, in);
    if (name == nullptr) {  // skipped: nothing was called
      run.extreme = was_extreme;
      continue;
    }
    const bool failed = vossic_last_error_message()[0] != '\0';
    // A refused input leaves the scene as it was, however wild it was.
    if (failed) run.extreme = was_extreme;
    fuzz::SceneSnapshot after = fuzz::snapshot(run.scene, run.objects);
    if (trace) {
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      std::fprintf(stderr, "%2d %-20s %.3f s %s nodes %zu contacts %llu  %s\n", calls, name, took.count(),
                   run.extreme ? "extreme" : "bounded", after.nodes, static_cast<unsigned long long>(after.contacts),
                   vossic_last_error_message());
    }
    if (failed) fuzz::require(after.same_outputs(before), "a failed call changes no output", name);
    if (!run.extreme) fuzz::require(after.all_finite, "positions and velocities stay finite", name);
    before = std::move(after);
  }
  vossic_cancel_flag_destroy(run.flag);
  vossic_scene_destroy(run.scene);
  return 0;
}
