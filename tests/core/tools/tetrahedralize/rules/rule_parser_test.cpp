/*
 * Feeds rule texts to the parser and checks either the stored rule or the exact error. Sections
 * holds the parts of a small valid rule and rule_text joins them, so a test replaces the parts it
 * examines and parses the result through parse_rules or parse_one. Below that level, check_numbers
 * is tried on a RuleText built by hand, and RuleReader on single numbers, where the position after
 * reading matters as much as the value. Error offsets count bytes from the start of the text given
 * to the parser or reader.
 */
#include "core/tools/tetrahedralize/rules/rule_parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tools/tetrahedralize/rules/rule_reader.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

// A small valid rule: one deleted base face, one new point and three new faces.
constexpr std::string_view kMappoints = "mappoints (0, 0, 0); (1, 0, 0); (0.5, 0.866, 0);\n";
constexpr std::string_view kMapfaces = "mapfaces (1, 2, 3) del;\n";
constexpr std::string_view kNewpoints = "newpoints (0.5, 0.288, -0.816);\n";
// The edges at point 4 run both ways and cancel, which leaves 1-2, 2-3 and 3-1, the edges of the
// deleted base face. Leaving out one triangle makes the rule open.
constexpr std::string_view kNewfaces = "newfaces (4, 1, 2); (4, 2, 3); (4, 3, 1);\n";
constexpr std::string_view kElements = "elements (1, 2, 3, 4);\n";
constexpr std::string_view kZone = "freezone2 { 1 P1 }; { 1 P2 }; { 1 P3 }; { 1 P4 };\n";

// By default the sections form a valid rule, so a test replaces just what it examines. extra lands
// after the free zone and before endrule.
struct Sections {
  std::string mappoints{kMappoints};
  std::string mapfaces{kMapfaces};
  std::string newpoints{kNewpoints};
  std::string newfaces{kNewfaces};
  std::string elements{kElements};
  std::string zone{kZone};
  std::string extra;
};

std::string rule_text(const Sections& s) {
  return "rule \"t\"\n" + s.mappoints + s.mapfaces + s.newpoints + s.newfaces + s.elements + s.zone + s.extra +
         "endrule\n";
}

VolumeRule parse_one(const std::string& text) {
  auto set = parse_rules(text);
  EXPECT_TRUE(set.has_value()) << (set ? "" : debug_string(set.error()));
  // A failed expectation does not return by itself, so the empty rule keeps the caller from
  // reading a missing set or entry.
  if (!set || set->rules.size() != 1) return {};
  return set->rules[0];
}

TEST(RuleParser, ValidTextsGiveTheirRules) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t rules;
    double tolfak;
  };
  // Outside a rule unknown words are skipped, even bytes that are not UTF-8. tolfak belongs to the
  // whole set, so it also counts after the rules, and it is 1.0 when absent.
  const Case cases[] = {
      {"empty text", "", 0, 1.0},
      {"only unknown words", "some words\n\t(1, 2) \xff\xfe here", 0, 1.0},
      {"a tolfak line", "tolfak 0.25", 0, 0.25},
      {"a rule without tolfak", rule_text({}), 1, 1.0},
      {"tolfak after the rule", rule_text({}) + "tolfak 2", 1, 2.0},
  };
  for (const Case& c : cases) {
    const auto set = parse_rules(c.text);
    ASSERT_TRUE(set.has_value()) << c.what << ": " << debug_string(set.error());
    EXPECT_EQ(set->rules.size(), c.rules) << c.what;
    EXPECT_EQ(set->tolfak, c.tolfak) << c.what;
  }
}

