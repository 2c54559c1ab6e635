/*
 * Turns the text of one rule, from just after its name to `endrule`, into a compiled VolumeRule. A
 * loop takes one keyword at a time and hands it to a section method, which stores what it reads in
 * a RuleText shared by the sections. They all advance the same RuleReader, so the order of the
 * reads is the grammar. Some sections build on earlier ones: free-zone weights refer to the points
 * read so far, and limits replace entries put in place by the free zone. The collected text is
 * checked and compiled at `endrule`; the first error ends the reading.
 */
#include "core/tools/tetrahedralize/rules/rule_body.hpp"

#include <string>
#include <utility>

#include "core/tools/tetrahedralize/rules/rule_entries.hpp"
#include "core/tools/tetrahedralize/rules/rule_parser.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

// Reads one rule body after its name, up to and including `endrule`.
class RuleBodyReader {
 public:
  // The name goes in first because section errors quote it. The reader is held by reference, so on
  // success the caller's position stands just past `endrule`.
  RuleBodyReader(RuleReader& reader, std::string name) : reader_(reader) { rule_.name = std::move(name); }

  ParseResult<VolumeRule> read() {
    for (;;) {
      // A word runs to the next blank, so a keyword must be set off from its first entry:
      // `mappoints(0,0,0);` would come back as one unknown word.
      const auto keyword = reader_.word();
      if (!keyword) return std::unexpected(RuleParseError::unexpected_end());
      if (*keyword == "endrule") return finish();
      auto section = read_section(*keyword);
      if (!section) return std::unexpected(section.error());
    }
  }

 private:
  using Entry = ParseResult<void> (RuleBodyReader::*)();

  ParseResult<void> read_section(std::string_view keyword) {
    if (keyword == "quality") {
      const auto quality = reader_.signed_integer();
      if (!quality) return std::unexpected(quality.error());
      rule_.quality = *quality;
      return {};
    }
    if (keyword == "flags") return flags();
    if (keyword == "freeset") return freeset();
    if (keyword == "mappoints") return entries('(', &RuleBodyReader::mappoint);
    if (keyword == "newpoints") return entries('(', &RuleBodyReader::newpoint);
    if (keyword == "mapfaces") return entries('(', &RuleBodyReader::mapface);
    if (keyword == "newfaces") return entries('(', &RuleBodyReader::newface);
    if (keyword == "mapedges") return entries('(', &RuleBodyReader::mapedge);
    if (keyword == "elements") return entries('(', &RuleBodyReader::element);
    if (keyword == "orientations") return entries('(', &RuleBodyReader::orientation);
    if (keyword == "freezone") return entries('(', &RuleBodyReader::freezone_point);
    if (keyword == "freezone2") {
      auto read = entries('{', &RuleBodyReader::freezone2_entry);
      // Starts the limit weights as a copy of the zone weights, so without `freezonelimit` these
      // points have a limit equal to the zone. `freezonelimit` has to come later, as this copy
      // would overwrite its weights.
      if (read) rule_.limit_coefficients = rule_.free_zone_coefficients;
      return read;
    }
    if (keyword == "freezonelimit") {
      // Restarting the count pairs the first limit entry with the first free-zone point again.
      limit_entry_ = 0;
      return entries('{', &RuleBodyReader::limit_entry);
    }
    const std::string shown = is_valid_utf8(keyword) ? std::string(keyword) : std::string();
    return std::unexpected(RuleParseError::unknown_keyword(rule_.name, shown));
  }

  // Entries opened by `open`: the section ends at the first other non-blank.
  ParseResult<void> entries(char open, Entry entry) {
    for (;;) {
      reader_.skip_blanks();
      // The foreign character is left unread, as it begins the next keyword. At the end of the
      // text peek() is empty and differs from `open` too, so the section ends normally and read()
      // reports the missing `endrule`.
      if (reader_.peek() != open) return {};
      ++reader_.position;
      auto read = (this->*entry)();
      if (!read) return read;
    }
  }

  ParseResult<void> flags() {
    for (;;) {
      // character() skips blanks, so `a b;` stores the flags a and b.
      const auto c = reader_.character();
      if (!c) return std::unexpected(c.error());
      if (*c == ';') return {};
      rule_.flags.push_back(*c);
    }
  }

