#pragma once

#include <span>

#include "core/element/element.hpp"
#include "core/node/nodes.hpp"
#include "core/object/object.hpp"

namespace vossic::fracture::group_merge {

// Rejoins the split groups of one object: tetrahedra that share a face and a
// split key, and all of the object's tetrahedra around each DRIVEN node, end
// up with one common key per connected set, so that node splitting never
// separates a driven grip from the material it holds. The common key is the
// largest key among the face-joined members of the set (or, when it has none,
// the key of the set's root). Tetrahedra in neither kind of set keep their keys.
// object: its tetrahedra must be ascending (they are consecutive at creation).
void merge_split_groups(const object::Object& object, std::span<element::Element> elements,
                        const node::Nodes& nodes);

}  // namespace vossic::fracture::group_merge
