#include "core/fracture/node_split.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/fracture/fan_split.hpp"
#include "core/fracture/separation_tensor.hpp"

namespace vossic::fracture::node_split {

namespace {

using FaceLinks = std::array<std::optional<TetrahedronIndex>, 4>;

element::Element& element_at(const SplitContext& context, TetrahedronIndex t) {
  error::ensure(t.as_size() < context.elements.size(), "an incident element exists");
  return context.elements[t.as_size()];
}

std::uint32_t& flags_of(const SplitContext& context, NodeIndex node) {
  error::ensure(node.as_size() < context.nodes.size(), "a node index lies inside the node arrays");
  return context.nodes.flags[node.as_size()];
}

bool contains_node(const element::Element& element, NodeIndex node) {
  return std::find(element.nodes.begin(), element.nodes.end(), node) != element.nodes.end();
}

bool names(const element::Element& element, TetrahedronIndex other) {
  return std::find(element.face_neighbours.begin(), element.face_neighbours.end(), other) !=
         element.face_neighbours.end();
}

int link_count(const element::Element& element) {
  return static_cast<int>(std::count_if(element.face_neighbours.begin(), element.face_neighbours.end(),
                                        [](const std::optional<TetrahedronIndex>& l) { return l.has_value(); }));
}

// Sets NEIGHBOURS_DIRTY and logs the node the first time it gains the flag.
void mark_neighbours_dirty(const SplitContext& context, NodeIndex node, SplitLog& log) {
  std::uint32_t& flags = flags_of(context, node);
  if ((flags & node::NEIGHBOURS_DIRTY) == 0) {
    flags |= node::NEIGHBOURS_DIRTY;
    log.touched_nodes.push_back(node);
  }
}

// The two sides of a node's tetrahedron fan, as a mask over the positions of
// its incident list.
struct Fan {
  std::vector<TetrahedronIndex> tetrahedra;  // the node's incident list as it was before the split
  std::vector<bool> on_side_b;               // per position: whether it moves to the clone
  std::map<TetrahedronIndex, bool> side_b_of;  // the same, looked up by tetrahedron

