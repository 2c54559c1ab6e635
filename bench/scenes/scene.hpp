#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scenes/box_mesh.hpp"
#include "vossic.h"

namespace vossic::bench {

// Throws std::runtime_error naming `call` and carrying the library's last
// message when `status` is not OK: a benchmark scene that cannot be built or
// stepped is a fault worth stopping for.
void check(VossicStatus status, const char* call);

// One library scene and the clock the benchmarks step it with: steps of
// `step_length` seconds in `substeps` substeps each, counted from the first
// step (which only starts the clock). Owns the VossicScene.
class Scene {
 public:
  Scene(double step_length, std::uint32_t substeps);
  ~Scene();
  Scene(Scene&& other) noexcept;
  Scene& operator=(Scene&& other) = delete;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  VossicScene* handle() const { return scene_; }

  // Adds the library preset `name` as a material and returns its index.
  std::uint32_t add_preset(const char* name);

  // Adds a material of the given parameters and returns its index.
  std::uint32_t add_material(const VossicMaterialParameters& parameters);

  // Adds the mesh as an object of one material. `moving` objects count in
  // tetrahedra(); a held floor or wall does not.
  std::uint32_t add_object(const BoxMesh& mesh, std::uint32_t material, bool self_collision, bool moving);

  // Drives every node of the object where the mesh puts it, from the next
  // step on: a floor or wall the host holds still.
  void hold(std::uint32_t object, const BoxMesh& mesh);

  // Drives every node of the object by `velocity` (host units per second)
  // over the next step; release() then lets it fly on at that velocity.
  void throw_object(std::uint32_t object, const BoxMesh& mesh, VossicVector3 velocity);
  void release(std::uint32_t object);

  // Keeps the object's island awake for good (its node 0 never sleeps).
  void keep_awake(std::uint32_t object);

  void set_worker_count(std::size_t workers);

  // Runs `steps` steps; the very first step of a scene only starts the clock
  // and is not counted.
  void advance(int steps);

  // FNV-1a 64 over the bytes of every object's node positions, objects in
  // the order they were added: equal hashes mean bit-identical states.
  std::uint64_t state_hash();

  // Total node count of the objects, which fracture makes grow.
  std::size_t node_count();

  // The library's counters: systems solved and their conjugate-gradient
  // iterations so far, active contacts and islands now.
  VossicSceneStatistics statistics();

  // Tetrahedra of the moving objects: the work one substep simulates.
  std::size_t tetrahedra() const { return tetrahedra_; }
  std::uint32_t substeps() const { return substeps_; }
  const std::vector<std::uint32_t>& objects() const { return objects_; }

 private:
  VossicScene* scene_ = nullptr;
  double step_length_;
  std::uint32_t substeps_;
  long long steps_taken_ = -1;  // -1: the clock is not started
  std::size_t tetrahedra_ = 0;
  std::vector<std::uint32_t> objects_;
};

// The hash as 16 lower-case hexadecimal digits.
std::string hash_text(std::uint64_t hash);

}  // namespace vossic::bench
