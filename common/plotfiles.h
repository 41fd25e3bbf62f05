// The plot-data file and the description file.
//
// Both plot programs end a graph the same way: two text files are written for
// the outside plotting package from the graph's plot table: the plot-data
// file PL####.DAT (titles, legend, table) and the description file PL####.DEF
// (what each line is). The two programs differ in the number formats, the
// indentation and the description records.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/plottable.h"

namespace qv {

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

// Whether the plot-data file gets at least one row: an X with a Y the
// layout plots.
bool has_plotted_row(const PlotLayout& layout, const PlotTable& table, int lines);

// The 20-character heading of a line of CURVEPREP's paired plot: the label
// and 8 blanks, with the four characters after the first blank of the first
// run of eight blanks replaced by "Cume" (odd lines, the cumulative curve) or
// "Hist" (even lines, the histogram).
std::string paired_heading(std::string_view label, int line);

}  // namespace qv
