// The QV data file: its header, count line and rows, read and written.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/checked.h"
#include "common/fatal.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/disttable.h"
#include "common/distribution.h"

namespace qv {

// A data file that can't be read as laid out: names the file and the line.
struct FileFormatError : FatalError {
  FileFormatError(const std::string& file, int line, const std::string& what);
  std::string file;
  int line;
};

// Header line fields: A12,15X,F8.5,7X,E12.5,6X,F5.2.
struct QvHeader {
  std::string label;  // 12 characters
  float ssa = 0;
  double zrx = 0;
  float shape_factor = 0;  // a blank field reads as 0
};

// Reads the header line's fields (A12,15X,F8.5,7X,E12.5,6X,F5.2) into
// header; the first field that holds no number when one can't be read
// (field 2 the SSA, 3 the ZRX, 4 the SF).
std::optional<FieldError> read_header(std::string_view line, QvHeader& header);

// A header field as messages name it: "label", "SSA field (columns 28-35)",
// "ZRX field (columns 43-54)", "SF field (columns 61-65)"; nullptr for a
// field number outside 1..4.
const char* header_field_name(int field);

// Reads the header line (label, SSA, ZRX, SF); nullopt if a field isn't a
// number.
std::optional<QvHeader> parse_header(std::string_view line);

// The first integer of a count line in free form (FITRON's long form reads as
// the count alone); nullopt when the line doesn't start with an integer.
std::optional<int> parse_count(std::string_view line);

// What keeps the count line (line 2) or the counted rows after it from
// being read, for each program to word in its own message.
struct RowsFault {
  enum class Kind {
    NoCountLine,      // the file ends after its header line
    NoCount,          // the count line doesn't start with an integer
    CountOutOfRange,  // a count below the reader's least or above 100
    FileEnds,         // fewer rows than the count
    NotSizeAndCpft,   // a row whose first two values are not a size and a CPFT
    RowRefused,       // a row the reader's check refuses
  };
  Kind kind = Kind::NoCountLine;
  int line = 0;       // the file line at fault, 1-based
  int count = 0;      // the count read (0 before it is read)
  int rows_read = 0;  // FileEnds: the rows the file holds
  std::string text;   // NotSizeAndCpft: the row's line; RowRefused: why
};

// How the counted rows stand in a file.
struct CountedRowsLayout {
  int least_count = 1;  // a count below it is out of range (so is one above 100)
  // Blank lines between and after the rows are passed over (files from
  // other applications); otherwise the rows are the lines right after the
  // count line.
  bool blank_lines_between_rows = false;
};

// Reads the count line, lines[1] (its first integer: FITRON's long form reads
// as the count alone), into count and hands each counted row to read_row
// with its place in the file (row 1 the file's first row) and its file line;
// read_row's fault ends the reading.
using RowReader = std::function<std::optional<RowsFault>(std::string_view line, int row, int line_no)>;
std::optional<RowsFault> read_count_and_rows(const std::vector<std::string>& lines, const CountedRowsLayout& layout,
                                             int& count, const RowReader& read_row);

// One row as read, for a check of it: its place in the file (row 1 the
// finest), the count, its size and CPFT and those of the row before it (0
// for row 1).
struct RowRead {
  int row = 0;
  int count = 0;
  float size = 0, cpft = 0;
  float previous_size = 0, previous_cpft = 0;
};
// Whether a row is taken, or why it is refused.
using RowCheck = std::function<Checked<void>(const RowRead&)>;

// The file line each point of a distribution was read from.
using RowLines = std::array<int, kMaxPoints + 2>;

// Reads the count line and the counted rows as a distribution: the first two
// values of each row (free form) its size and CPFT, index 1 the file's last
// row. check, when given, is asked about each row as it is read;
// row_lines, when given, gets each point's file line.
std::optional<RowsFault> read_distribution_rows(const std::vector<std::string>& lines, Distribution& rows,
                                                const CountedRowsLayout& layout = {}, const RowCheck& check = {},
                                                RowLines* row_lines = nullptr);

// A QV data file as the readers use it: header fields, and the first two
// numbers of each counted row as a distribution (index 1 the file's last
// row, its largest size).
struct QvPoints : Distribution {
  QvHeader header;
};

// Sizes as the suite writes them carry only F10.3 (or E10.3) digits: below
// about 4 um that is more than PORCALC's 0.01 % from the grid size the row
// stands for. A file's sizes are taken as grid sizes only when the whole
// file is laid out on the grid as the suite writes it: every size lies within
// 0.01 % of a grid size or reads as the value of a grid size's written form,
// and no two sizes fall on the same grid size. Then each size becomes that
// size of the program's grid (grid[1..100], largest first) and the result is
// true. Otherwise (a hand-made 0.0364 um shares the written form 0.036 with
// the grid size 0.03565 but is not it) no size is moved and the result is
// false.
bool take_sizes_onto_grid(Column& size, int n, const Column& grid);

// Reads header, count and rows. Throws FileFormatError (file and line named)
// for a header that can't be read, a missing or unreadable count, a count
// below 1 or above 100, a row without two numbers, fewer rows than the count.
QvPoints read_qv_points(const std::filesystem::path& path, const std::vector<std::string>& lines);

// The rows a writer puts into a file, as table indices in file order (finest
// first): starts at the first row from the fine end whose CPFT, or whose
// coarser neighbour's CPFT, exceeds 0.00001 (at row 2 at the latest), and
// leaves out a 100 % row whose finer neighbour is also 100 %.
std::vector<int> rows_to_write(const Column& cpft, int n);

// The notation of a full table row: size, CPFT, % in class, surface area,
// cumulative surface area, porosity, number in class, cumulative number. The
// readers of whole rows take their columns from it.
inline constexpr std::string_view kFullRowFormat = "F10.3,F9.2,F9.2,F10.5,F9.2,F9.2,E10.3,E10.3";

// The notation of the header line as it is written: label, SSA, ZRX, the
// text before the shape factor ("  SF= ", or "AveSF=" in a blend file) and
// the shape factor. Readers that keep a field's text take its columns from it.
inline constexpr std::string_view kHeaderFormat = "A12,10X,\"SSA= \",F8.5,\"  ZRX= \",E12.5,A6,F5.2";

// Row records (file columns; the screen echo writes them after a blank).
std::string header_line(std::string_view label, double ssa, double zrx, double shape_factor,
                        std::string_view sf_text = "  SF= ");
std::string count_line(int count);
std::string short_row(double size, double cpft);
std::string short_row_with_porosity(double size, double cpft, double porosity);
std::string full_row(double size, double cpft, double pct, double sa, double csa, double porosity,
                     double num, double cnum);

// How a writer lays out a table (DATUMO's rule unless told otherwise).
struct QvLayout {
  bool short_row_porosity = false;      // KOLVER and TRAVEN
  std::string_view sf_text = "  SF= ";  // TRAVEN: "AveSF="
};

// A file's cumulative surface areas (m**2/cc) are written no smaller than
// this; the screen shows them as they are.
constexpr float kCumulativeAreaFloor = 1.0E-5f;

// One table row's values as its record takes them.
struct RowValues {
  double size = 0, cpft = 0, pct = 0, sa = 0, csa = 0, porosity = 0, num = 0, cnum = 0;
};

// The rows of a table (rows 1..n, CPFT column cpft) as written, finest
// first: the rows rows_to_write picks, the first a short row (its porosity
// after the CPFT when short_row_porosity), the others full rows, each with
// the values row(i) gives for table row i.
std::vector<std::string> written_rows(const Column& cpft, int n, bool short_row_porosity,
                                      const std::function<RowValues(int)>& row);

// A table's rows as written, finest first: the first short, the others full;
// in_file floors the cumulative surface area at kCumulativeAreaFloor (the
// file only).
std::vector<std::string> table_rows(const DistTable& t, const QvLayout& layout, bool in_file);

// The distribution table's heading, two lines, after line_ends line ends
// (empty lines, or the end of the line before it).
Records table_heading(int line_ends);

// The file's lines for a table: header, count line, rows (the cumulative
// surface area floored at 0.00001 in the file only).
std::vector<std::string> qv_file_lines(std::string_view label, double shape_factor, const DistTable& t,
                                       const QvLayout& layout = {});

}  // namespace qv
