// Naming one graph's two files from the counter PLNAME.DAT, after its lines
// have been merged.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/notes.h"
#include "common/plotfiles.h"
#include "common/plottable.h"

namespace qv {

// The two names of one graph's files.
struct PlotNames {
  std::string data;         // PL####.DAT, trimmed
  std::string description;  // PL####.DEF; empty when the name holds no "DAT"
};

// Takes the next name from PLNAME.DAT in dir. When the name holds no "DAT"
// the description is left empty (the counter has advanced; nothing is
// created). Throws FatalError when either file exists already, before
// anything is written. A note of the counter's (made afresh) goes to notes.
PlotNames next_plot_names(Notes& notes, const std::filesystem::path& dir);

// Merges the lines of one graph into table and hands out its two file
// names. When the merge needs more than 100 rows, or when the counter's name
// holds no "DAT", says so in notes and returns nullopt: no plot file is
// written, and only the second case has taken a name from the counter. A
// graph without a row to plot is named and written like any other (titles
// and legend, no rows).
std::optional<PlotNames> merge_and_name(Notes& notes, const std::filesystem::path& dir,
                                        const std::vector<PlotLine>& lines, const PlotLayout& layout,
                                        bool first_two_paired, PlotTable& table);

}  // namespace qv
