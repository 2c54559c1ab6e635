/*
 * Supplies the built-in rule set as one block of text, which the caller gets as a view rather than
 * as parsed rules. The text opens with the global `tolfak` value, followed by self-contained
 * blocks from `rule` to `endrule`. Inside a block, points are numbered in reading order, old ones
 * first, and later sections refer to them by number, so inserting or moving a point means
 * renumbering the faces, elements and weights after it. Rule names are not unique: "four
 * Tetrahedron non convex (6)" heads three blocks with different qualities or new-point weights, so
 * a name alone cannot identify a rule.
 */
#include "core/tools/tetrahedralize/rules/rule_parser.hpp"

namespace vossic::tools::tetrahedralize::rules {

// The built-in tetrahedron rules. Each rule lays its first face on the base
// face (0, 0, 0), (1, 0, 0), (0.5, 0.866, 0) and fills towards negative z;
// its tetrahedra are validly oriented (negative triple product), its free
// zone covers them and its deleted and new faces close up. The text keeps
// tabs and blank lines as written; only the parser reads it.
std::string_view tetrahedron_rule_text() {
  // The `RULES` delimiter is needed because names such as "Tetrahedron 60 with edge(1)" contain a
  // parenthesis followed by a quote, which would end a plain raw string. Weights in `freezone2`
  // and `freezonelimit` sum to 1, keeping each result an affine combination of points: in the
  // first rule, `1.6 P4, -0.2 P1, -0.2 P2, -0.2 P3` gives z = 1.6 * -0.816 = -1.3056, beyond the
  // new point. A section using new points must follow `newpoints`. Where a limit is given, it
  // pairs with the free zone entry by entry, so both lists change together; `freeset` numbers
  // count free-zone entries.
  static constexpr std::string_view kText = R"RULES(tolfak 0.5

rule "Free Tetrahedron"

quality 1

mappoints
(0, 0, 0);
(1, 0, 0);
(0.5, 0.866, 0);

mapfaces
(1, 2, 3) del;

newpoints
(0.5, 0.288, -0.816)
	{ 0.333 X1, 0.333 X2, 0.333 X3 }
	{ 0.333 Y1, 0.333 Y2, 0.333 Y3 } { };

newfaces
(4, 1, 2);
(4, 2, 3);
(4, 3, 1);

elements
(1, 2, 3, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1.6 P4, -0.2 P1, -0.2 P2, -0.2 P3 };
{ -0.5 P1, 0.5 P2, 0.5 P3, 0.5 P4 };
{ 0.5 P1, -0.5 P2, 0.5 P3, 0.5 P4 };
{ 0.5 P1, 0.5 P2, -0.5 P3, 0.5 P4 };
endrule

rule "Tetrahedron 60"

quality 1

flags c;

mappoints
(0, 0, 0);
(1, 0, 0) { 0.5 } ;
(0.5, 0.866, 0) { 0.5 };
(0.5, 0.288, -0.816) { 0.5 };

mapfaces
(1, 2, 3) del;
(1, 4, 2) del;

newpoints

newfaces
(1, 4, 3);
(4, 2, 3);

elements
(1, 2, 3, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ -0.35 P1, 0.45 P2, 0.45 P3, 0.45 P4 };
{ 0.45 P1, -0.35 P2, 0.45 P3, 0.45 P4 };
{ -0.05 P1, -0.05 P2, 0.7 P3, 0.4 P4 };


freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 0.3333 P2, 0.3333 P3, 0.3334 P4 };
{ 0.3333 P1, 0.3333 P3, 0.3334 P4 };
{ 0.65 P3, 0.35 P4 };
endrule

rule "Tetrahedron 60 with edge(1)"

quality 1

flags c;

mappoints
(0, 0, 0);
(1, 0, 0) { 0.8 };
(0.5, 0.866, 0) { 0.8 };
(0.5, 0.288, -0.816) { 0.8 };

mapfaces
(1, 2, 3) del;
(1, 4, 2) del;

mapedges
(3, 4);

newpoints

newfaces
(4, 3, 1);
(3, 4, 2);

elements
(1, 2, 3, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ -0.35 P1, 0.45 P2, 0.45 P3, 0.45 P4 };
{ 0.45 P1, -0.35 P2, 0.45 P3, 0.45 P4 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 0.3333 P2, 0.3333 P3, 0.3334 P4 };
{ 0.3333 P1, 0.3333 P3, 0.3334 P4 };
endrule

rule "Tetrahedron Vis a Vis Point (1)"

quality 100

mappoints
(0, 0, 0);
(1, 0, 0) { 0.5 };
(0.5, 0.866, 0) { 0.5 };
(0.5, 0.288, -0.816) { 0.5 };

mapfaces
(1, 2, 3) del;

newpoints

newfaces
(2, 4, 1);
(4, 3, 1);
(3, 4, 2);

elements
(1, 2, 3, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 0.45 P1, 0.45 P2, -0.35 P3, 0.45 P4 };
{ -0.35 P1, 0.45 P2, 0.45 P3, 0.45 P4 };
{ 0.45 P1, -0.35 P2, 0.45 P3, 0.45 P4 };
{ 0.65 P1, -0.15 P2, -0.15 P3, 0.65 P4 };
{ -0.15 P1, 0.65 P2, -0.15 P3, 0.65 P4 };
{ -0.15 P1, -0.15 P2, 0.65 P3, 0.65 P4 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 0.3333 P1, 0.3333 P2, 0.3334 P4 };
{ 0.3333 P2, 0.3333 P3, 0.3334 P4 };
{ 0.3333 P1, 0.3333 P3, 0.3334 P4 };
{ 0.5 P1, 0.5 P4 };
{ 0.5 P2, 0.5 P4 };
{ 0.5 P3, 0.5 P4 };
endrule

rule "Tetrahedron Vis a Vis Point with edge(1)"

quality 1

mappoints
(0, 0, 0);
(1, 0, 0) { 0.5 };
(0.5, 0.866, 0) { 0.5 };
(0.5, 0.288, -0.816) { 0.5 };

mapfaces
(1, 2, 3) del;

mapedges
(1, 4);

newpoints

newfaces
(2, 4, 1);
(4, 3, 1);
(3, 4, 2);

elements
(1, 2, 3, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 0.45 P1, 0.45 P2, -0.35 P3, 0.45 P4 };
{ -0.35 P1, 0.45 P2, 0.45 P3, 0.45 P4 };
{ 0.45 P1, -0.35 P2, 0.45 P3, 0.45 P4 };
{ -0.15 P1, 0.65 P2, -0.15 P3, 0.65 P4 };
{ -0.15 P1, -0.15 P2, 0.65 P3, 0.65 P4 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 0.3333 P1, 0.3333 P2, 0.3334 P4 };
{ 0.3333 P2, 0.3333 P3, 0.3334 P4 };
{ 0.3333 P1, 0.3333 P3, 0.3334 P4 };
{ 0.5 P2, 0.5 P4 };
{ 0.5 P3, 0.5 P4 };
endrule

rule "Tetrahedron Vis a Vis Point with 2 edges (1)"

quality 1

mappoints
(0, 0, 0);
(1, 0, 0) { 0.5 };
(0.5, 0.866, 0) { 0.5 };
(0.5, 0.288, -0.816) { 0.5 };

mapfaces
(1, 2, 3) del;

mapedges
(1, 4);
(2, 4);

newpoints

newfaces
(2, 4, 1);
(4, 3, 1);
(3, 4, 2);

elements
(1, 2, 3, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 0.45 P1, 0.45 P2, -0.35 P3, 0.45 P4 };
{ -0.35 P1, 0.45 P2, 0.45 P3, 0.45 P4 };
{ 0.45 P1, -0.35 P2, 0.45 P3, 0.45 P4 };
{ -0.15 P1, -0.15 P2, 0.65 P3, 0.65 P4 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 0.3333 P1, 0.3333 P2, 0.3334 P4 };
{ 0.3333 P2, 0.3333 P3, 0.3334 P4 };
{ 0.3333 P1, 0.3333 P3, 0.3334 P4 };
{ 0.5 P3, 0.5 P4 };
endrule

rule "Tetrahedron Vis a Vis Point with 3 edges (1)"

quality 1

mappoints
(0, 0, 0);
(1, 0, 0) { 0.5 };
(0.5, 0.866, 0) { 0.5 };
(0.5, 0.288, -0.816) { 0.5 };

mapfaces
(1, 2, 3) del;

mapedges
(1, 4);
(2, 4);
(3, 4);

newpoints

newfaces
(2, 4, 1);
(4, 3, 1);
(3, 4, 2);

elements
(1, 2, 3, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 0.45 P1, 0.45 P2, -0.35 P3, 0.45 P4 };
{ -0.35 P1, 0.45 P2, 0.45 P3, 0.45 P4 };
{ 0.45 P1, -0.35 P2, 0.45 P3, 0.45 P4 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 0.3333 P1, 0.3333 P2, 0.3334 P4 };
{ 0.3333 P2, 0.3333 P3, 0.3334 P4 };
{ 0.3333 P1, 0.3333 P3, 0.3334 P4 };
endrule

rule "Tetrahedron Vis a Vis Triangle (1)"

quality 100

mappoints
(0, 0, 0);
(1, 0, 0) { 0.5 };
(0.5, 0.866, 0) { 0.5 };
(0, 0, -0.8) { 0.5 };
(1, 0, -0.8) { 0.5 };
(0.5, 0.866, -0.8) { 0.5 };

mapfaces
(1, 2, 3) del;
(4, 6, 5) del;

newpoints

newfaces
(2, 4, 1);
(4, 3, 1);
(3, 5, 2);
(5, 4, 2);
(4, 6, 3);
(6, 5, 3);

elements
(1, 2, 3, 4);
(2, 3, 4, 5);
(3, 4, 5, 6);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };
{ 1 P6 };
{ 0.35 P1, 0.35 P2, -0.2 P3, 0.35 P4, 0.35 P5, -0.2 P6 };
{ -0.2 P1, 0.35 P2, 0.35 P3, -0.2 P4, 0.35 P5, 0.35 P6 };
{ 0.35 P1, -0.2 P2, 0.35 P3, 0.35 P4, -0.2 P5, 0.35 P6 };
endrule

