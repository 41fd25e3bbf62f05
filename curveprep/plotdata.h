// CURVEPREP's plot types and what each reads from a QV data file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/plotfiles.h"
#include "common/plottype.h"

namespace curveprep {

// One plot type: its menu line, and how its cells are tested and written.
struct PlotTypeEntry {
  std::string_view menu_line;
  qv::YRange range;       // the Y kept, compared in single precision
  bool exponent_y;        // D10.2 cells (ZRX versus size)
  bool size_x;            // X is a size in um
};

// The menu line and cells of a plot type.
const PlotTypeEntry& plot_type(qv::PlotType type);

// The layout of a plot-data file of this type.
qv::PlotLayout plot_layout(qv::PlotType type);

// Lines a file gives: two for the paired type, one otherwise.
inline int lines_per_file(qv::PlotType type) {
  return type == qv::PlotType::SizeDistributionAndHistogram ? 2 : 1;
}

// The label of a QV data file: line 1, 12 characters. Throws
// qv::FileFormatError for an empty file.
std::string read_label(const std::string& file, const std::vector<std::string>& lines);

enum class ReadStatus {
  Read,
  NoIpsTable,   // types 7 and 8: no "IPS      Specific" line
  TooManyRows,  // more than 100 rows (or IPS table lines)
};

// Reads the points of the plot type from a file's lines into first (and, for
// the paired type, second; both get the file's sizes as X). IPS table lines
// whose IPS is 10 or less give an empty point (X = 0, Y = 0), as do sizes
// that read as 0; blank lines at the end of the file are not IPS table lines.
// Throws qv::FileFormatError naming the file and the line for a count that
// can't be read or is below 1, a row that can't be read, a row whose fields
// read hold a tab or a blank inside a value (values not in their columns),
// and, for the size-based types 1 to 6, a size not above the one before.
ReadStatus read_points(const std::string& file, const std::vector<std::string>& lines, qv::PlotType type,
                       qv::PlotLine& first, qv::PlotLine& second, int& rows);

}  // namespace curveprep