TEST(RuleParser, FailuresNameTheFirstProblem) {
  const auto malformed = [](const char* reason) { return RuleParseError::malformed("t", reason); };
  Sections quad;
  quad.mapfaces = "mapfaces (1, 2, 3, 4);\n";
  Sections triangle_element;
  triangle_element.elements = "elements (1, 2, 3);\n";
  Sections spaced_point;
  // Separators are skipped without being checked: 1 is read, 2 is taken as the separator, 3 is
  // read, the bracket is the next separator, and the third number then meets the semicolon, where
  // the error is reported.
  spaced_point.mappoints = "mappoints (1 2 3);";
  Sections zero_index;
  // The expected offset for this index lies just past the 0, not on it.
  zero_index.newpoints = "newpoints (0.5, 0.288, -0.816) { 1 P0 } { } { };\n";
  Sections long_limit;
  long_limit.extra = "freezonelimit { 1 P1 }; { 1 P2 }; { 1 P3 }; { 1 P4 }; { 1 P1 };\n";
  Sections early_limit;
  // When the limit is read the zone is still empty, so a single entry is already one too many.
  early_limit.zone = "freezonelimit { 1 P1 };\n" + std::string(kZone);
  Sections no_zone;
  no_zone.zone = "";
  Sections open_faces;
  open_faces.newfaces = "newfaces (4, 1, 2); (4, 2, 3);\n";
  Sections unknown;
  unknown.extra = "dxx\n";

  const std::string spaced = rule_text(spaced_point);
  const std::string zero = rule_text(zero_index);
  struct Case {
    const char* what;
    std::string text;
    RuleParseError error;
  };
  const Case cases[] = {
      {"a rule name at the end", "rule \"x\"", RuleParseError::unexpected_end()},
      {"a rule without quotes", "rule x", RuleParseError::unexpected_end()},
      {"a rule with one quote", "rule \"x", RuleParseError::unexpected_end()},
      {"a rule without endrule", "rule \"x\" quality 1", RuleParseError::unexpected_end()},
      {"a bad tolfak", "tolfak x", RuleParseError::invalid_number(7)},
      {"a number as a separator", spaced, RuleParseError::invalid_number(spaced.find(';'))},
      {"a term index of zero", zero, RuleParseError::invalid_number(zero.find("P0") + 2)},
      {"an unknown word in a rule", rule_text(unknown), RuleParseError::unknown_keyword("t", "dxx")},
      {"a non-UTF-8 word in a rule", "rule \"t\" \xff", RuleParseError::unknown_keyword("t", "")},
      {"a quadrilateral face", rule_text(quad), malformed("quadrilateral faces are not supported")},
      {"a triangle element", rule_text(triangle_element), malformed("only tetrahedral elements are supported")},
      {"a longer limit", rule_text(long_limit), malformed("the free-zone limit has more points than the free zone")},
      {"a limit before the zone", rule_text(early_limit),
       malformed("the free-zone limit has more points than the free zone")},
      {"no free zone", rule_text(no_zone), malformed("the rule has no free zone")},
      {"faces that stay open", rule_text(open_faces), RuleParseError::open_faces("t")},
  };
  for (const Case& c : cases) {
    const auto set = parse_rules(c.text);
    ASSERT_FALSE(set.has_value()) << c.what;
    EXPECT_EQ(set.error(), c.error) << c.what << ": " << debug_string(set.error());
  }
}