rule "Octaeder 1"

quality 100

mappoints
(0, 0, 0);
(1, 0, 0) { 0.95 };
(0.5, 0.866, 0) { 0.95 };
(0.5, -0.2887, -0.8165) { 0.5 };

mapfaces
(1, 2, 3) del;
(1, 4, 2) del;

newpoints
(1, 0.5773, -0.8165)
	{ 1 X3, 1 X4, -1 X1 }
	{ 1 Y3, 1 Y4, -1 Y1 }
	{ 1 Z3, 1 Z4, -1 Z1 };
(0, 0.5773, -0.8165)
	{ 1 X3, 1 X4, -1 X2 }
	{ 1 Y3, 1 Y4, -1 Y2 }
	{ 1 Z3, 1 Z4, -1 Z2 };

newfaces
(6, 3, 1);
(6, 1, 4);
(5, 2, 3);
(5, 4, 2);
(6, 5, 3);
(6, 4, 5);

elements
(3, 4, 1, 2);
(3, 4, 2, 5);
(3, 4, 5, 6);
(3, 4, 6, 1);

freezone
(0, 0, 0) { } { } { };
(1, 0, 0) { } { } { };
(0.5, 0.866, 0) { } { } { };
(0.5, -0.2887, -0.8165) { } { } { };
(1.075, 0.6206, -0.8777) { } { } { };
(-0.075, 0.6206, -0.8777) { } { } { };
endrule

