/*
 * Turns a graph's curves into one table and then finds the pair of file names the graph will be
 * written under. merge_and_name fills the table first and asks next_plot_names for a name only
 * when the merge succeeds; an empty description coming back is its sign that the counter's name
 * can't be used. Those two refusals go to notes, while a name already taken ends in an exception.
 */
#include "common/plotnames.h"

#include <system_error>

#include "common/fatal.h"
#include "common/files.h"
#include "common/nextname.h"

namespace qv {

PlotNames next_plot_names(Notes& notes, const std::filesystem::path& dir) {
  PlotNames names;
  names.data = trim_name(NEXTNAME(notes, "PLNAME.DAT", "PL", dir));
  auto def = description_file_name(names.data);
  if (!def) return names;
  names.description = *def;
  // The description file is tested first, so it is the one named when both exist.
  for (const std::string& n : {names.description, names.data})
    stop_if_name_taken(dir / n, "File " + n + " exists already: a new plot file is never written over an old one.");
  return names;
}

std::optional<PlotNames> merge_and_name(Notes& notes, const std::filesystem::path& dir, const std::vector<PlotLine>& lines,
                                        const PlotLayout& layout, bool first_two_paired, PlotTable& table) {
  if (merge_lines(lines, layout.program, first_two_paired, table) != MergeStatus::Merged) {
    notes.emplace_back(records("//\"  These lines have more than 100 different X values together;\""
                               "/\"  a plot table holds 100 rows.  No plot files were written.\""));
    return std::nullopt;
  }
  PlotNames names = next_plot_names(notes, dir);
  if (names.description.empty()) {
    notes.emplace_back(records("//\"  The name counter PLNAME.DAT handed out \",A,\", which holds no DAT;\""
                               "/\"  the description file's name is made by putting DEF in place of DAT.\""
                               "/\"  Put a name like PL0001.DAT in PLNAME.DAT.  No plot files were written.\"",
                               names.data));
    return std::nullopt;
  }
  return names;
}

}  // namespace qv