  bool is_side_b(TetrahedronIndex t) const {
    const auto entry = side_b_of.find(t);
    return entry != side_b_of.end() && entry->second;
  }
};

// Sides by the crack plane through the node. Each tetrahedron's offset is the
// sum of its other corners' distances along the crack direction; offsets are
// summed per split key so a split group never straddles the plane. The group of
// the first tetrahedron defines side A; a group whose sum has the other sign
// (or is NaN) is side B.
Fan partition_fan(const SplitContext& context, NodeIndex node) {
  const node::Nodes& nodes = context.nodes;
  const Vector3 origin = nodes.positions[node.as_size()];
  const Vector3 normal = nodes.crack_normals[node.as_size()];
  Fan fan;
  fan.tetrahedra = nodes.incident_tetrahedra[node.as_size()];
  std::map<std::int64_t, double> key_sums;
  for (TetrahedronIndex t : fan.tetrahedra) {
    const element::Element& element = element_at(context, t);
    double offset = 0.0;
    for (NodeIndex corner : element.nodes) {
      if (corner == node) continue;
      offset += normal.dot(nodes.positions[corner.as_size()] - origin);
    }
    key_sums[element.split_key] += offset;
  }
  fan.on_side_b.assign(fan.tetrahedra.size(), false);
  if (fan.tetrahedra.empty()) return fan;
  const double reference = key_sums[element_at(context, fan.tetrahedra.front()).split_key];
  for (std::size_t i = 0; i < fan.tetrahedra.size(); ++i) {
    const double sum = key_sums[element_at(context, fan.tetrahedra[i]).split_key];
    fan.on_side_b[i] = !(sum * reference >= 0.0);
    fan.side_b_of[fan.tetrahedra[i]] = fan.on_side_b[i];
  }
  return fan;
}

// Cuts every face link between the two sides of the fan (both directions) and
// tells whether the cut leaves the mesh sound: both sides hold tetrahedra,
// every tetrahedron of the fan keeps a link, and no tetrahedron hangs by its
// only link on a tetrahedron with fewer than two. The caller restores the links.
bool trial_cut_holds(const SplitContext& context, const Fan& fan) {
  bool side_a_used = false;
  bool side_b_used = false;
  for (std::size_t i = 0; i < fan.tetrahedra.size(); ++i) {
    (fan.on_side_b[i] ? side_b_used : side_a_used) = true;
    element::Element& element = element_at(context, fan.tetrahedra[i]);
    for (std::optional<TetrahedronIndex>& link : element.face_neighbours) {
      if (!link) continue;
      const auto other = fan.side_b_of.find(*link);
      if (other != fan.side_b_of.end() && other->second != fan.on_side_b[i]) link.reset();
    }
  }
  if (!side_a_used || !side_b_used) return false;
  for (TetrahedronIndex t : fan.tetrahedra) {
    const element::Element& element = element_at(context, t);
    const int links = link_count(element);
    if (links == 0) return false;
    if (links == 1) {
      const auto only = std::find_if(element.face_neighbours.begin(), element.face_neighbours.end(),
                                     [](const std::optional<TetrahedronIndex>& l) { return l.has_value(); });
      if (link_count(element_at(context, **only)) < 2) return false;
    }
  }
  return true;
}

// The trial cut with the clone made only when it holds; the fan's face links
// are as before afterwards either way.
std::optional<NodeIndex> clone_across_cut(const SplitContext& context, const Fan& fan, NodeIndex node) {
  std::vector<FaceLinks> saved;
  saved.reserve(fan.tetrahedra.size());
  for (TetrahedronIndex t : fan.tetrahedra) saved.push_back(element_at(context, t).face_neighbours);

  std::optional<NodeIndex> clone;
  if (trial_cut_holds(context, fan)) {
    if ((flags_of(context, node) & node::NEIGHBOURS_DIRTY) != 0) {
      context.nodes.rebuild_neighbours(node, context.elements);
    }
    clone = clone_node(context, node);
  }
  for (std::size_t i = 0; i < fan.tetrahedra.size(); ++i) {
    element_at(context, fan.tetrahedra[i]).face_neighbours = saved[i];
  }
  return clone;
}

// The side-A tetrahedra that border the crack: the first of side A, and every
// one with a face link to side B. Their exposed faces change with the split.
void side_a_on_the_crack(const SplitContext& context, const Fan& fan, SplitLog& log) {
  bool first = true;
  for (std::size_t i = 0; i < fan.tetrahedra.size(); ++i) {
    if (fan.on_side_b[i]) continue;
    const element::Element& element = element_at(context, fan.tetrahedra[i]);
    const bool borders_b = std::any_of(
        element.face_neighbours.begin(), element.face_neighbours.end(),
        [&](const std::optional<TetrahedronIndex>& l) { return l && fan.is_side_b(*l); });
    if (first || borders_b) log.changed_tetrahedra.push_back(fan.tetrahedra[i]);
    first = false;
  }
}

// Hands 0.99 of the excess separation, shared evenly, to the nodes on the crack
// front: the clone's corner nodes that still share a tetrahedron with the split
// node. Their next evaluation adds it, so the crack tends to run on.
void carry_separation(const SplitContext& context, NodeIndex node, NodeIndex clone, const Vector3& normal,
                      double excess) {
  node::Nodes& nodes = context.nodes;
  std::vector<NodeIndex> front;
  for (TetrahedronIndex t : nodes.incident_tetrahedra[clone.as_size()]) {
    for (NodeIndex v : element_at(context, t).nodes) {
      if (v == clone || std::find(front.begin(), front.end(), v) != front.end()) continue;
      const std::vector<TetrahedronIndex>& around = nodes.incident_tetrahedra[v.as_size()];
      const bool touches_node = std::any_of(around.begin(), around.end(), [&](TetrahedronIndex u) {
        return contains_node(element_at(context, u), node);
      });
      if (touches_node) front.push_back(v);
    }
  }
  if (front.empty()) return;
  const double share = 0.99 * excess / static_cast<double>(front.size());
  const SymmetricMatrix3 contribution{
      share * (normal.x * normal.x), share * (normal.y * normal.y), share * (normal.z * normal.z),
      share * (normal.y * normal.z), share * (normal.x * normal.z), share * (normal.x * normal.y),
  };
  for (NodeIndex v : front) {
    nodes.carried_tensors[v.as_size()] = nodes.carried_tensors[v.as_size()] + contribution;
    nodes.flags[v.as_size()] |= node::CARRIES_TENSOR;
  }
}

// Evaluates a node again and queues it when its separation exceeds its
// toughness, unless it was split since its last solve.
void reevaluate(const SplitContext& context, candidate_queue::CandidateQueue& queue, NodeIndex node) {
  queue.remove(node);
  separation_tensor::evaluate(node, context.nodes, context.elements);
  const std::size_t n = node.as_size();
  const double separation = context.nodes.separations[n];
  if (separation > context.nodes.toughness[n] && (context.nodes.flags[n] & node::SPLIT_THIS_STEP) == 0) {
    queue.insert(node, separation);
  }
}

}  // namespace

bool split_node(const SplitContext& context, candidate_queue::CandidateQueue& queue, NodeIndex node,
                SplitLog& log) {
  node::Nodes& nodes = context.nodes;
  const std::size_t n = node.as_size();
  error::ensure(n < nodes.size(), "a node index lies inside the node arrays");
  const double excess = nodes.separations[n] - nodes.toughness[n];
  if (excess < 0.0) return false;
  nodes.flags[n] |= node::SPLIT_THIS_STEP;

  const Fan fan = partition_fan(context, node);
  const std::optional<NodeIndex> clone = clone_across_cut(context, fan, node);
  if (!clone) return false;

  const std::size_t first_new_pair = log.clone_pairs.size();
  const std::size_t first_new_touched = log.touched_nodes.size();
  const Vector3 normal = nodes.crack_normals[n];
  error::ensure(!nodes.neighbours[n].empty(), "a neighbour list starts with its node");
  const std::vector<NodeIndex> neighbours(nodes.neighbours[n].begin() + 1, nodes.neighbours[n].end());
  log.clone_pairs.emplace_back(node, *clone);

  side_a_on_the_crack(context, fan, log);
  for (std::size_t i = 0; i < fan.tetrahedra.size(); ++i) {
    if (!fan.on_side_b[i]) continue;
    move_tetrahedron(context, fan.tetrahedra[i], node, *clone, log);
    log.changed_tetrahedra.push_back(fan.tetrahedra[i]);
  }

  // The cut may leave the clone's or a neighbour's tetrahedra in pieces that
  // touch only along an edge or a corner; each such piece gets a node of its own.
  fan_split::split_disconnected_fans(context, *clone, log);
  for (NodeIndex neighbour : neighbours) fan_split::split_disconnected_fans(context, neighbour, log);

  if (nodes.incident_tetrahedra[n].empty()) {
    const std::vector<TetrahedronIndex> moved_back = nodes.incident_tetrahedra[clone->as_size()];
    for (TetrahedronIndex t : moved_back) {
      move_tetrahedron(context, t, *clone, node, log);
      log.changed_tetrahedra.push_back(t);
    }
  }

  if (excess > 0.0) carry_separation(context, node, *clone, normal, excess);

  // The clones first, then the nodes whose neighbourhood this split changed.
  std::vector<NodeIndex> to_evaluate;
  for (std::size_t i = first_new_pair; i < log.clone_pairs.size(); ++i) {
    to_evaluate.push_back(log.clone_pairs[i].second);
  }
  to_evaluate.insert(to_evaluate.end(), log.touched_nodes.begin() + first_new_touched, log.touched_nodes.end());
  for (NodeIndex v : to_evaluate) reevaluate(context, queue, v);
  return true;
}

std::optional<NodeIndex> clone_node(const SplitContext& context, NodeIndex u) {
  node::Nodes& nodes = context.nodes;
  island::Islands& islands = context.islands;
  const std::size_t source = u.as_size();
  error::ensure(source < islands.node_objects.size(), "a node has an owner object");
  const ObjectIndex owner = islands.node_objects[source];
  error::ensure(owner.as_size() < context.objects.size(), "a node's object exists");
  object::Object& object = context.objects[owner.as_size()];
  if (object.nodes.size() >= 4 * object.tetrahedra.size()) return std::nullopt;

  const NodeIndex clone = nodes.push(nodes.rest_positions[source]);
  const std::size_t c = clone.as_size();
  nodes.positions[c] = nodes.positions[source];
  nodes.previous_positions[c] = nodes.previous_positions[source];
  nodes.velocities[c] = nodes.velocities[source];
  nodes.corrections[c] = nodes.corrections[source];
  nodes.correction_weights[c] = nodes.correction_weights[source];
  nodes.part_labels[c] = nodes.part_labels[source];
  nodes.toughness[c] = nodes.toughness[source];
  nodes.separations[c] = nodes.separations[source];
  nodes.crack_normals[c] = nodes.crack_normals[source];
  nodes.flags[c] = node::FRACTURE_TRACKED;

  object.nodes.push_back(clone);
  if (islands.node_objects.size() <= c) islands.node_objects.resize(c + 1, owner);
  islands.node_objects[c] = owner;
  islands.pending.push_back(clone);
  return clone;
}

void move_tetrahedron(const SplitContext& context, TetrahedronIndex tetrahedron, NodeIndex from, NodeIndex to,
                      SplitLog& log) {
  node::Nodes& nodes = context.nodes;
  element::Element& moved = element_at(context, tetrahedron);
  error::ensure(moved.material.as_size() < context.materials.size(), "an element's material exists");
  const Material& material = context.materials[moved.material.as_size()];

  for (std::optional<TetrahedronIndex>& link : moved.face_neighbours) {
    if (!link) continue;
    for (std::optional<TetrahedronIndex>& back : element_at(context, *link).face_neighbours) {
      if (back == tetrahedron) back.reset();
    }
    link.reset();
  }

  const double quarter = 0.25 * moved.mass;
  for (NodeIndex corner : moved.nodes) nodes.masses[corner.as_size()] -= quarter;
  for (NodeIndex corner : moved.nodes) {
    std::vector<TetrahedronIndex>& incident = nodes.incident_tetrahedra[corner.as_size()];
    incident.erase(std::remove(incident.begin(), incident.end(), tetrahedron), incident.end());
    nodes.update_toughness(corner, context.elements, context.materials);
    mark_neighbours_dirty(context, corner, log);
  }

  for (NodeIndex& corner : moved.nodes) {
    if (corner == from) corner = to;
  }

  for (NodeIndex corner : moved.nodes) {
    const std::size_t c = corner.as_size();
    std::vector<TetrahedronIndex>& incident = nodes.incident_tetrahedra[c];
    if (std::find(incident.begin(), incident.end(), tetrahedron) == incident.end()) {
      incident.push_back(tetrahedron);
    }
    nodes.toughness[c] = std::min(nodes.toughness[c], material.toughness);
    std::optional<MaterialIndex>& governing = nodes.governing_materials[c];
    if (!governing || material.splits_per_step > context.materials[governing->as_size()].splits_per_step) {
      governing = moved.material;
    }
    mark_neighbours_dirty(context, corner, log);
  }
  for (NodeIndex corner : moved.nodes) nodes.masses[corner.as_size()] += quarter;

  const bool breakable = std::any_of(moved.nodes.begin(), moved.nodes.end(), [&](NodeIndex corner) {
    return nodes.toughness[corner.as_size()] != material::UNBREAKABLE_TOUGHNESS;
  });
  if (breakable) moved.flags |= element::BREAKABLE;

  // Relink through shared faces: a neighbour that holds all corners of t but
  // one (corner k) shares t's face k.
  for (NodeIndex corner : moved.nodes) {
    for (TetrahedronIndex other_index : nodes.incident_tetrahedra[corner.as_size()]) {
      if (other_index == tetrahedron) continue;
      element::Element& other = element_at(context, other_index);
      int missing = 0;
      std::size_t face = 0;
      for (std::size_t k = 0; k < 4; ++k) {
        if (!contains_node(other, moved.nodes[k])) {
          ++missing;
          face = k;
        }
      }
      if (missing != 1) continue;
      if (!names(moved, other_index)) moved.face_neighbours[face] = other_index;
      if (!names(other, tetrahedron)) {
        const auto opposite = std::find_if(other.nodes.begin(), other.nodes.end(),
                                           [&](NodeIndex v) { return !contains_node(moved, v); });
        error::ensure(opposite != other.nodes.end(), "a face neighbour has a corner off the shared face");
        other.face_neighbours[static_cast<std::size_t>(opposite - other.nodes.begin())] = tetrahedron;
      }
    }
  }
}

}  // namespace vossic::fracture::node_split