rule "Octaeder 2"

quality 100

mappoints
(0, 0, 0);
(1, 0, 0) { 0.95 };
(0.5, 0.866, 0) { 0.95 };
(0.5, -0.2887, -0.8165) { 0.5 };
(1, 0.5773, -0.8165) { 0.5 };

mapfaces
(1, 2, 3) del;
(1, 4, 2) del;

newpoints
(0, 0.5773, -0.8165)
	{ 1 X3, 1 X4, -1 X2 }
	{ 1 Y3, 1 Y4, -1 Y2 }
	{ 1 Z3, 1 Z4, -1 Z2 };

newfaces
(6, 3, 1);
(6, 1, 4);
(5, 2, 3);
(2, 5, 4);
(6, 5, 3);
(6, 4, 5);

elements
(3, 4, 1, 2);
(3, 4, 2, 5);
(3, 4, 5, 6);
(3, 4, 6, 1);

freezone
(0, 0, 0) { } { } { };
(1, 0, 0) { } { } { };
(0.5, 0.866, 0) { } { } { };
(0.5, -0.2887, -0.8165) { } { } { };
(1, 0.5773, -0.8165) { } { } { };
(-0.075, 0.6206, -0.8777) { } { } { };
(0.5, 0.6639, -0.939) { } { } { };
(-0.15, 0.2886, -0.4083) { } { } { };
endrule

