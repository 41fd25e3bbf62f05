/*
 * Reads the lines of a size-CPFT file into points, stopping at the first fault with its line and a
 * message. The label line is parsed first; then the shared row reader takes the count and rows,
 * handing each row to the check defined here. Faults of layout come back as a kind and are worded
 * in the switch, while faults of value are worded by the check itself.
 */
#include "kolver/input.h"

#include <algorithm>
#include <string_view>

#include "common/fields.h"
#include "common/message_numbers.h"

namespace kolver {

namespace {

// An empty line counts as blank too, since the search finds nothing in it.
bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

qv::Refusal error(int line, std::string what) { return qv::Refusal{std::move(what), line}; }

}  // namespace

qv::Checked<SizeCpftFile> read_size_cpft(const std::vector<std::string>& lines) {
  SizeCpftFile in;
  if (lines.empty()) return error(1, "the file is empty; line 1 must hold the label");
  if (const auto bad = qv::read_header(lines[0], in.header)) {
    const char* name = qv::header_field_name(bad->field);
    const std::string field = name ? "the " + std::string(name) : "a field";
    std::string_view text = bad->text;
    // The min keeps an all-blank field in range: the search gives npos, and the whole text is
    // removed. On the empty text the next line's npos + 1 wraps to 0, so nothing more is cut. "
    // 1x " becomes "1x".
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    text.remove_suffix(text.size() - (text.find_last_not_of(' ') + 1));
    return error(1, field + " holds \"" + std::string(text) + "\", which is neither a number nor blank");
  }

  // Each row against the one before it (rows in file order, smallest size
  // first).
  const qv::RowCheck check = [](const qv::RowRead& r) -> qv::Checked<void> {
    // Written as a negation, like the CPFT test below, so that a value that isn't a number is
    // refused as well.
    if (!(r.size > 0)) return qv::Refusal{"the size " + qv::as_typed_for_message(r.size) + " is not above 0"};
    if (!(r.cpft >= 0 && r.cpft <= 100))
      return qv::Refusal{"the CPFT " + qv::as_typed_for_message(r.cpft) + " is not 0 to 100"};
    // Equal sizes are refused, but equal CPFTs pass the next test: 40 after 40 is accepted, 39
    // after 40 is not.
    if (r.row > 1 && !(r.size > r.previous_size)) {
      return qv::Refusal{"the sizes do not rise: " + qv::as_typed_for_message(r.size) + " follows " +
                         qv::as_typed_for_message(r.previous_size)};
    }
    if (r.row > 1 && r.cpft < r.previous_cpft) {
      return qv::Refusal{"the CPFTs fall: " + qv::as_typed_for_message(r.cpft) + " follows " +
                         qv::as_typed_for_message(r.previous_cpft)};
    }
    // As CPFTs may neither fall nor exceed 100, a first row at 100 would put all rows there.
    if (r.row == 1 && r.cpft == 100)
      return qv::Refusal{"the smallest size already has a CPFT of 100; there is no distribution"};
    // Rows before the last may reach 100 too; the last counted row must.
    if (r.row == r.count && r.cpft != 100)
      return qv::Refusal{"the last row's CPFT is " + qv::as_typed_for_message(r.cpft) + ", not 100"};
    return qv::passed();
  };
  const qv::CountedRowsLayout layout{.least_count = 2, .blank_lines_between_rows = true};
  // in.line receives the file line of each row, which grid_distribution needs to name a line in
  // its own refusals.
  const auto fault = qv::read_distribution_rows(lines, in, layout, check, &in.line);
  if (!fault) return in;
  using Kind = qv::RowsFault::Kind;
  switch (fault->kind) {
    case Kind::NoCountLine: return error(2, "no count: line 2 must hold the number of rows");
    case Kind::NoCount:
      // Reading lines[1] relies on NoCountLine having covered files without a second line.
      if (is_blank(lines[1])) return error(2, "no count: line 2 must hold the number of rows");
      return error(2, "no count: line 2 must start with the number of rows (an integer)");
    case Kind::CountOutOfRange:
      if (fault->count > qv::kMaxPoints) {
        return error(2, "the count " + std::to_string(fault->count) + " is more than 100 rows");
      }
      return error(2, "the count " + std::to_string(fault->count) +
                          " is below 2; a distribution needs two rows or more");
    case Kind::FileEnds:
      return error(fault->line, "the file ends after " + std::to_string(fault->rows_read) + " of the " +
                                    std::to_string(fault->count) + " rows its count gives");
    case Kind::NotSizeAndCpft: return error(fault->line, "the row is not a size and a CPFT (two numbers)");
    // The check has already worded this fault; its text is returned below the switch.
    case Kind::RowRefused: break;
  }
  return error(fault->line, fault->text);
}

}  // namespace kolver
