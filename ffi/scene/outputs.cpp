// What a host reads back from a scene. The six per-object outputs are lent
// from buffers of the scene handle: each request refills the one buffer of
// its kind after the scene answered, so a refused request leaves the array
// lent before valid and unchanged.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/boundary/lent_array.hpp"
#include "ffi/math/vectors.hpp"
#include "ffi/scene/scene.hpp"
#include "ffi/scene/tetrahedron_state.hpp"

// Four eight-byte counters, 4 * 8 = 32 bytes.
static_assert(sizeof(VossicSceneStatistics) == 32 && alignof(VossicSceneStatistics) == 8);
static_assert(offsetof(VossicSceneStatistics, systems_solved) == 0);
static_assert(offsetof(VossicSceneStatistics, solver_iterations) == 8);
static_assert(offsetof(VossicSceneStatistics, active_contacts) == 16);
static_assert(offsetof(VossicSceneStatistics, islands) == 24);
// Face events are lent to the host as an array, so the record size is also the host's step from
// one event to the next.
static_assert(sizeof(VossicFaceEvent) == 8 && alignof(VossicFaceEvent) == 4);
static_assert(offsetof(VossicFaceEvent, tetrahedron) == 0);
static_assert(offsetof(VossicFaceEvent, faces) == 4);

namespace vossic::ffi::scene::outputs {

// The body of every output export: checks "scene", "data", "count"; then
// `refill(handle, object)` asks the scene and, only when it answered, refills
// the buffer of its kind and returns it (a span of records) or the failure;
// the buffer is lent through the two slots.
template <typename Value, typename Refill>
VossicStatus lend_output(VossicScene* scene, std::uint32_t object, const Value** data, std::size_t* count,
                         Refill refill) noexcept {
  // The scene comes first because refill dereferences it. A refused handle therefore wins over bad
  // slots.
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    const boundary::LentArray<Value> slots{data, count};
    // Both slots are checked before refill runs. With a bad slot the buffer is not touched, and an
    // array lent earlier stays readable.
    if (auto failure = slots.check()) return *failure;
    // The records are a span over a buffer in the handle, not over anything local to refill, so
    // they are still there after this call returns.
    auto records = refill(*scene, ObjectIndex(object));
    if (!records) return records.error();
    // Reached only with an answer in hand, so the two slots are not lent anything on the failure
    // paths above.
    slots.lend(*records);
    return boundary::success();
  });
}

namespace {

// Positions and velocities come back as core vectors, converted into the
// buffer only once the scene accepted the object.
template <typename Query>
failure::Checked<std::span<const VossicVector3>> refill_vectors(VossicScene& handle, ObjectIndex object,
                                                                std::vector<VossicVector3>& buffer,
                                                                Query query) {
  // The scene writes into this local vector and not into the lent buffer, so whatever it does
  // before refusing cannot disturb the array the host may still be reading.
  std::vector<Vector3> values;
  if (auto answered = query(handle.scene, object, values); !answered) {
    return std::unexpected(failure::from(answered.error()));
  }
  // From here the array lent before is gone: clear() ends its elements, and reserve() may move the
  // storage when the new object has more nodes. The buffer belongs to the scene handle, not to an
  // object, so asking for object 1 also ends the array lent for object 0.
  buffer.clear();
  buffer.reserve(values.size());
  for (const Vector3& value : values) buffer.push_back(math::to_c(value));
  // Taken after the last push_back, so the pointer and length describe the finished buffer.
  return std::span<const VossicVector3>(buffer);
}

}  // namespace

}  // namespace vossic::ffi::scene::outputs

namespace {

namespace boundary = vossic::ffi::boundary;
namespace failure = vossic::ffi::failure;
namespace outputs = vossic::ffi::scene::outputs;
using vossic::ObjectIndex;
using vossic::Vector3;
using vossic::ffi::scene::check_scene;
using Scene = vossic::scene::Scene;

}  // namespace