rule "Octaeder 2a"

quality 100

mappoints
(0, 0, 0);
(1, 0, 0) { 0.95 };
(0.5, 0.866, 0) { 0.95 };
(0.5, -0.2887, -0.8165) { 0.5 };
(0, 0.5773, -0.8165) { 0.5 };

mapfaces
(1, 2, 3) del;
(1, 4, 2) del;

newpoints
(1, 0.5773, -0.8165)
	{ 1 X3, 1 X4, -1 X1 }
	{ 1 Y3, 1 Y4, -1 Y1 }
	{ 1 Z3, 1 Z4, -1 Z1 };

newfaces
(1, 5, 3);
(5, 1, 4);
(6, 2, 3);
(6, 4, 2);
(6, 3, 5);
(6, 5, 4);

elements
(3, 4, 1, 2);
(3, 4, 2, 6);
(3, 4, 6, 5);
(3, 4, 5, 1);

freezone
(0, 0, 0) { } { } { };
(1, 0, 0) { } { } { };
(0.5, 0.866, 0) { } { } { };
(0.5, -0.2887, -0.8165) { } { } { };
(0, 0.5773, -0.8165) { } { } { };
(1.075, 0.6206, -0.8777) { } { } { };
(0.5, 0.6639, -0.939) { } { } { };
(1.15, 0.2886, -0.4083) { } { } { };
endrule

rule "Pyramid 1"

quality 100

mappoints
(0, 0, 0);
(1, 0, 0) { 1 };
(0.5, 0.866, 0) { 1 };
(-0.5, 0.866, 0) { 1 };

mapfaces
(1, 2, 3) del;
(1, 3, 4) del;

newpoints
(0.25, 0.433, -0.7)
	{ 0.25 X1, 0.25 X2, 0.25 X3, 0.25 X4 }
	{ 0.25 Y1, 0.25 Y2, 0.25 Y3, 0.25 Y4 }
	{ 0.25 Z1, 0.25 Z2, 0.25 Z3, 0.25 Z4 };

newfaces
(5, 1, 2);
(5, 4, 1);
(5, 2, 3);
(5, 3, 4);

elements
(1, 2, 3, 5);
(1, 3, 4, 5);

freezone
(0, 0, 0) { } { } { };
(1, 0, 0) { } { } { };
(0.5, 0.866, 0) { } { } { };
(-0.5, 0.866, 0) { } { } { };
(0.25, 0.433, -0.9) { } { } { };
(0.25, 0.433, -0.35) { } { } { };
endrule

rule "Tetrahedron 2 times 60"

quality 1

mappoints
(0, 0, 0);
(1, 0, 0) { 0.3 };
(0.5, 0.866, 0) { 0.3 };
(0.5, 0.288, -0.816) { 0.3 };

mapfaces
(1, 2, 3) del;
(1, 4, 2) del;
(2, 4, 3) del;

newpoints

newfaces
(4, 3, 1);

elements
(1, 2, 3, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 0.45 P1, -0.35 P2, 0.45 P3, 0.45 P4 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 0.3333 P1, 0.3333 P3, 0.3334 P4 };
endrule

rule "Fill Tetrahedron (1)"

quality 1

mappoints
(0, 0, 0);
(1, 0, 0) { 0.2 };
(0.5, 0.866, 0) { 0.2 };
(0.5, 0.288, -0.816) { 0.2 };

