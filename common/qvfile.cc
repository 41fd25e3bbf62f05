/*
 * Reads QV data files into points and writes a distribution table back as the lines of such a
 * file. Reading takes the header, then the count line, then one callback per row; faults in the
 * rows travel up as values and become exceptions in read_qv_points. Writing first chooses the rows
 * worth keeping, then formats them, then puts the header and count in front. In both directions
 * the file runs from the highest index down to 1, so index 1 is the last row. Moving sizes onto
 * the grid is a separate step on a column already read.
 */
#include "common/qvfile.h"
#include "common/fatal.h"
#include "common/fields.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace qv {
namespace fs = std::filesystem;

FileFormatError::FileFormatError(const std::string& file_name, int line_no, const std::string& what)
    : FatalError("The file " + file_name + " can't be read as laid out: line " + std::to_string(line_no) + ": " +
                 what),
      file(file_name),
      line(line_no) {}

// The widths and skips fix the columns: 12 for the label and 15 passed over put the SSA in columns
// 28-35, the ones header_field_name reports for field 2.
std::optional<FieldError> read_header(std::string_view line, QvHeader& header) {
  return read_record(line, "A12,15X,F8.5,7X,E12.5,6X,F5.2", header.label, header.ssa, header.zrx,
                     header.shape_factor);
}

// Fields are numbered from 1 in the order of the header format. Any other number gives a null
// pointer, which a caller must test before making a string of it.
const char* header_field_name(int field) {
  static const char* const names[] = {"label", "SSA field (columns 28-35)", "ZRX field (columns 43-54)",
                                      "SF field (columns 61-65)"};
  return field >= 1 && field <= 4 ? names[field - 1] : nullptr;
}

std::optional<QvHeader> parse_header(std::string_view line) {
  QvHeader h;
  if (read_header(line, h)) return std::nullopt;
  return h;
}

// Only the first item of the line has to be an integer; what follows it is ignored.
std::optional<int> parse_count(std::string_view line) {
  auto tokens = free_form_tokens(line);
  int count = 0;
  if (tokens.empty() || !parse_integer(tokens.front(), count)) return std::nullopt;
  return count;
}

