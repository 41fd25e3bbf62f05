/*
 * Turns the lines of a data file into a QvTable, or throws FileFormatError with the file and line
 * at fault. Control characters are looked for in the whole file first; then the header, the count
 * line and the counted rows are read in that order, since the count decides how many rows are
 * taken. Each row is tried by fixed columns and, failing that, in free form. The helpers report
 * failure by their return value, and the two public table readers word it as an exception. Column
 * positions come from the same format strings that describe the written lines.
 */
#include "common/qvtable.h"

#include <cstdio>

#include "common/fields.h"

namespace qv {

namespace {

// The header line's fields: label, SSA, ZRX, the text before the shape
// factor, the shape factor.
constexpr auto kHeaderFields = field_spans<5>(kHeaderFormat);

// The columns of a full row, and where the last one ends.
constexpr auto kRowFields = field_spans<kRowColumns>(kFullRowFormat);
// The widths in kFullRowFormat add up to 10+9+9+10+9+9+10+10 = 76 characters.
constexpr std::size_t kRowWidth = kRowFields.back().first + kRowFields.back().width;

// Takes off blanks but not tabs. The result is a view into s, so it must not outlive the text
// behind it.
std::string_view strip(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// The text of a header field, without its blanks.
std::string_view header_text(std::string_view header, std::size_t field) {
  // header must reach at least to the field's first column: substr throws for a start past the
  // end.
  return strip(header.substr(kHeaderFields[field].first, kHeaderFields[field].width));
}

// The first character of a line that is no text, or -1.
int control_character(std::string_view line) {
  for (char c : line) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7f) return u;
  }
  return -1;
}

// The row read by its columns; false when it doesn't stand in them.
bool read_by_columns(std::string_view line, TableRow& row) {
  if (line.find('\t') != std::string_view::npos) return false;
  // Anything but blanks past column 76 means the row isn't laid out in these columns.
  if (line.size() > kRowWidth && !blank(line.substr(kRowWidth))) return false;
  for (std::size_t k = 0; k < kRowColumns; ++k) {
    const FieldSpan& span = kRowFields[k];
    // A short row's line may end before the later fields; the test keeps substr from throwing and
    // lets them count as empty.
    const std::string_view field =
        span.first < line.size() ? strip(line.substr(span.first, span.width)) : std::string_view{};
    // An empty field keeps value 0 and an empty text, so has() tells it from a written 0.
    if (field.empty()) continue;
    // A blank inside a field: values apart by blanks, not in columns.
    if (field.find(' ') != std::string_view::npos) return false;
    // Fields stored before this return stay in row, so the caller must clear it before trying
    // another reading.
    if (!parse_number(field, row.value[k])) return false;
    row.text[k] = std::string(field);
  }
  return row.has(0) && row.has(1);
}

// Reads values by their order alone. The work is done on a copy, so row is unchanged when the
// result is false.
bool read_free_form(std::string_view line, TableRow& row) {
  const auto tokens = free_form_tokens(line);
  if (tokens.size() < 2) return false;
  // With three to seven values, or more than eight, nothing tells which columns the later ones
  // belong to, so only the first two are kept.
  const std::size_t taken = tokens.size() == kRowColumns ? kRowColumns : 2;
  TableRow r;
  r.line = row.line;
  for (std::size_t k = 0; k < taken; ++k) {
    if (!parse_number(tokens[k], r.value[k])) {
      if (k < 2) return false;
      // Eight values of which one isn't a number: the size and CPFT only.
      for (std::size_t j = 2; j < kRowColumns; ++j) {
        // Columns before the bad one are cleared too: if the sixth value fails, the third to fifth
        // are already stored.
        r.value[j] = 0;
        r.text[j].clear();
      }
      break;
    }
    r.text[k] = std::string(tokens[k]);
  }
  row = r;
  return true;
}

}  // namespace