mapfaces
(1, 2, 3) del;
(1, 4, 2) del;
(2, 4, 3) del;
(3, 4, 1) del;

newpoints

newfaces

elements
(1, 2, 3, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
endrule

rule "Tetrahedron 120 (1)"

quality 1

mappoints
(0, 0, 0);
(1, 0, 0) { 1 };
(0.5, 0.866, 0) { 1 };
(0.5, -0.433, -0.75) { 1 };

mapfaces
(1, 2, 3) del;
(1, 4, 2) del;

newpoints
(0.5, 0.35, -0.65)
	{ 0.25 X1, 0.25 X2, 0.25 X3, 0.25 X4 }
	{ 0.25 Y1, 0.25 Y2, 0.25 Y3, 0.25 Y4 }
	{ 0.25 Z1, 0.25 Z2, 0.25 Z3, 0.25 Z4 };

newfaces
(5, 3, 1);
(5, 1, 4);
(5, 2, 3);
(5, 4, 2);

elements
(1, 2, 3, 5);
(1, 4, 2, 5);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ -0.25 P1, -0.25 P2, 1.5 P5 };
{ -0.1 P1, -0.1 P2, 0.6 P3, 0.6 P4 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };
{ 0.5 P3, 0.5 P4 };
endrule

rule "Tetrahedron 2 times 120 (1)"

quality 100

mappoints
(0, 0, 0);
(1, 0, 0) { 1 };
(0.5, 0.866, 0) { 1 };
(0.5, -0.433, -0.75) { 0.8 };
(1.125, 0.6495, -0.75) { 0.8 };

mapfaces
(1, 2, 3) del;
(1, 4, 2) del;
(2, 5, 3) del;

newpoints
(0.55, 0.3, -0.6)
	{ 0.2 X1, 0.2 X2, 0.2 X3, 0.2 X4, 0.2 X5 }
	{ 0.2 Y1, 0.2 Y2, 0.2 Y3, 0.2 Y4, 0.2 Y5 }
	{ 0.2 Z1, 0.2 Z2, 0.2 Z3, 0.2 Z4, 0.2 Z5 };

newfaces
(6, 3, 1);
(6, 1, 4);
(6, 4, 2);
(6, 2, 5);
(6, 5, 3);

elements
(1, 2, 3, 6);
(1, 4, 2, 6);
(2, 5, 3, 6);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };
{ -0.2 P1, -0.2 P2, -0.1 P3, 1.5 P6 };
{ -0.1 P1, -0.1 P2, 0.6 P3, 0.6 P4 };
{ -0.1 P2, -0.1 P3, 0.6 P1, 0.6 P5 };
endrule

rule "four Tetrahedron non convex (4)"

quality 4
flags l;

mappoints
(0, 0, 0);
(1, 0, 0) { 0.1 };
(0.5, 1, 0) { 0.1 };
(0.5, 0, -1) { 0.1 };
(0.5, 0.3, -0.3) { 0.1 };

mapfaces
(1, 2, 3) del;
(1, 4, 2) del;
(1, 5, 4) del;
(1, 3, 5) del;


newpoints
(0.5, 0.1, -0.1)
	 { 0.333 X1, 0.333 X2, 0.334 X5 }
	 { 0.333 Y1, 0.333 Y2, 0.334 Y5 }
	 { 0.333 Z1, 0.333 Z2, 0.334 Z5 };

newfaces
(6, 2, 3) del;
(6, 4, 2) del;
(6, 5, 4) del;
(6, 3, 5) del;


elements
(1, 2, 3, 6);
(1, 4, 2, 6);
(1, 5, 4, 6);
(1, 3, 5, 6);


freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };
{ 1.5 P6, -0.5 P1 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };
{ 1 P6 };



freeset
1 6 2 3;

freeset
1 6 3 5;

freeset
1 6 5 4;

freeset
1 6 4 2;

endrule

rule "five Tetrahedron non convex (4)"

quality 4

flags l;

