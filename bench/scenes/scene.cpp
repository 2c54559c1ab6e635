/*
 * Wraps a library scene for the benchmarks, turning failed statuses into exceptions through check.
 * Objects are recorded in the order they are added, and the hash and node count walk that list.
 * Held and thrown objects share one path, which drives nodes to targets one step away. The step
 * counter alone sets the time passed to the library, so successive calls to advance continue the
 * same clock.
 */
#include "scenes/scene.hpp"

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace vossic::bench {

void check(VossicStatus status, const char* call) {
  if (status == VOSSIC_STATUS_OK) return;
  throw std::runtime_error(std::string(call) + " failed with status " + std::to_string(status) + ": " +
                           vossic_last_error_message());
}

Scene::Scene(double step_length, std::uint32_t substeps) : step_length_(step_length), substeps_(substeps) {
  check(vossic_scene_create(&scene_), "vossic_scene_create");
}

Scene::~Scene() { vossic_scene_destroy(scene_); }

// Takes the handle and leaves null behind, so the two destructors never destroy the same scene.
// The moved-from scene must not be used for further calls.
Scene::Scene(Scene&& other) noexcept
    : scene_(std::exchange(other.scene_, nullptr)),
      step_length_(other.step_length_),
      substeps_(other.substeps_),
      steps_taken_(other.steps_taken_),
      tetrahedra_(other.tetrahedra_),
      objects_(std::move(other.objects_)) {}

std::uint32_t Scene::add_preset(const char* name) {
  VossicMaterialParameters parameters;
  check(vossic_material_preset_find(name, &parameters), "vossic_material_preset_find");
  return add_material(parameters);
}

std::uint32_t Scene::add_material(const VossicMaterialParameters& parameters) {
  std::uint32_t material = 0;
  check(vossic_scene_add_material(scene_, &parameters, &material), "vossic_scene_add_material");
  return material;
}

std::uint32_t Scene::add_object(const BoxMesh& mesh, std::uint32_t material, bool self_collision, bool moving) {
  const VossicTetrahedralMeshView view = mesh_view(mesh);
  VossicMaterialAssignment materials{};
  materials.kind = VOSSIC_MATERIAL_ASSIGNMENT_ALL;
  materials.material = material;
  // The defaults fill the whole struct first, so only the self-collision choice differs from them.
  VossicObjectOptions options;
  check(vossic_object_options_default(&options), "vossic_object_options_default");
  options.self_collision = self_collision ? 1 : 0;
  std::uint32_t object = 0;
  check(vossic_scene_add_object(scene_, &view, &materials, &options, &object), "vossic_scene_add_object");
  // Reached only once the library has accepted the object, so a failed add leaves the list and the
  // tetrahedron count unchanged.
  objects_.push_back(object);
  if (moving) tetrahedra_ += mesh.tetrahedra.size();
  return object;
}

// Zero velocity makes each target the mesh's own position, so the mesh must be the one the object
// was added with.
void Scene::hold(std::uint32_t object, const BoxMesh& mesh) { throw_object(object, mesh, {0.0, 0.0, 0.0}); }

// Targets are the mesh positions moved by one step's travel. A node at 0.237 m thrown at -4 m/s
// with 1/60 s steps is driven to about 0.170 m. Vertex i is node i of the mesh, so its order must
// match the object's.
void Scene::throw_object(std::uint32_t object, const BoxMesh& mesh, VossicVector3 velocity) {
  std::vector<VossicDrivenVertex> vertices(mesh.positions.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const VossicVector3 p = mesh.positions[i];
    vertices[i].vertex = static_cast<std::uint32_t>(i);
    vertices[i].target = {p.x + velocity.x * step_length_, p.y + velocity.y * step_length_,
                          p.z + velocity.z * step_length_};
  }
  check(vossic_scene_drive(scene_, object, vertices.data(), vertices.size()), "vossic_scene_drive");
}

void Scene::release(std::uint32_t object) {
  // An empty vertex list ends the driving for the object.
  check(vossic_scene_drive(scene_, object, nullptr, 0), "vossic_scene_drive");
}

void Scene::keep_awake(std::uint32_t object) {
  check(vossic_scene_set_never_sleep(scene_, object, 0, 1), "vossic_scene_set_never_sleep");
}

void Scene::set_worker_count(std::size_t workers) {
  check(vossic_scene_set_worker_count(scene_, workers), "vossic_scene_set_worker_count");
}

// On a fresh scene advance(3) makes four library calls, at steps 0, 1, 2 and 3; a second
// advance(3) makes three, at 4, 5 and 6. Multiplying the step number by the length avoids the
// rounding error that repeated addition would build up.
void Scene::advance(int steps) {
  // Times are whole steps from zero, so every run meets the same clock.
  const auto step_to = [&](long long step) {
    VossicStepReport report{};
    check(vossic_scene_step(scene_, static_cast<double>(step) * step_length_, substeps_, nullptr, &report),
          "vossic_scene_step");
    // An OK status is not enough: a step that ended for another reason would leave a benchmark
    // timing the wrong work, so it throws.
    const std::uint32_t expected = step == 0 ? VOSSIC_STEP_REASON_CLOCK_STARTED : VOSSIC_STEP_REASON_STEPPED;
    if (report.reason != expected)
      throw std::runtime_error("step " + std::to_string(step) + " ended with reason " + std::to_string(report.reason));
  };
  if (steps_taken_ < 0) step_to(steps_taken_ = 0);
  for (int i = 0; i < steps; ++i) step_to(++steps_taken_);
}

std::uint64_t Scene::state_hash() {
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::uint32_t object : objects_) {
    const VossicVector3* positions = nullptr;
    std::size_t count = 0;
    check(vossic_scene_node_positions(scene_, object, &positions, &count), "vossic_scene_node_positions");
    const auto* bytes = reinterpret_cast<const unsigned char*>(positions);
    // Hashes raw bytes, not values, so even 0.0 and -0.0 give different hashes. The multiplication
    // wraps modulo 2^64, as unsigned arithmetic defines.
    for (std::size_t i = 0; i < count * sizeof(VossicVector3); ++i) {
      hash ^= bytes[i];
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

std::size_t Scene::node_count() {
  std::size_t total = 0;
  for (const std::uint32_t object : objects_) {
    const VossicVector3* positions = nullptr;
    std::size_t count = 0;
    // Asks the library for the current count, since the mesh an object was added with does not
    // show nodes added by fracture.
    check(vossic_scene_node_positions(scene_, object, &positions, &count), "vossic_scene_node_positions");
    total += count;
  }
  return total;
}

VossicSceneStatistics Scene::statistics() {
  VossicSceneStatistics statistics{};
  check(vossic_scene_statistics(scene_, &statistics), "vossic_scene_statistics");
  return statistics;
}

std::string hash_text(std::uint64_t hash) {
  // Sixteen digits and the terminating zero; the format pads short values with leading zeros.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace vossic::bench
