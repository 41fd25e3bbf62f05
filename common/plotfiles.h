// The plot table, the plot-data file and the description file.
//
// Both plot programs end a graph the same way: the lines gathered for it (one
// to six lists of X-Y points in ascending X) are merged into one table with a
// common X column, and two text files are written for the outside plotting
// package: the plot-data file PL####.DAT (titles, legend, table) and the
// description file PL####.DEF (what each line is). The two programs differ in
// the empty marker and presence rule, the number formats, the indentation and
// the description records.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"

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

// The range a CURVEPREP Y cell must lie in to be plotted, compared in single
// precision (a 0.10 read and stored as 4 bytes passes 0.1 <= Y).
struct YRange {
  float low = 0.0f;
  bool low_inclusive = false;
  float high = 3.4e38f;
  bool high_inclusive = true;
  bool contains(float y) const;
};

// How the rows and the legend of a plot-data file are laid out.
struct PlotLayout {
  PlotProgram program = PlotProgram::Curveprep;
  bool size_x = false;      // X cells are sizes in um (E10.3 below 0.025 um)
  bool exponent_y = false;  // CURVEPREP's D10.2 cells (ZRX versus size)
  bool headings = false;    // CURVEPREP's 20-character headings and columns
  YRange range{};           // CURVEPREP: the plot type's range test
};

// Whether a Y cell is plotted: CURVEPREP above 0 and within the range,
// POINTPREP any value but the marker.
bool y_present(const PlotLayout& layout, float y);
bool x_present(PlotProgram program, float x);

// The name of the description file: the plot-data file's name with its first
// "DAT" replaced by "DEF" (PL0012.DAT gives PL0012.DEF); nullopt when the
// name holds no "DAT".
std::optional<std::string> description_file_name(std::string_view data_file_name);

// The description file's records. CURVEPREP names the QV data file of each
// line; POINTPREP gives each line's two description lines (80 characters).
std::vector<std::string> curveprep_description_lines(std::string_view data_file_name,
                                                     const std::vector<std::string>& qv_files,
                                                     const std::vector<std::string>& labels);
std::string description_first_record(std::string_view data_file_name);
std::string pointprep_line_record(int line, std::string_view label);
std::string description_text_record(std::string_view text);

// The legend record (written twice in the file): labels for most plots,
// 20-character headings for CURVEPREP's paired plot. It ends after its last
// label.
std::string legend_record(const PlotLayout& layout, const std::vector<std::string>& legend);

// The record of one table row, or nullopt when its X or all its Y cells are
// not present (such a row is not written).
std::optional<std::string> row_record(const PlotLayout& layout, const PlotTable& table, int row, int lines);

// The first point of line that would be written (its X and Y present) with
// a cell too wide for its field even with fewer decimals (a size of 1E9 um or
// an IPS of 1E9 nm in F10.3); 0 when every point can be written.
int first_unwritable_point(const PlotLayout& layout, const PlotLine& line);

// The whole plot-data file: title 1, an empty record, title 2, an empty
// record, the legend twice, then every row of the 100 that has an X and at
// least one Y.
std::vector<std::string> plot_data_lines(const PlotLayout& layout, const std::array<std::string, 2>& titles,
                                         const std::vector<std::string>& legend, const PlotTable& table,
                                         int lines);

// The two names of one graph's files.
struct PlotNames {
  std::string data;         // PL####.DAT, trimmed
  std::string description;  // PL####.DEF; empty when the name holds no "DAT"
};

// Takes the next name from PLNAME.DAT in dir. When the name holds no "DAT"
// the description is left empty (the counter has advanced; nothing is
// created). Throws FatalError when either file exists already, before
// anything is written.
PlotNames next_plot_names(Console& con, const std::filesystem::path& dir);

// Merges the lines of one graph into table and hands out its two file
// names. When the merge needs more than 100 rows, or when the counter's name
// holds no "DAT", says so on the screen and returns nullopt: no plot file is
// written, and only the second case has taken a name from the counter. A
// graph without a row to plot is named and written like any other (titles
// and legend, no rows).
std::optional<PlotNames> merge_and_name(Console& con, const std::filesystem::path& dir,
                                        const std::vector<PlotLine>& lines, const PlotLayout& layout,
                                        bool first_two_paired, PlotTable& table);

// Whether the plot-data file gets at least one row: an X with a Y the
// layout plots.
bool has_plotted_row(const PlotLayout& layout, const PlotTable& table, int lines);

// The one-line notice of a graph written without rows: no point lies in the
// plot's range.
void show_no_point_in_range(Console& con);

// "This data is stored on" with the plot-data file's name, between empty
// lines.
void show_stored(Console& con, std::string_view data_file_name);

// The 20-character heading of a line of CURVEPREP's paired plot: the label
// and 8 blanks, with the four characters after the first blank of the first
// run of eight blanks replaced by "Cume" (odd lines, the cumulative curve) or
// "Hist" (even lines, the histogram).
std::string paired_heading(std::string_view label, int line);

// How many files or lines a graph gets: a positive number, asked again after
// a read error or a number below 1, after a hint that a whole number from 1
// to most is taken (most: what a graph of the kind holds, 6 at the most);
// above 6 it becomes 6 with the message "  Maximum number of files is 6.".
int ask_graph_count(Console& con, Format<> prompt_fmt, int most = kPlotLines);

// The two title lines of a graph (80 characters each), asked after the record
// " Enter two title lines: ".
std::array<std::string, 2> ask_titles(Console& con);

}  // namespace qv
