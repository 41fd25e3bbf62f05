// The QV data file: its header, count line and rows, read and written.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fatal.h"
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

// Reads the header line (label, SSA, ZRX, SF); nullopt if a field isn't a
// number.
std::optional<QvHeader> parse_header(std::string_view line);

// The first integer of a count line in free form (FITRON's long form reads as
// the count alone); nullopt when the line doesn't start with an integer.
std::optional<int> parse_count(std::string_view line);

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

// A table's rows as written, finest first: the first short, the others full;
// in_file floors the cumulative surface area at 0.00001 (the file only).
std::vector<std::string> table_rows(const DistTable& t, const QvLayout& layout, bool in_file);

// The file's lines for a table: header, count line, rows (the cumulative
// surface area floored at 0.00001 in the file only).
std::vector<std::string> qv_file_lines(std::string_view label, double shape_factor, const DistTable& t,
                                       const QvLayout& layout = {});

}  // namespace qv