mappoints
(0, 0, 0);
(1, 0, 0) { 0.5 };
(0.5, 0.866, 0) { 0.5 };
(-0.309, 0.7558, -0.5774) { 0.5 };
(-0.309, -0.1784, -0.9342) { 0.5 };
(0.5, -0.6455, -0.5774) { 0.5 };

mapfaces
(1, 2, 3) del;
(1, 3, 4) del;
(1, 4, 5) del;
(1, 5, 6) del;
(1, 6, 2) del;

newpoints
(0.1382, 0.0798, -0.2089)
	{ 0.5 X1, 0.1 X2, 0.1 X3, 0.1 X4, 0.1 X5, 0.1 X6 }
	{ 0.5 Y1, 0.1 Y2, 0.1 Y3, 0.1 Y4, 0.1 Y5, 0.1 Y6 }
	{ 0.5 Z1, 0.1 Z2, 0.1 Z3, 0.1 Z4, 0.1 Z5, 0.1 Z6 };

newfaces
(7, 2, 3);
(7, 6, 2);
(7, 3, 4);
(7, 4, 5);
(7, 5, 6);

elements
(1, 2, 3, 7);
(1, 3, 4, 7);
(1, 4, 5, 7);
(1, 5, 6, 7);
(1, 6, 2, 7);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };
{ 1 P6 };
{ 1.5 P7, -0.5 P1 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };
{ 1 P6 };
{ 1 P7 };

freeset
1 7 2 3;

freeset
1 7 3 4;

freeset
1 7 4 5;

freeset
1 7 5 6;

freeset
1 7 6 2;
endrule

rule "four Tetrahedron non convex (6)"

quality 6

flags l;

mappoints
(0, 0, 0);
(1, 0, 0) { 0.5 };
(0.5, 0.866, 0) { 0.5 };
(0, 0.5773, -0.8165) { 0.5 };
(0.5, -0.2887, -0.8165) { 0.5 };

mapfaces
(1, 2, 3) del;
(1, 3, 4) del;
(1, 4, 5) del;
(1, 5, 2) del;

newpoints
(0.25, 0.1443, -0.2041)
	{ 0.5 X1, 0.125 X2, 0.125 X3, 0.125 X4, 0.125 X5 }
	{ 0.5 Y1, 0.125 Y2, 0.125 Y3, 0.125 Y4, 0.125 Y5 }
	{ 0.5 Z1, 0.125 Z2, 0.125 Z3, 0.125 Z4, 0.125 Z5 };

newfaces
(6, 2, 3);
(6, 5, 2);
(6, 3, 4);
(6, 4, 5);

elements
(1, 2, 3, 6);
(1, 3, 4, 6);
(1, 4, 5, 6);
(1, 5, 2, 6);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };
{ 1.5 P6, -0.5 P1 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };
{ 1 P6 };

freeset
1 6 2 3;

freeset
1 6 3 4;

freeset
1 6 4 5;

freeset
1 6 5 2;
endrule

rule "four Tetrahedron non convex (6)"

quality 100

mappoints
(0, 0, 0);
(1, 0, 0) { 0.5 };
(0.5, 0.866, 0) { 0.5 };
(0, 0.5773, -0.8165) { 0.5 };
(0.5, -0.2887, -0.8165) { 0.5 };

mapfaces
(1, 2, 3) del;
(1, 3, 4) del;
(1, 4, 5) del;
(1, 5, 2) del;

newpoints
(0.45, 0.2598, -0.3674)
	{ 0.1 X1, 0.225 X2, 0.225 X3, 0.225 X4, 0.225 X5 }
	{ 0.1 Y1, 0.225 Y2, 0.225 Y3, 0.225 Y4, 0.225 Y5 }
	{ 0.1 Z1, 0.225 Z2, 0.225 Z3, 0.225 Z4, 0.225 Z5 };

newfaces
(6, 2, 3);
(6, 5, 2);
(6, 3, 4);
(6, 4, 5);

elements
(1, 2, 3, 6);
(1, 3, 4, 6);
(1, 4, 5, 6);
(1, 5, 2, 6);