TEST(RuleParser, SectionsStoreWhatTheyRead) {
  Sections s;
  // The last brace group wins, so point 2 gets 0.25; a point without one gets 1.0.
  s.mappoints = "mappoints (0, 0, 0); (1, 0, 0) {0.5} {0.25}; (0.5, 0.866, 0) { 0.1 };\n";
  // dxx still marks the face as deleted, although the same word standing alone in a rule is an
  // unknown keyword.
  s.mapfaces = "mapfaces (1, 2, 3) dxx;\n";
  s.newpoints = "newpoints (0.5, 0.288, -0.816) { 0.5 X3 0.5 X2 } { 0.333 y1, 0.667 Y3 } { 1 Q1 };\n";
  s.newfaces = "newfaces (4, 1, 2) del; (4, 2, 3); (4, 3, 1);\n";
  s.extra = "quality -3\nflags lc ;\n";
  const VolumeRule rule = parse_one(rule_text(s));
  EXPECT_EQ(rule.tolerances, (std::vector<double>{1.0, 0.25, 0.1}));
  EXPECT_EQ(rule.deleted_faces, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(rule.quality, -3);
  EXPECT_EQ(rule.flags, (std::vector<char>{'l', 'c'}));
  // Three rows hold x, y and z of the one new point, nine columns x, y and z of the three old
  // ones: X2 is column 3 · (2 - 1) = 3, and Y3 is 3 · 2 + 1 = 7.
  ASSERT_EQ(rule.transformation.rows, 3u);
  ASSERT_EQ(rule.transformation.columns, 9u);
  // Two terms without a comma; lower-case letters; unknown letters add nothing.
  EXPECT_EQ(rule.transformation.at(0, 6), 0.5);
  EXPECT_EQ(rule.transformation.at(0, 3), 0.5);
  EXPECT_EQ(rule.transformation.at(1, 1), static_cast<double>(0.333f));
  EXPECT_EQ(rule.transformation.at(1, 7), static_cast<double>(0.667f));
  for (std::size_t c = 0; c < 9; ++c) EXPECT_EQ(rule.transformation.at(2, c), 0.0);
}

TEST(RuleParser, MatrixEntriesOutsideTheTableAreDropped) {
  Sections s;
  // P4 reaches columns 10 to 12 of a 9-column table; an index near 2^64/3
  // must not wrap into range either.
  s.newpoints = "newpoints (0.5, 0.288, -0.816) { 1 P4, 2 X6148914691236517206 } { } { 3 Z3 };\n";
  // Three times the large index is 2^64 + 2, which 64-bit arithmetic would turn into 2. The text
  // must still parse, so an index out of range is dropped and not reported.
  const VolumeRule rule = parse_one(rule_text(s));
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 9; ++c) EXPECT_EQ(rule.transformation.at(r, c), (r == 2 && c == 8) ? 3.0 : 0.0);
  }
}

TEST(RuleParser, CheckNumbersReportsTheFirstFailingReason) {
  // A text that passes: four points, three of them old, with face 1 old and face 2 new. The cases
  // break it through their change function.
  const auto base = [] {
    RuleText text;
    text.name = "t";
    text.points = {{0, 0, 0}, {1, 0, 0}, {0.5, 0.866, 0}, {0.5, 0.288, -0.816}};
    text.old_point_count = 3;
    text.tolerances = {1, 1, 1};
    text.faces = {{1, 2, 3}, {4, 1, 2}};
    text.old_face_count = 1;
    text.deleted_faces = {1};
    text.elements = {{1, 2, 3, 4}};
    text.free_zone = {{0, 0, 0}};
    return text;
  };
  struct Case {
    const char* reason;
    void (*change)(RuleText&);
  };
  const Case cases[] = {
      {"the rule has no old face", [](RuleText& t) { t.old_face_count = 0; }},
      {"a face refers to a missing point",
       [](RuleText& t) {
         // Points are numbered from 1 to 4, so 5 is one too many and, in the next case, 0 one too
         // few.
         t.faces[1] = {5, 1, 2};
       }},
      {"a face refers to a missing point",
       [](RuleText& t) {
         t.faces[1] = {0, 1, 2};
       }},
      {"an old face refers to a new point",
       [](RuleText& t) {
         t.faces[0] = {1, 2, 4};
       }},
      {"an edge refers to a missing old point",
       [](RuleText& t) {
         t.edges = {{1, 4}};
       }},
      {"an element or orientation refers to a missing point",
       [](RuleText& t) {
         t.elements = {{1, 2, 3, 5}};
       }},
      {"an element or orientation refers to a missing point",
       [](RuleText& t) {
         t.orientations = {{0, 1, 2, 3}};
       }},
      {"a deleted face is not an old face", [](RuleText& t) { t.deleted_faces = {2}; }},
      {"a free set refers to a missing free-zone point",
       [](RuleText& t) {
         t.free_sets = {{1, 2}};
       }},
      {"the rule has no free zone", [](RuleText& t) { t.free_zone.clear(); }},
      // The earlier test wins when two fail.
      {"a face refers to a missing point",
       [](RuleText& t) {
         t.faces[1] = {9, 1, 2};
         t.free_zone.clear();
       }},
  };
  // The unchanged text must pass, so that each failure below comes from its change.
  EXPECT_FALSE(check_numbers(base()).has_value());
  for (const Case& c : cases) {
    RuleText text = base();
    c.change(text);
    const auto failure = check_numbers(text);
    ASSERT_TRUE(failure.has_value()) << c.reason;
    EXPECT_EQ(*failure, RuleParseError::malformed("t", c.reason));
  }
}

