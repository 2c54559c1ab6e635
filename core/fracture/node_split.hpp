#pragma once

#include <optional>

#include "core/fracture/candidate_queue.hpp"
#include "core/fracture/split_context.hpp"
#include "core/index/index.hpp"

namespace vossic::fracture::node_split {

// Opens a crack at `node`: its incident tetrahedra are divided by the plane
// through the node across its crack direction (tetrahedra with one split key
// stay on one side), the node gets a clone and the far side moves to the
// clone, taking its mass and losing its face links across the cut. Neighbours
// whose tetrahedra no longer hang together across faces are split too, part of
// the excess separation is carried to the nodes on the crack front, and every
// touched node is evaluated again and queued when it exceeds its toughness.
// Returns false, with nothing changed but the node's SPLIT_THIS_STEP flag, when
// the separation is below the toughness, a side is empty, the cut would leave
// a tetrahedron or a pair of tetrahedra loose, or the object is full.
bool split_node(const SplitContext& context, candidate_queue::CandidateQueue& queue, NodeIndex node,
                SplitLog& log);

// A new node of u's object in u's place and motion state, without mass or
// tetrahedra, waiting for an island. None when the object already holds four
// times as many nodes as tetrahedra.
std::optional<NodeIndex> clone_node(const SplitContext& context, NodeIndex u);

// Moves `tetrahedron` from node `from` to node `to`: its face links are cut,
// its quarter masses and incident entries move with it, the toughness and
// governing material of its corners are brought up to date, and it is linked
// again to every tetrahedron it still shares a face with. Corners that gain
// NEIGHBOURS_DIRTY are appended to the log's touched nodes.
void move_tetrahedron(const SplitContext& context, TetrahedronIndex tetrahedron, NodeIndex from, NodeIndex to,
                      SplitLog& log);

}  // namespace vossic::fracture::node_split