extern "C" VOSSIC_API VossicStatus vossic_scene_node_positions(VossicScene* scene, uint32_t object,
                                                               const VossicVector3** data, size_t* count) noexcept {
  return outputs::lend_output(scene, object, data, count, [](VossicScene& handle, ObjectIndex index) {
    // Positions and velocities each have a buffer of their own, so a host can hold both arrays for
    // an object at once.
    return outputs::refill_vectors(handle, index, handle.positions,
                                   [](Scene& s, ObjectIndex o, std::vector<Vector3>& out) {
                                     return s.node_positions(o, out);
                                   });
  });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_node_velocities(VossicScene* scene, uint32_t object,
                                                                const VossicVector3** data, size_t* count) noexcept {
  // Same path as the positions; only the buffer and the scene query differ.
  return outputs::lend_output(scene, object, data, count, [](VossicScene& handle, ObjectIndex index) {
    return outputs::refill_vectors(handle, index, handle.velocities,
                                   [](Scene& s, ObjectIndex o, std::vector<Vector3>& out) {
                                     return s.node_velocities(o, out);
                                   });
  });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_node_masses(VossicScene* scene, uint32_t object,
                                                            const double** data, size_t* count) noexcept {
  // Masses are plain doubles on both sides, so the scene fills the handle's buffer directly, with
  // no conversion and no second copy.
  return outputs::lend_output(
      scene, object, data, count,
      [](VossicScene& handle, ObjectIndex index) -> failure::Checked<std::span<const double>> {
        // The scene checks the object before it empties the buffer.
        if (auto answered = handle.scene.node_masses(index, handle.masses); !answered) {
          return std::unexpected(failure::from(answered.error()));
        }
        return std::span<const double>(handle.masses);
      });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_tetrahedron_nodes(VossicScene* scene, uint32_t object,
                                                                  const uint32_t** data, size_t* count) noexcept {
  using Nodes = std::array<uint32_t, 4>;
  // The records are groups of four indices while the host's slot is a plain uint32_t pointer, so
  // the same memory is lent as a flat run. Node k of tetrahedron t is at data[4 * t + k]: the
  // nodes of tetrahedron 2 are at 8 to 11.
  return outputs::lend_output(
      scene, object, data, count,
      [](VossicScene& handle, ObjectIndex index) -> failure::Checked<std::span<const Nodes>> {
        // Filled in place like the masses, so keeping the earlier array intact on refusal depends
        // on the scene not touching the buffer before it accepts the object.
        if (auto answered = handle.scene.tetrahedron_nodes(index, handle.tetrahedron_nodes); !answered) {
          return std::unexpected(failure::from(answered.error()));
        }
        return std::span<const Nodes>(handle.tetrahedron_nodes);
      });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_tetrahedron_states(VossicScene* scene, uint32_t object,
                                                                   const VossicTetrahedronState** data,
                                                                   size_t* count) noexcept {
  return outputs::lend_output(
      scene, object, data, count,
      [](VossicScene& handle,
         ObjectIndex index) -> failure::Checked<std::span<const VossicTetrahedronState>> {
        // The core states land in a scratch vector that is never lent, so a refused request cannot
        // damage the array lent before. Keeping it in the handle lets later requests reuse its
        // capacity.
        if (auto answered = handle.scene.tetrahedron_states(index, handle.state_scratch); !answered) {
          return std::unexpected(failure::from(answered.error()));
        }
        // Cleared only now that the scene has answered; the converted states then replace the old
        // ones in the same order, one per core state.
        handle.tetrahedron_states.clear();
        handle.tetrahedron_states.reserve(handle.state_scratch.size());
        for (const auto& state : handle.state_scratch) {
          handle.tetrahedron_states.push_back(vossic::ffi::scene::tetrahedron_state::to_c(state));
        }
        return std::span<const VossicTetrahedronState>(handle.tetrahedron_states);
      });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_face_events(VossicScene* scene, uint32_t object,
                                                            const VossicFaceEvent** data, size_t* count) noexcept {
  return outputs::lend_output(
      scene, object, data, count,
      [](VossicScene& handle, ObjectIndex index) -> failure::Checked<std::span<const VossicFaceEvent>> {
        // This query returns its events instead of filling a buffer, so the handle's buffer stays
        // as it was until the result has been checked.
        auto events = handle.scene.face_events(index);
        if (!events) return std::unexpected(failure::from(events.error()));
        handle.face_events.clear();
        handle.face_events.reserve(events->size());
        // Copies the two fields by position, tetrahedron first, as the layout checks at the top
        // require.
        for (const auto& event : *events) handle.face_events.push_back({event.tetrahedron, event.faces});
        return std::span<const VossicFaceEvent>(handle.face_events);
      });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_statistics(VossicScene* scene,
                                                           VossicSceneStatistics* statistics) noexcept {
  // The counters are copied into the host's own record, so nothing is lent and later calls on the
  // scene do not change what the host holds.
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    if (auto failure = boundary::check_pointer(statistics, "statistics")) return *failure;
    // The values below are assigned by position, so their order must match the C record.
    const vossic::scene::SceneStatistics counters = scene->scene.statistics();
    *statistics = {counters.systems_solved, counters.solver_iterations, counters.active_contacts,
                   counters.islands};
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_scene_awake_tetrahedron_count(VossicScene* scene,
                                                                        size_t* count) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = check_scene(scene)) return *failure;
    // The slot is a size_t written as a whole, so its alignment is checked as well as null.
    if (auto failure = boundary::check_pointer(count, "count")) return *failure;
    *count = static_cast<size_t>(scene->scene.awake_tetrahedron_count());
    return boundary::success();
  });
}
