// The questions and notices of a graph's dialogue: how many files or lines,
// the titles, where the data is stored, a graph without rows; the naming of
// its files and its drawing, with what they have to say shown on the screen.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/fields.h"
#include "common/plotnames.h"
#include "common/plotscript.h"
#include "common/plottable.h"

namespace qv {

// The one-line notice of a graph written without rows: no point lies in the
// plot's range.
void show_no_point_in_range(Console& con);

// "This data is stored on" with the plot-data file's name, between empty
// lines.
void show_stored(Console& con, std::string_view data_file_name);

// How many files or lines a graph gets: a positive number, asked again after
// a read error or a number below 1, after a hint that a whole number from 1
// to most is taken (most: what a graph of the kind holds, 6 at the most);
// above 6 it becomes 6 with the message "  Maximum number of files is 6.".
int ask_graph_count(Console& con, Format<> prompt_fmt, int most = kPlotLines);

// The two title lines of a graph (80 characters each), asked after the record
// " Enter two title lines: ".
std::array<std::string, 2> ask_titles(Console& con);

// merge_and_name with its notes shown on the screen, where the numbers made
// them (a note made before a failure is shown before the failure is).
std::optional<PlotNames> merge_and_name(Console& con, const std::filesystem::path& dir,
                                        const std::vector<PlotLine>& lines, const PlotLayout& layout,
                                        bool first_two_paired, PlotTable& table);

// script_and_draw on the screen: its messages, then "This data is stored on"
// and its record naming the pictures, or how to draw them by hand.
void script_and_draw(Console& con, const std::filesystem::path& dir, const std::string& data_file_name,
                     const std::vector<std::string>& data_lines, GraphKind kind);

}  // namespace qv
