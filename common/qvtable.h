// A QV data file read whole: the header with its blank fields known, the
// count line with FITRON's fitted values, and every column of every counted
// row as written (the short row's empty fields known as empty). The lines
// after the counted rows (ZRX's heading, results block and IPS table) are
// not read.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/countline.h"
#include "common/qvfile.h"

namespace qv {

// FITRON's values on the long count line (common/countline.h), its
// digits kept whole.
using LeastSquaresFit = FittedValues<double>;

// A count line: the count (its first integer, as every reader takes it) and
// the fit when the line carries one (a DL above 0 in columns 26-35).
struct CountLine {
  int count = 0;
  std::optional<LeastSquaresFit> fit;
  // The line is the count alone, or the count and FITRON's values: nothing
  // else stands on it.
  bool plain = true;
};

// Reads a count line; the fitted values by their columns
// (I5,20X,F10.3,4X,F5.3,3X,F6.4,9X,D15.8), so that a field in any numeric
// form reads (a small Ds written as 35E-5 included). nullopt when the line
// doesn't start with an integer, or when it says "LEAST SQS" and its fields
// can't be read.
std::optional<CountLine> parse_count_line(std::string_view line);

// The eight columns of a table row, in file order: size, CPFT, % in class,
// surface area, cumulative surface area, calculated porosity, number in
// class, cumulative number.
constexpr int kRowColumns = 8;

struct TableRow {
  int line = 0;  // the file line (1-based)
  std::array<double, kRowColumns> value{};
  // Each field as written, without blanks; empty where the row has no value
  // (the short row's fields beyond its CPFT, porosity apart in KOLVER's and
  // TRAVEN's short row).
  std::array<std::string, kRowColumns> text{};
  bool has(int column) const { return !text[static_cast<size_t>(column)].empty(); }
  double size() const { return value[0]; }
  double cpft() const { return value[1]; }
};

struct QvTable {
  QvHeader header;
  bool ssa_blank = false, zrx_blank = false, shape_factor_blank = false;
  // The header's numbers as written, without blanks (empty when blank).
  std::string ssa_text, zrx_text, shape_factor_text;
  bool average_shape_factor = false;  // "AveSF=" on the header line (a blend)
  CountLine count_line;
  std::vector<TableRow> rows;  // file order: the finest size first
};

// Reads a header line alone (label, SSA, ZRX, SF and their texts): the rest
// of the QvTable is left empty. Throws FileFormatError (line 1) for a field
// that isn't a number.
QvTable read_qv_header(const std::filesystem::path& path, std::string_view line);

// Reads the lines of a QV data file (as read_text_lines gives them). A row is
// read by the columns the suite writes it in; a row that doesn't stand in
// those columns (a hand-made file: values apart by tabs or blanks anywhere)
// is read in free form, its first two numbers the size and the CPFT, and its
// eight columns when it holds eight numbers.
// Throws FileFormatError naming the file (path as given) and the line for a line that isn't
// text (a control character other than a tab), an unreadable header, a
// missing or unreadable count line, a count outside 1..100, a row without a
// size and a CPFT, or fewer rows than the count.
QvTable read_qv_table(const std::filesystem::path& path, const std::vector<std::string>& lines);

}  // namespace qv
