// The plot table: the lines gathered for a graph (one to six lists of X-Y
// points in ascending X) merged into one table with a common X column, with
// each plot program's empty marker and presence rule.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace qv {

inline constexpr int kPlotLines = 6;     // lines on one graph
inline constexpr int kLinePoints = 100;  // points on one line
inline constexpr int kPlotRows = 100;    // rows of the plot table

// Whose conventions a plot follows.
enum class PlotProgram { Curveprep, Pointprep };

// CURVEPREP's empty cell is 0.0 (a cell is present when above 0);
// POINTPREP's is the 4-byte value nearest -1.0E25 (present when different),
// so that zero and negative values can be plotted.
inline constexpr float kCurveprepEmpty = 0.0f;
inline constexpr float kPointprepEmpty = -1.0E25f;
float empty_marker(PlotProgram program);

// One line of a graph: its 12-character label and its points, 1-based as the
// programs number them (element 0 unused).
struct PlotLine {
  std::string label = std::string(12, ' ');
  int count = 0;
  std::array<float, kLinePoints + 1> x{}, y{};

  // Appends a point; false when the line already holds 100 points.
  bool add(float px, float py);
};

// CURVEPREP leaves out of a line the points whose X would not count as
// present (0 or less: the empty points of an IPS table, sizes that read as 0),
// so that such a point can't take over a table row as if it were empty.
void drop_points_without_x(PlotLine& line);

// The plot table: 100 rows of an X cell and six Y cells (row 0 unused).
struct PlotTable {
  explicit PlotTable(float empty_marker = kCurveprepEmpty);
  float empty;
  int rows = 0;  // NROWS: the last row in use
  std::array<float, kPlotRows + 1> x{};
  std::array<std::array<float, kPlotLines + 1>, kPlotRows + 1> y{};

  bool row_empty(int row) const { return x[static_cast<size_t>(row)] == empty; }
};

enum class MergeStatus { Merged, TooManyRows, TooManyLines };

// Merges lines 1..n (at most six) into a fresh table with the program's
// empty marker. first_two_paired: lines 1 and 2 come from one file with the
// same X values (CURVEPREP's size distribution and histogram) and are copied
// in one pass. Points of equal X in several lines share a row; a new X is
// inserted in order. Never writes past row 100: a merge that would need more
// rows stops and reports TooManyRows (the table is then incomplete).
MergeStatus merge_lines(const std::vector<PlotLine>& lines, PlotProgram program, bool first_two_paired,
                        PlotTable& table);

}  // namespace qv