  ParseResult<void> freeset() {
    std::vector<std::uint32_t> numbers;
    for (;;) {
      reader_.skip_blanks();
      if (reader_.peek() == ';') {
        ++reader_.position;
        rule_.free_sets.push_back(std::move(numbers));
        return {};
      }
      // Blanks alone part the numbers: in `1, 2;` the comma is tried as a number and fails.
      const auto number = reader_.integer();
      if (!number) return std::unexpected(number.error());
      numbers.push_back(*number);
    }
  }

  ParseResult<void> mappoint() {
    const auto p = point(reader_);
    if (!p) return std::unexpected(p.error());
    rule_.points.push_back(*p);
    ++rule_.old_point_count;
    // Stays 1.0 when the point has no brace, so `tolerances` keeps one entry per old point.
    // `(0,0,0) { 0.5 };` gives 0.5, and of several braces the last one counts.
    double tolerance = 1.0;
    for (;;) {
      const auto c = reader_.character();
      if (!c) return std::unexpected(c.error());
      if (*c == ';') break;
      if (*c != '{') continue;
      const auto value = reader_.real();
      if (!value) return std::unexpected(value.error());
      tolerance = *value;
      if (const auto close = reader_.character(); !close) return std::unexpected(close.error());
    }
    rule_.tolerances.push_back(tolerance);
    return {};
  }

  ParseResult<void> newpoint() {
    const auto p = point(reader_);
    if (!p) return std::unexpected(p.error());
    rule_.points.push_back(*p);
    // Counts new points apart from old ones because matrix rows are numbered by new point: the
    // second gets j = 1 and fills rows 4 to 6.
    const std::uint64_t j = new_point_count_++;
    return blocks_to_semicolon(&rule_.matrix_entries, j);
  }

  // Characters up to `;`, where `{` opens a transformation block; the block
  // is stored in `target` unless that is null.
  ParseResult<void> blocks_to_semicolon(std::vector<MatrixEntry>* target, std::uint64_t new_point) {
    std::vector<MatrixEntry> discarded;
    for (;;) {
      const auto c = reader_.character();
      if (!c) return std::unexpected(c.error());
      if (*c == ';') return {};
      if (*c != '{') continue;
      // A block is parsed even when its entries are discarded, so a malformed number in it still
      // fails the rule.
      auto block = matrix_block(reader_, new_point, target ? *target : discarded);
      if (!block) return block;
    }
  }

  ParseResult<void> mapface() {
    const auto face = triangle(reader_, rule_.name);
    if (!face) return std::unexpected(face.error());
    rule_.faces.push_back(*face);
    ++rule_.old_face_count;
    for (;;) {
      const auto c = reader_.character();
      if (!c) return std::unexpected(c.error());
      if (*c == ';') return {};
      if (*c != 'd') continue;
      // The running count doubles as the 1-based number of this face in `faces`, which holds as
      // long as no `newfaces` section came before `mapfaces`.
      rule_.deleted_faces.push_back(rule_.old_face_count);
      // The rest of the mark ("el").
      for (int k = 0; k < 2; ++k) {
        if (const auto more = reader_.character(); !more) return std::unexpected(more.error());
      }
    }
  }

  ParseResult<void> newface() {
    const auto face = triangle(reader_, rule_.name);
    if (!face) return std::unexpected(face.error());
    // New faces share the list with the old ones but leave old_face_count alone; that count is
    // what tells the two apart.
    rule_.faces.push_back(*face);
    return reader_.skip_to_semicolon();
  }

  ParseResult<void> mapedge() {
    const auto a = reader_.integer();
    if (!a) return std::unexpected(a.error());
    if (const auto separator = reader_.character(); !separator) return std::unexpected(separator.error());
    const auto b = reader_.integer();
    if (!b) return std::unexpected(b.error());
    rule_.edges.push_back({*a, *b});
    return reader_.skip_to_semicolon();
  }

