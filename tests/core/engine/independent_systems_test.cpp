#include "core/engine/independent_systems.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vossic::engine {
namespace {

element::Element tetrahedron(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  element::Element element;
  element.nodes = {NodeIndex{a}, NodeIndex{b}, NodeIndex{c}, NodeIndex{d}};
  return element;
}

std::vector<NodeIndex> nodes_of(std::initializer_list<std::uint32_t> indices) {
  std::vector<NodeIndex> nodes;
  for (std::uint32_t i : indices) nodes.push_back(NodeIndex{i});
  return nodes;
}

TetrahedronPair pair(std::uint32_t a, std::uint32_t b) { return {TetrahedronIndex{a}, TetrahedronIndex{b}}; }

// Two systems of one tetrahedron each (nodes 0–3 and 4–7) and node 8 in
// none. Solutions may be applied as systems are solved only when nothing
// joins them; once all are solved, a contact between them no longer matters,
// an element or neighbour across them still does.
TEST(IndependentSystems, WhatJoinsTwoSystemsAsATable) {
  struct Case {
    const char* name;
    std::vector<element::Element> extra;  // tetrahedra 2.. beside 0 (nodes 0–3) and 1 (nodes 4–7)
    std::vector<TetrahedronIndex> first_tetrahedra_extra;  // of those, the first system's
    std::vector<TetrahedronPair> first_contacts;
    bool systems;  // systems_are_independent
    bool motions;  // motions_are_independent
  };
  const Case cases[] = {
      {"apart", {}, {}, {}, true, true},
      {"a contact between them", {}, {}, {pair(0, 1)}, false, true},
      {"a contact with a body of no system", {tetrahedron(8, 8, 8, 8)}, {}, {pair(0, 2)}, true, true},
      {"an element across them", {tetrahedron(3, 4, 5, 6)}, {TetrahedronIndex{2}}, {}, false, false},
      {"an element with a corner in no system", {tetrahedron(2, 3, 8, 1)}, {TetrahedronIndex{2}}, {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<element::Element> elements = {tetrahedron(0, 1, 2, 3), tetrahedron(4, 5, 6, 7)};
    elements.insert(elements.end(), c.extra.begin(), c.extra.end());
    node::Nodes nodes;
    for (int i = 0; i < 9; ++i) nodes.push({static_cast<double>(i), 0.0, 0.0});
    for (std::uint32_t i = 0; i < 9; ++i) nodes.rebuild_neighbours(NodeIndex{i}, elements);
    std::vector<System> systems(2);
    systems[0].nodes = nodes_of({0, 1, 2, 3});
    systems[0].tetrahedra = {TetrahedronIndex{0}};
    systems[0].tetrahedra.insert(systems[0].tetrahedra.end(), c.first_tetrahedra_extra.begin(),
                                 c.first_tetrahedra_extra.end());
    systems[0].contacts = c.first_contacts;
    systems[1].nodes = nodes_of({4, 5, 6, 7});
    systems[1].tetrahedra = {TetrahedronIndex{1}};
    EXPECT_EQ(systems_are_independent(systems, nodes, elements), c.systems);
    EXPECT_EQ(motions_are_independent(systems, nodes, elements), c.motions);
    // One system is always on its own.
    EXPECT_TRUE(motions_are_independent(std::span(systems).first(1), nodes, elements));
  }
}

}  // namespace
}  // namespace vossic::engine