orientations
(2, 3, 6, 4);
(3, 4, 6, 5);
(4, 5, 6, 2);
(5, 2, 6, 3);
(1, 2, 3, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };
{ 1.5 P6, -0.5 P1 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };
{ 1 P6 };

freeset
1 6 2 3;

freeset
1 6 3 4;

freeset
1 6 4 5;

freeset
1 6 5 2;
endrule

rule "three Tetrahedron non convex (4)"

quality 4

flags l;

mappoints
(0, 0, 0);
(1, 0, 0) { 0.5 };
(0.5, 0.866, 0) { 0.5 };
(0.5, 0.2887, -0.8165) { 0.5 };

mapfaces
(1, 2, 3) del;
(1, 3, 4) del;
(1, 4, 2) del;

newpoints
(0.3333, 0.1924, -0.1361)
	{ 0.5 X1, 0.1667 X2, 0.1667 X3, 0.1667 X4 }
	{ 0.5 Y1, 0.1667 Y2, 0.1667 Y3, 0.1667 Y4 }
	{ 0.5 Z1, 0.1667 Z2, 0.1667 Z3, 0.1667 Z4 };

newfaces
(5, 2, 3);
(5, 4, 2);
(5, 3, 4);

elements
(1, 2, 3, 5);
(1, 3, 4, 5);
(1, 4, 2, 5);

orientations
(1, 2, 3, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1.5 P5, -0.5 P1 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };

freeset
1 5 2 3;

freeset
1 5 3 4;

freeset
1 5 4 2;
endrule

rule "three Tetrahedron non convex (6)"

quality 100

mappoints
(0, 0, 0);
(1, 0, 0) { 0.5 };
(0.5, 0.866, 0) { 0.5 };
(0.5, 0.2887, -0.8165) { 0.5 };

mapfaces
(1, 2, 3) del;
(1, 3, 4) del;
(1, 4, 2) del;

newpoints
(0.6, 0.3464, -0.245)
	{ 0.1 X1, 0.3 X2, 0.3 X3, 0.3 X4 }
	{ 0.1 Y1, 0.3 Y2, 0.3 Y3, 0.3 Y4 }
	{ 0.1 Z1, 0.3 Z2, 0.3 Z3, 0.3 Z4 };

newfaces
(5, 2, 3);
(5, 4, 2);
(5, 3, 4);

elements
(1, 2, 3, 5);
(1, 3, 4, 5);
(1, 4, 2, 5);

orientations
(1, 2, 3, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1.5 P5, -0.5 P1 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };

freeset
1 5 2 3;

freeset
1 5 3 4;

freeset
1 5 4 2;
endrule

rule "four Tetrahedron non convex (6)"

quality 100

mappoints
(0, 0, 0);
(1, 0, 0) { 0.5 };
(0.5, 0.866, 0) { 0.5 };
(0, 0.5773, -0.8165) { 0.5 };
(0.5, -0.2887, -0.8165) { 0.5 };

mapfaces
(1, 2, 3) del;
(1, 3, 4) del;
(1, 4, 5) del;
(1, 5, 2) del;

newpoints
(0.35, 0.2021, -0.2858)
	{ 0.3 X1, 0.175 X2, 0.175 X3, 0.175 X4, 0.175 X5 }
	{ 0.3 Y1, 0.175 Y2, 0.175 Y3, 0.175 Y4, 0.175 Y5 }
	{ 0.3 Z1, 0.175 Z2, 0.175 Z3, 0.175 Z4, 0.175 Z5 };

newfaces
(6, 2, 3);
(6, 5, 2);
(6, 3, 4);
(6, 4, 5);

elements
(1, 2, 3, 6);
(1, 3, 4, 6);
(1, 4, 5, 6);
(1, 5, 2, 6);

orientations
(2, 3, 6, 4);
(4, 5, 6, 2);

freezone
(0, 0, 0) { } { } { };
(1, 0, 0) { } { } { };
(0.5, 0.866, 0) { } { } { };
(0, 0.5773, -0.8165) { } { } { };
(0.5, -0.2887, -0.8165) { } { } { };
(0.525, 0.3032, -0.4287) { } { } { };

freeset
1 6 2 3;

freeset
1 6 3 4;

freeset
1 6 4 5;