  ParseResult<void> element() {
    std::vector<std::uint32_t> numbers;
    const auto first = reader_.integer();
    if (!first) return std::unexpected(first.error());
    numbers.push_back(*first);
    for (;;) {
      const auto c = reader_.character();
      if (!c) return std::unexpected(c.error());
      // Reads as many corners as the commas announce, so `(1,2,3,4,5)` is taken in whole and then
      // refused by its count instead of being cut to four.
      if (*c != ',') break;
      const auto next = reader_.integer();
      if (!next) return std::unexpected(next.error());
      numbers.push_back(*next);
    }
    if (numbers.size() != 4) {
      return std::unexpected(RuleParseError::malformed(rule_.name, "only tetrahedral elements are supported"));
    }
    rule_.elements.push_back({numbers[0], numbers[1], numbers[2], numbers[3]});
    return reader_.skip_to_semicolon();
  }

  ParseResult<void> orientation() {
    RuleTetrahedron numbers{};
    for (int k = 0; k < 4; ++k) {
      // The separator is read before the second to fourth numbers; the closing bracket is left to
      // skip_to_semicolon.
      if (k > 0) {
        if (const auto separator = reader_.character(); !separator) return std::unexpected(separator.error());
      }
      const auto number = reader_.integer();
      if (!number) return std::unexpected(number.error());
      numbers[k] = *number;
    }
    rule_.orientations.push_back(numbers);
    return reader_.skip_to_semicolon();
  }

  ParseResult<void> freezone_point() {
    const auto p = point(reader_);
    if (!p) return std::unexpected(p.error());
    // Unlike `freezone2`, this adds neither a limit point nor weights, so with explicit points
    // alone the first `freezonelimit` entry is refused.
    rule_.free_zone.push_back(*p);
    // Explicit points carry brace rows that take no part in the rule.
    return blocks_to_semicolon(nullptr, 0);
  }

  ParseResult<void> freezone2_entry() {
    // The weights get one slot per point read so far, so `mappoints` and `newpoints` belong before
    // this section.
    auto zone = combination(reader_, rule_.points);
    if (!zone) return std::unexpected(zone.error());
    rule_.free_zone.push_back(zone->position);
    // Each point is its own limit until a `freezonelimit` entry replaces it.
    rule_.free_zone_limit.push_back(zone->position);
    rule_.free_zone_coefficients.push_back(std::move(zone->coefficients));
    return reader_.skip_to_semicolon();
  }

  ParseResult<void> limit_entry() {
    auto limit = combination(reader_, rule_.points);
    if (!limit) return std::unexpected(limit.error());
    const std::size_t k = limit_entry_++;
    // Both lists are tested because they grow at different moments: positions with each
    // `freezone2` entry, weights at the end of that section. With two zone points the third limit
    // entry has k = 2 and is refused.
    if (k >= rule_.free_zone_limit.size() || k >= rule_.limit_coefficients.size()) {
      return std::unexpected(
          RuleParseError::malformed(rule_.name, "the free-zone limit has more points than the free zone"));
    }
    rule_.free_zone_limit[k] = limit->position;
    rule_.limit_coefficients[k] = std::move(limit->coefficients);
    return reader_.skip_to_semicolon();
  }

  ParseResult<VolumeRule> finish() {
    // The numbers are checked before derive_tables works with them; whether the faces close up can
    // be asked only of the compiled rule.
    if (auto failure = check_numbers(rule_)) return std::unexpected(std::move(*failure));
    // Copied before rule_ is moved away, since the open-faces error still needs it.
    std::string name = rule_.name;
    VolumeRule compiled = derive_tables(std::move(rule_));
    if (!compiled.faces_close_up()) return std::unexpected(RuleParseError::open_faces(std::move(name)));
    return compiled;
  }

  RuleReader& reader_;
  // finish() moves this out, so one RuleBodyReader serves for one rule.
  RuleText rule_;
  std::uint64_t new_point_count_ = 0;
  // The free-zone point, counted from 0, that the next limit entry replaces.
  std::size_t limit_entry_ = 0;
};

}  // namespace

// On failure the half-read rule goes away with the temporary reader, but the caller's position
// stays where reading stopped.
ParseResult<VolumeRule> read_rule_body(RuleReader& reader, std::string name) {
  return RuleBodyReader(reader, std::move(name)).read();
}

}  // namespace vossic::tools::tetrahedralize::rules
