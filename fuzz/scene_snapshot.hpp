// Everything a host can read back from a scene, copied out of the lent arrays,
// so that a failed call can be shown to have changed none of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host_checks.hpp"
#include "vossic.h"

namespace fuzz {

struct SceneSnapshot {
  std::vector<unsigned char> bytes;  // statuses, counts and values of every output, object after object
  bool all_finite = true;            // every node position and velocity is finite
  std::size_t nodes = 0;             // nodes of all objects (fracture adds some)
  std::uint64_t contacts = 0;        // active contacts

  bool same_outputs(const SceneSnapshot& other) const { return bytes == other.bytes; }

  template <class T>
  void add(const T& value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
  }
  void add_array(const void* data, std::size_t bytes_count) {
    const auto* p = static_cast<const unsigned char*>(data);
    if (bytes_count != 0) bytes.insert(bytes.end(), p, p + bytes_count);
  }
};

// Lent arrays of one kind for one object: status, count, then the elements.
template <class T, class Lend>
const T* read_lent(SceneSnapshot& s, Lend lend, VossicScene* scene, std::uint32_t object, std::size_t& count,
                   const char* call) {
  const T* data = sentinel<const T>();
  count = 0xBADu;
  const VossicStatus status = checked(lend(scene, object, &data, &count), call);
  s.add(status);
  if (status != VOSSIC_STATUS_OK) {
    require(data == sentinel<const T>() && count == 0xBADu, "a failure writes nothing", call);
    count = 0;
    return nullptr;
  }
  require(data != nullptr, "a lent array is never NULL", call);
  touch(data, count * sizeof(T), call);
  s.add(count);
  return data;
}

inline SceneSnapshot snapshot(VossicScene* scene, std::uint32_t objects) {
  SceneSnapshot s;
  s.bytes.reserve(4096);  // one allocation for a small scene's outputs
  // One index past the last given out, to see the unknown-object refusals too.
  for (std::uint32_t object = 0; object <= objects; ++object) {
    std::size_t nodes = 0, count = 0;
    if (const VossicVector3* p = read_lent<VossicVector3>(s, vossic_scene_node_positions, scene, object, nodes, "node_positions")) {
      s.add_array(p, nodes * sizeof *p);
      s.nodes += nodes;
      for (std::size_t i = 0; i < nodes; ++i) s.all_finite = s.all_finite && finite(p[i]);
    }
    if (const VossicVector3* v = read_lent<VossicVector3>(s, vossic_scene_node_velocities, scene, object, count, "node_velocities")) {
      require(count == nodes, "one velocity per node", "node_velocities");
      s.add_array(v, count * sizeof *v);
      for (std::size_t i = 0; i < count; ++i) s.all_finite = s.all_finite && finite(v[i]);
    }
    if (const double* m = read_lent<double>(s, vossic_scene_node_masses, scene, object, count, "node_masses")) {
      require(count == nodes, "one mass per node", "node_masses");
      s.add_array(m, count * sizeof *m);
    }
    std::size_t tetrahedra = 0;
    if (const std::uint32_t* t = read_lent<std::uint32_t>(s, vossic_scene_tetrahedron_nodes, scene, object, tetrahedra, "tetrahedron_nodes")) {
      // The count is of tetrahedra: four indices each.
      touch(t, tetrahedra * 4 * sizeof *t, "tetrahedron_nodes");
      s.add_array(t, tetrahedra * 4 * sizeof *t);
      for (std::size_t i = 0; i < 4 * tetrahedra; ++i) require(t[i] < nodes, "tetrahedra name existing nodes", "tetrahedron_nodes");
    }
    if (const VossicTetrahedronState* st = read_lent<VossicTetrahedronState>(s, vossic_scene_tetrahedron_states, scene, object, count, "tetrahedron_states")) {
      require(count == tetrahedra, "one state per tetrahedron", "tetrahedron_states");
      for (std::size_t i = 0; i < count; ++i) {  // field by field: padding carries nothing
        s.add(st[i].corners);
        s.add(st[i].island);
        s.add(st[i].strain);
        s.add(st[i].flags);
      }
    }
    if (const VossicFaceEvent* e = read_lent<VossicFaceEvent>(s, vossic_scene_face_events, scene, object, count, "face_events")) {
      for (std::size_t i = 0; i < count; ++i) {
        require(e[i].tetrahedron < tetrahedra, "events name existing tetrahedra", "face_events");
        s.add(e[i].tetrahedron);
        s.add(e[i].faces);
      }
    }
  }
  VossicSceneStatistics statistics;
  checked(vossic_scene_statistics(scene, &statistics), "statistics");
  s.add(statistics);
  s.contacts = statistics.active_contacts;
  std::size_t awake = 0;
  checked(vossic_scene_awake_tetrahedron_count(scene, &awake), "awake_tetrahedron_count");
  s.add(awake);
  // The snapshot's own reads succeeded: leave no trace in the last error.
  vossic_last_error_clear();
  return s;
}

// An unknown object's refusal leaves the previous lent array of the kind valid
// and unchanged.
inline void check_lent_after_unknown_object(VossicScene* scene, std::uint32_t objects) {
  for (std::uint32_t object = 0; object < objects; ++object) {
    const VossicVector3* data = nullptr;
    std::size_t count = 0;
    if (vossic_scene_node_positions(scene, object, &data, &count) != VOSSIC_STATUS_OK) continue;
    const std::vector<VossicVector3> copy(data, data + count);
    const VossicVector3* other = nullptr;
    std::size_t other_count = 0;
    const VossicStatus status = checked(vossic_scene_node_positions(scene, objects + 7, &other, &other_count), "node_positions");
    require(status == VOSSIC_STATUS_UNKNOWN_OBJECT, "an unknown object is refused", "node_positions");
    require(count == 0 || std::memcmp(copy.data(), data, count * sizeof *data) == 0, "the previous array stays", "node_positions");
    return;
  }
}

}  // namespace fuzz