TEST(RuleReader, NumbersReadAsTheirTokens) {
  struct Case {
    const char* text;
    double value;
    std::size_t end;
  };
  // end is where the reader stops. An exponent without digits is not part of the number, so 2e and
  // 2e+x give 2 and stop at 1; leading blanks count, so 0.333 after two blanks ends at 7.
  const Case reals[] = {
      {"5.", 5.0, 2},     {".5", 0.5, 2}, {"-.5", -0.5, 3}, {"+2", 2.0, 2},        {"1e3", 1000.0, 3},
      {"1E-2,", 0.01, 4}, {"2e", 2.0, 1}, {"2e+x", 2.0, 1}, {"  0.333", 0.333, 7},
  };
  for (const Case& c : reals) {
    RuleReader reader{c.text, 0};
    const auto value = reader.real();
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
    EXPECT_EQ(reader.position, c.end) << c.text;
  }
  struct Failure {
    const char* text;
    std::size_t offset;
  };
  // A failure points at the start of the token, after the blanks: a lone sign behind one blank
  // gives 1.
  for (const Failure& f : {Failure{"", 0}, Failure{"  ", 2}, Failure{" -", 1}, Failure{" .", 1}, Failure{"x", 0}}) {
    RuleReader reader{f.text, 0};
    EXPECT_EQ(reader.real().error(), RuleParseError::invalid_number(f.offset)) << f.text;
  }
  // 4294967296 is one above the largest 32-bit value, which is read below; a minus sign is refused
  // as well.
  for (const Failure& f : {Failure{" -1", 1}, Failure{"4294967296", 0}, Failure{"+", 0}, Failure{"", 0}}) {
    RuleReader reader{f.text, 0};
    EXPECT_EQ(reader.integer().error(), RuleParseError::invalid_number(f.offset)) << f.text;
  }
  RuleReader big{"4294967295", 0};
  EXPECT_EQ(big.integer().value(), 4294967295u);
  RuleReader coefficient{"0.333", 0};
  // coefficient rounds to single precision, which is why 0.333 comes back slightly larger; real
  // keeps the double.
  EXPECT_EQ(coefficient.coefficient().value(), 0.3330000042915344);
  RuleReader signed_quality{"-3", 0};
  EXPECT_EQ(signed_quality.signed_integer().value(), -3);
}

TEST(RuleParser, RuleNamesAreDecodedLeniently) {
  Sections s;
  std::string text = rule_text(s);
  // The stray byte FF becomes U+FFFD, which is EF BF BD in UTF-8, and the valid pair C3 A9
  // survives; the rule still parses.
  text.replace(text.find("\"t\""), 3, "\"a\xff\xc3\xa9\"");
  const auto set = parse_rules(text);
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->rules[0].name, "a\xef\xbf\xbd\xc3\xa9");
}

TEST(RuleParseError, DebugFormNamesTheVariantAndFields) {
  EXPECT_EQ(debug_string(RuleParseError::unexpected_end()), "UnexpectedEnd");
  EXPECT_EQ(debug_string(RuleParseError::invalid_number(12)), "InvalidNumber { offset: 12 }");
  EXPECT_EQ(debug_string(RuleParseError::unknown_keyword("r", "k")), "UnknownKeyword { rule: \"r\", keyword: \"k\" }");
  // Quotes inside a field come out escaped with a backslash, so the end of the printed field stays
  // clear.
  EXPECT_EQ(debug_string(RuleParseError::malformed("a \"b\"", "why")),
            "Malformed { rule: \"a \\\"b\\\"\", reason: \"why\" }");
  EXPECT_EQ(debug_string(RuleParseError::open_faces("r")), "OpenFaces { rule: \"r\" }");
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::rules