std::optional<CountLine> parse_count_line(std::string_view line) {
  const auto count = parse_count(line);
  if (!count) return std::nullopt;
  CountLine c;
  c.count = *count;
  const bool says_fit = line.find("LEAST SQS") != std::string_view::npos;
  LeastSquaresFit f;
  if (read_fitted_count_line(line, f, FitMark::Needed)) return std::nullopt;
  // A DL of 0 leaves fit empty, and the line still counts as a valid count line.
  if (f.dl_um > 0) c.fit = f;
  // Anything on the line besides the count that isn't FITRON's form.
  const auto tokens = free_form_tokens(line);
  // "25" gives one token and is plain; "25 rows" gives two and is not.
  c.plain = tokens.size() == 1 || says_fit;
  return c;
}

QvTable read_qv_header(const std::filesystem::path& path, std::string_view line) {
  const std::string name = path.string();
  QvTable t;
  QvHeader& h = t.header;
  if (const auto bad = read_header(line, h)) {
    const char* field = header_field_name(bad->field);
    throw FileFormatError(name, 1,
                          "the " + std::string(field ? field : "header field") + " holds \"" +
                              std::string(strip(bad->text)) + "\", which is not a number");
  }
  const std::string header = format_a(line, kHeaderFields.back().first + kHeaderFields.back().width);
  t.ssa_text = std::string(header_text(header, 1));
  t.zrx_text = std::string(header_text(header, 2));
  t.shape_factor_text = std::string(header_text(header, 4));
  // A blank shape factor reads as 0 in the header, so these flags are what separates blank from a
  // written zero.
  t.ssa_blank = t.ssa_text.empty();
  t.zrx_blank = t.zrx_text.empty();
  t.shape_factor_blank = t.shape_factor_text.empty();
  // Compared unstripped over all six characters, so the usual "  SF= " gives false.
  t.average_shape_factor = header.substr(kHeaderFields[3].first, kHeaderFields[3].width) == "AveSF=";

  return t;
}

QvTable read_qv_table(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  const std::string name = path.string();
  // Lines after the counted rows are scanned as well, so a control character there also refuses
  // the file.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A NUL character comes back as 0, hence the test against 0 and not for a nonzero value.
    if (const int c = control_character(lines[i]); c >= 0) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(c));
      throw FileFormatError(name, static_cast<int>(i) + 1,
                            std::string("the line holds the character ") + code + ", which is not text");
    }
  }
  if (lines.empty()) throw FileFormatError(name, 1, "the file is empty");
  QvTable t = read_qv_header(path, lines[0]);
  if (lines.size() < 2) throw FileFormatError(name, 2, "the file ends before the count line");
  const auto count = parse_count_line(lines[1]);
  if (!count) {
    throw FileFormatError(name, 2,
                          lines[1].find("LEAST SQS") != std::string::npos
                              ? "the count line's fitted values (DL, Ds, n, SUM SQS) can't be read by their columns"
                              : "the count line does not start with the number of rows");
  }
  if (count->count < 1 || count->count > kMaxPoints) {
    throw FileFormatError(name, 2,
                          "the count is " + std::to_string(count->count) + "; a QV data file holds 1 to 100 rows");
  }
  t.count_line = *count;
  int rows = 0;
  // The default layout passes over no blank lines: one among the counted rows reaches the lambda
  // and is refused as a row.
  const auto fault = read_count_and_rows(
      lines, {}, rows, [&](std::string_view line, int, int line_no) -> std::optional<RowsFault> {
        TableRow row;
        row.line = line_no;
        // Columns go first because they place a value correctly even when fields before it are
        // blank, which free form can't do.
        if (!read_by_columns(line, row)) {
          row = TableRow{};
          row.line = line_no;
          if (!read_free_form(line, row)) {
            RowsFault f;
            f.kind = RowsFault::Kind::NotSizeAndCpft;
            f.line = line_no;
            f.text = std::string(strip(line));
            return f;
          }
        }
        t.rows.push_back(std::move(row));
        return std::nullopt;
      });
  // The count line has been read above: what is left to go wrong is in the
  // rows.
  if (fault && fault->kind == RowsFault::Kind::FileEnds) {
    throw FileFormatError(name, fault->line,
                          "the file ends after " + std::to_string(fault->rows_read) + " rows; the count line says " +
                              std::to_string(fault->count));
  }
  if (fault) {
    throw FileFormatError(name, fault->line, "a size and a CPFT were expected, found \"" + fault->text + "\"");
  }
  return t;
}

}  // namespace qv