freeset
1 6 5 2;
endrule

rule "Tetrahedron 2 in 60 (12)"

quality 100

mappoints
(0, 0, 0);
(1, 0, 0) { 0.5 };
(0.5, 0.866, 0) { 0.5 };
(0.5, 0.288, -0.816) { 0.5 };

mapfaces
(1, 2, 3) del;
(1, 4, 2) del;

newpoints
(0.5, 0.7501, -0.5304)
	{ -0.15 X1, -0.15 X2, 0.65 X3, 0.65 X4 }
	{ -0.15 Y1, -0.15 Y2, 0.65 Y3, 0.65 Y4 }
	{ -0.15 Z1, -0.15 Z2, 0.65 Z3, 0.65 Z4 };

newfaces
(5, 3, 1);
(5, 1, 4);
(5, 2, 3);
(5, 4, 2);

elements
(1, 2, 3, 5);
(1, 2, 5, 4);

freezone2
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1.4 P5, -0.2 P1, -0.2 P2 };

freezonelimit
{ 1 P1 };
{ 1 P2 };
{ 1 P3 };
{ 1 P4 };
{ 1 P5 };

freeset
1 2 3 5;

freeset
1 2 4 5;
endrule

rule "Tetrahedron 120, but more than 180 (13)"

quality 100

mappoints
(0, 0, 0);
(1, 0, 0) { 1 };
(0.5, 0.866, 0) { 1 };
(0.5, -0.433, 0.75) { 1 };

mapfaces
(1, 2, 3) del;
(1, 4, 2);

newpoints
(0.5, 0.288, -0.816)
	{ 0.333 X1, 0.333 X2, 0.333 X3 }
	{ 0.333 Y1, 0.333 Y2, 0.333 Y3 }
	{ };

newfaces
(5, 1, 2);
(5, 3, 1);
(5, 2, 3);

elements
(1, 2, 3, 5);

freezone
(0, 0, 0) { } { } { };
(1, 0, 0) { } { } { };
(0.5, 0.866, 0) { } { } { };
(0.5, 0.288, -1) { } { } { };
endrule

rule "Free Tetrahedron (14)"

quality 100

mappoints
(0, 0, 0);
(1, 0, 0) { 1 };
(0.5, 0.866, 0) { 1 };

mapfaces
(1, 2, 3) del;

newpoints
(0.5, 0.288, -0.6)
	{ 0.333 X1, 0.333 X2, 0.333 X3 }
	{ 0.333 Y1, 0.333 Y2, 0.333 Y3 }
	{ };

newfaces
(4, 1, 2);
(4, 3, 1);
(4, 2, 3);

elements
(1, 2, 3, 4);

freezone
(0, 0, 0) { } { } { };
(1, 0, 0) { } { } { };
(0.5, 0.866, 0) { } { } { };
(0.5, 0.288, -0.8) { } { } { };
endrule

rule "Free Tetrahedron (15)"

quality 100

mappoints
(0, 0, 0);
(1, 0, 0) { 1 };
(0.5, 0.866, 0) { 1 };

mapfaces
(1, 2, 3) del;

newpoints
(0.5, 0.288, -0.4)
	{ 0.333 X1, 0.333 X2, 0.333 X3 }
	{ 0.333 Y1, 0.333 Y2, 0.333 Y3 }
	{ };

newfaces
(4, 1, 2);
(4, 3, 1);
(4, 2, 3);

elements
(1, 2, 3, 4);

freezone
(0, 0, 0) { } { } { };
(1, 0, 0) { } { } { };
(0.5, 0.866, 0) { } { } { };
(0.5, 0.288, -0.6) { } { } { };
endrule
)RULES";
  // The view is returned by value, but its bytes belong to a string literal with static storage,
  // so it and any slice of it stay valid for the whole run and nobody has to free them. No text is
  // copied, and since `kText` is a compile-time constant its length is not measured again on each
  // call. The length leaves out the literal's terminating null, so a reader must stop at `size()`;
  // the last byte in the view is the line feed after the final `endrule`.
  return kText;
}

}  // namespace vossic::tools::tetrahedralize::rules