namespace {

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

std::optional<RowsFault> read_count_and_rows(const std::vector<std::string>& lines, const CountedRowsLayout& layout,
                                             int& count, const RowReader& read_row) {
  RowsFault fault;
  fault.line = 2;
  if (lines.size() < 2) return fault;
  const std::optional<int> read = parse_count(lines[1]);
  if (!read) {
    fault.kind = RowsFault::Kind::NoCount;
    return fault;
  }
  fault.count = *read;
  if (*read < layout.least_count || *read > kMaxPoints) {
    fault.kind = RowsFault::Kind::CountOutOfRange;
    return fault;
  }
  // Set before any row is read, because read_distribution_rows works out each row's index from
  // this same variable. It stays set when a later row is refused.
  count = *read;
  std::size_t next = 2;
  for (int r = 1; r <= count; ++r) {
    if (layout.blank_lines_between_rows)
      while (next < lines.size() && is_blank(lines[next])) ++next;
    if (next >= lines.size()) {
      fault.kind = RowsFault::Kind::FileEnds;
      fault.line = static_cast<int>(lines.size()) + 1;
      fault.rows_read = r - 1;
      return fault;
    }
    const int line_no = static_cast<int>(next) + 1;
    if (auto refused = read_row(lines[next], r, line_no)) return refused;
    ++next;
  }
  return std::nullopt;
}

// Rows are stored as they are read, so after a fault the rows before the faulty one are already in
// place and the result must not be used as complete.
std::optional<RowsFault> read_distribution_rows(const std::vector<std::string>& lines, Distribution& rows,
                                                const CountedRowsLayout& layout, const RowCheck& check,
                                                RowLines* row_lines) {
  RowRead read;
  return read_count_and_rows(
      lines, layout, rows.count, [&](std::string_view line, int r, int line_no) -> std::optional<RowsFault> {
        RowsFault fault;
        fault.line = line_no;
        fault.count = rows.count;
        const auto tokens = free_form_tokens(line);
        float size = 0, cpft = 0;
        // The number of items is tested first, so both exist when they are parsed. Further items
        // are ignored, which lets full rows with more columns be read the same way.
        if (tokens.size() < 2 || !parse_number(tokens[0], size) || !parse_number(tokens[1], cpft)) {
          fault.kind = RowsFault::Kind::NotSizeAndCpft;
          fault.text = std::string(line);
          return fault;
        }
        read.row = r;
        read.count = rows.count;
        read.size = size;
        read.cpft = cpft;
        // The check runs before the row is stored. Since read outlives the single row, it also
        // carries the size and CPFT of the row before.
        if (check) {
          if (const Checked<void> taken = check(read); !taken) {
            fault.kind = RowsFault::Kind::RowRefused;
            fault.text = taken.refusal().message;
            return fault;
          }
        }
        // Reverses the order: with a count of 5, the first row of the file goes to index 5 and the
        // fifth to index 1.
        const int index = rows.count + 1 - r;
        rows.size[index] = size;
        rows.cpft[index] = cpft;
        if (row_lines) (*row_lines)[static_cast<std::size_t>(index)] = line_no;
        read.previous_size = size;
        read.previous_cpft = cpft;
        return std::nullopt;
      });
}

QvPoints read_qv_points(const fs::path& path, const std::vector<std::string>& lines) {
  const std::string name = path.filename().string();
  QvPoints q;
  if (lines.empty()) throw FileFormatError(name, 1, "the file is empty");
  if (auto bad = read_header(lines[0], q.header)) {
    const char* field = header_field_name(bad->field);
    throw FileFormatError(name, 1,
                          "the " + std::string(field ? field : "header field") + " holds \"" + bad->text +
                              "\", which is not a number");
  }
  const auto fault = read_distribution_rows(lines, q);
  if (!fault) return q;
  switch (fault->kind) {
    case RowsFault::Kind::NoCountLine: throw FileFormatError(name, 2, "there is no count line");
    case RowsFault::Kind::NoCount:
      throw FileFormatError(name, 2, "the count line does not start with the number of rows");
    case RowsFault::Kind::CountOutOfRange:
      throw FileFormatError(name, 2,
                            "the count is " + std::to_string(fault->count) + "; a QV data file holds 1 to 100 rows");
    case RowsFault::Kind::FileEnds:
      throw FileFormatError(name, fault->line,
                            "the file ends after " + std::to_string(fault->rows_read) + " rows; the count line says " +
                                std::to_string(fault->count));
    // Both kinds bring their own line and text and share the throw after the switch. A kind added
    // without a case of its own would end there too, with the same wording.
    case RowsFault::Kind::NotSizeAndCpft:
    case RowsFault::Kind::RowRefused:
      break;
  }
  throw FileFormatError(name, fault->line, "a size and a CPFT were expected, found \"" + fault->text + "\"");
}

namespace {

// The grid index (1..100) that size stands for as the suite writes sizes, or
// 0: within PORCALC's 0.01 % of the grid size, or equal to the value its
// written form reads as.
int written_grid_index(float size, const Column& grid) {
  // Guards the logarithm and the division below; the negated test refuses NaN along with zero and
  // negative sizes.
  if (!(size > 0) || !std::isfinite(size)) return 0;
  // The nearest grid index by the logarithm, and its neighbours.
  const double steps = std::log10(static_cast<double>(grid[1]) / size) / grid_step();
  // Sizes well off either end of the grid are refused before the rounding to int. A size equal to
  // grid[1] gives 0 steps and so k0 = 1.
  if (!(steps > -2 && steps < kMaxPoints + 1)) return 0;
  const int k0 = static_cast<int>(std::lround(steps)) + 1;
  for (int k = std::max(1, k0 - 1); k <= std::min(kMaxPoints, k0 + 1); ++k) {
    const double g = grid[k];
    // The tolerance is relative to the size: for 10, a grid value from about 9.999 to 10.001 is
    // taken.
    if (static_cast<double>(0.9999f) * size < g && g <= static_cast<double>(1.0001f) * size) return k;
    float written = 0;
    // Catches a size that rounding to its written form moved further than the tolerance allows:
    // the grid value is written and read back, and must then match exactly.
    if (!read_record(record("F10.3", Size{g}), "F10.3", written) && written == size) return k;
  }
  return 0;
}

}  // namespace

// Works in two passes so that a refusal leaves the sizes untouched: every index is found first,
// and only then are values replaced. Two sizes falling on the same grid index are refused, as they
// would become equal rows.
bool take_sizes_onto_grid(Column& size, int n, const Column& grid) {
  if (n < 1 || n > kMaxPoints) return false;
  std::array<int, kMaxPoints + 2> index{};
  std::array<bool, kMaxPoints + 1> taken{};
  for (int i = 1; i <= n; ++i) {
    index[i] = written_grid_index(size[i], grid);
    if (index[i] == 0 || taken[index[i]]) return false;
    taken[index[i]] = true;
  }
  for (int i = 1; i <= n; ++i) size[i] = grid[index[i]];
  return true;
}

// Returns indices in writing order, highest first. For CPFT 100, 60, 20, 0, 0 at indices 1 to 5,
// index 5 is left out because neither it nor index 4 has material, and the result is 4, 3, 2, 1.
std::vector<int> rows_to_write(const Column& cpft, int n) {
  const double trace = 0.00001f;
  std::vector<int> rows;
  bool started = false;
  for (int i = n; i >= 1; --i) {
    // The i <= 2 part of the test below makes a table without any material still start, at row 2,
    // or at row 1 when n is 1.
    if (!started) {
      // One 0 % row below the finest row with material is written.
      if (cpft[i] > trace || (i > 1 && cpft[i - 1] > trace) || i <= 2) {
        started = true;
        rows.push_back(i);
      }
      continue;
    }
    // With 100 % at indices 1 to 3 and 80 % at 4, index 3 is kept and 2 and 1 are skipped. Reading
    // i + 1 stays within the n rows, because this point is reached only after an earlier, higher
    // index has started the list.
    if (cpft[i] == 100 && cpft[i + 1] == 100) continue;  // only the finest 100 % row
    rows.push_back(i);
  }
  return rows;
}

// The text for the shape factor is passed ahead of its number, as the format takes them, not in
// the order of the parameters.
std::string header_line(std::string_view label, double ssa, double zrx, double shape_factor, std::string_view sf_text) {
  return record(kHeaderFormat, label, ssa, zrx, sf_text, shape_factor);
}

std::string count_line(int count) { return record("I5", count); }

std::string short_row(double size, double cpft) { return record("F10.3,F9.2", Size{size}, cpft); }

// The skip of 28 makes the porosity end in column 56 (10 + 9 + 28 + 9).
std::string short_row_with_porosity(double size, double cpft, double porosity) {
  return record("F10.3,F9.2,28X,F9.2", Size{size}, cpft, porosity);
}

std::string full_row(double size, double cpft, double pct, double sa, double csa, double porosity, double num,
                     double cnum) {
  return record(kFullRowFormat, Size{size}, cpft, pct, sa, csa, porosity, num, cnum);
}

// The first row written, the one with the highest index, takes the short form, so its class
// percent, areas and number values are left out. The callback is asked only for rows that are
// kept.
std::vector<std::string> written_rows(const Column& cpft, int n, bool short_row_porosity,
                                      const std::function<RowValues(int)>& row) {
  std::vector<std::string> out;
  bool first = true;
  for (int i : rows_to_write(cpft, n)) {
    const RowValues v = row(i);
    if (first) {
      out.push_back(short_row_porosity ? short_row_with_porosity(v.size, v.cpft, v.porosity)
                                       : short_row(v.size, v.cpft));
      first = false;
      continue;
    }
    out.push_back(full_row(v.size, v.cpft, v.pct, v.sa, v.csa, v.porosity, v.num, v.cnum));
  }
  return out;
}

std::vector<std::string> table_rows(const DistTable& t, const QvLayout& layout, bool in_file) {
  return written_rows(t.cpft, t.n, layout.short_row_porosity, [&](int i) {
    float csa = t.csa[i];
    // Raises only the copy that goes into the file; the table itself and rows made for other uses
    // keep the smaller value.
    if (in_file && csa < kCumulativeAreaFloor) csa = kCumulativeAreaFloor;
    return RowValues{t.size[i], t.cpft[i], t.pct[i], t.sa[i], csa, t.poros[i], t.num[i], t.cnum[i]};
  });
}

Records table_heading(int line_ends) {
  return records(runtime_format(
      std::string(static_cast<std::size_t>(std::max(line_ends, 0)), '/') +
      "\"   Size (um)  CPFT     % in   Surf.Area  Cume SA Calc.Poros  # in    Cume #\"/"
      "\"                      Class   (m**2/cc)  (m**2/cc)   %      Class      ZRX \""));
}

std::vector<std::string> qv_file_lines(std::string_view label, double shape_factor, const DistTable& t,
                                       const QvLayout& layout) {
  // The rows are made first because the count line must give the number actually written, which
  // can be less than t.n once rows_to_write has left some out.
  std::vector<std::string> rows = table_rows(t, layout, true);
  std::vector<std::string> lines;
  lines.push_back(header_line(label, t.ssa, t.zrx, shape_factor, layout.sf_text));
  lines.push_back(count_line(static_cast<int>(rows.size())));
  lines.insert(lines.end(), rows.begin(), rows.end());
  return lines;
}

}  // namespace qv
