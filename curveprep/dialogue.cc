#include "curveprep/dialogue.h"

#include <array>
#include <string>
#include <system_error>
#include <vector>

#include "common/dialogue_pieces.h"
#include "common/fields.h"
#include "common/plotfiles.h"
#include "common/plotscript.h"
#include "common/qvfile.h"
#include "curveprep/plotdata.h"
#include "common/fatal.h"
#include "common/questions.h"
#include "common/nextname.h"
#include "common/plotnames.h"
#include "common/plotdialogue.h"
#include "common/message_numbers.h"

namespace curveprep {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxPairedFiles = 3;

qv::PlotType ask_plot_type(qv::Console& con) {
  for (;;) {
    con.write("//\" Plot choices are as follows:    \"/");
    for (int t = 1; t <= qv::kPlotTypes; ++t) con.put(plot_type(*qv::plot_type_numbered(t)).menu_line);
    con.write("/\" Which do you want to plot?   \"\\");
    int number = 0;
    if (con.read_free(number)) {
      if (const std::optional<qv::PlotType> type = qv::plot_type_numbered(number)) return *type;
    }
    con.message(qv::whole_number_hint(1, qv::kPlotTypes));
  }
}

void show_paired_limit(qv::Console& con) { con.write("//\"  Maximum number of files for PSD and HISTO is 3.\""); }

int ask_file_count(qv::Console& con, qv::PlotType type) {
  const bool paired = type == qv::PlotType::SizeDistributionAndHistogram;
  const int most = paired ? kMaxPairedFiles : qv::kPlotLines;
  int count = qv::ask_graph_count(con, "//\" How many files do you want on this graph?  \"\\", most);
  if (paired && count > kMaxPairedFiles) {
    show_paired_limit(con);
    count = kMaxPairedFiles;
  }
  return count;
}

// The file names, 30 characters each; a file that can't be opened is asked
// for again.
std::vector<std::string> ask_file_names(qv::Console& con, const fs::path& dir, int count) {
  std::vector<std::string> names;
  for (int j = 1; j <= count; ++j) {
    // The name is kept as typed, padded to its field.
    std::string name;
    qv::ask_until_file_opens(
        con,
        [&]() -> std::optional<std::string> {
          con.write("//\" Enter the full QV####.EXT name for file #\",I1,\" : \"\\", j);
          const std::optional<std::string> typed = qv::read_file_name(con);
          if (!typed) return std::nullopt;  // too long: said so, asked again
          name = *typed;
          const std::string trimmed = qv::trim_name(name);
          // A blank name is refused as a file that can't be opened.
          return trimmed.empty() ? std::string() : (dir / trimmed).string();
        },
        [&con](const std::string&) {
          con.write(
              "//\" File access error occurred.  Check to be sure your\"/\"   file name is valid and enter it again.\"");
        });
    names.push_back(name);
  }
  return names;
}

std::string ask_relabel(qv::Console& con, const std::string& file, const std::string& label) {
  for (;;) {
    con.write("/\" Do you want to relabel file \",A30", file);
    con.write("\"                which is currently labeled: \",A12,\"?     \"\\", label);
    const char c = con.read_letter();
    if (qv::is_yes(c)) {
      con.write("\"   Enter a new label (up to 12 characters): \"\\");
      return con.read_text(12);
    }
    if (qv::is_no(c)) return label;
    con.message(qv::kYesNoHint);
  }
}

// One graph from the chosen files: reads them, merges the lines and writes
// both plot files (a graph without a point in the plot type's range too,
// with a notice). Returns without writing (after the refusal) when a file
// has too many rows, the table too many rows, or the name no "DAT".
void make_graph(qv::Console& con, const fs::path& dir, qv::PlotType type, const std::vector<std::string>& files,
                const std::array<std::string, 2>& titles) {
  const bool paired = type == qv::PlotType::SizeDistributionAndHistogram;
  std::vector<qv::PlotLine> lines;
  std::vector<std::string> line_files;
  for (const std::string& name : files) {
    const std::string trimmed = qv::trim_name(name);
    con.put("");
    auto text = qv::read_text_lines(dir / trimmed);
    if (!text) throw qv::FatalError("The file " + trimmed + " can't be opened any more.");
    std::string label = ask_relabel(con, name, read_label(trimmed, *text));

    qv::PlotLine first, second;
    int rows = 0;
    switch (read_points(trimmed, *text, type, first, second, rows)) {
      case ReadStatus::NoIpsTable:
        con.write("//\"  The file called \",A30,\" does not contain\"/"
                  "\"     any IPS data.  Please check your records and start again.\"",
                  name);
        throw qv::FatalError("The file " + trimmed + " holds no IPS table: no plot files were written.");
      case ReadStatus::TooManyRows:
        con.write("//\"  The file \",A,\" has \",A,\" rows to plot; a line holds at most 100.\""
                  "/\"  No plot files were written.\"",
                  trimmed, std::to_string(rows));
        return;
      case ReadStatus::Read:
        break;
    }
    con.put("");
    first.label = label;
    second.label = label;
    // Points without a size (or solids content) would take over table rows.
    qv::drop_points_without_x(first);
    lines.push_back(first);
    line_files.push_back(name);
    if (paired) {
      qv::drop_points_without_x(second);
      lines.push_back(second);
      line_files.push_back(name);
    }
  }

  const qv::PlotLayout layout = plot_layout(type);
  // A value the plot-data file can't show is refused before a name is taken.
  for (size_t j = 0; j < lines.size(); ++j) {
    if (const int i = qv::first_unwritable_point(layout, lines[j])) {
      const auto at = static_cast<size_t>(i);
      con.write(
          "//\"  The file \",A,\" holds a point (X = \",A,\", Y = \",A,\") too large for\""
          "/\"  the plot-data file's 10-character columns.  No plot files were written.\"",
          qv::trim_name(line_files[j]), qv::general_for_message(lines[j].x[at]),
          qv::general_for_message(lines[j].y[at]));
      return;
    }
  }
  qv::PlotTable table;
  const std::optional<qv::PlotNames> named = qv::merge_and_name(con, dir, lines, layout, paired, table);
  if (!named) return;
  const qv::PlotNames& names = *named;

  std::vector<std::string> labels, legend;
  for (size_t j = 0; j < lines.size(); ++j) {
    labels.push_back(lines[j].label);
    legend.push_back(paired ? qv::paired_heading(lines[j].label, static_cast<int>(j) + 1) : lines[j].label);
  }
  const int nl = static_cast<int>(lines.size());
  const std::vector<std::string> data = qv::plot_data_lines(layout, titles, legend, table, nl);
  // The two files of a graph appear together or not at all.
  const std::vector<std::string> description = qv::curveprep_description_lines(names.data, line_files, labels);
  qv::write_new_files({{dir / names.description, qv::joined_lines(description)},
                       {dir / names.data, qv::joined_lines(data)}});
  if (!qv::has_plotted_row(layout, table, nl)) qv::show_no_point_in_range(con);
  // The gnuplot script beside the two files, and the pictures when gnuplot
  // is at hand.
  qv::script_and_draw(con, dir, names.data, data, qv::GraphKind{qv::PlotProgram::Curveprep, type});
}

}  // namespace

void run(qv::Console& con, const fs::path& dir) {
  bool graph_written = false;
  std::vector<std::string> files;
  for (;;) {
    const qv::PlotType type = ask_plot_type(con);
    bool reuse = false;
    if (graph_written) {
      reuse = qv::ask_yes_no(con,
                             "//\" Do you want this graph to have the same number of lines\""
                             "/\" from the same data files as the last plot?  \"\\");
    }
    if (reuse) {
      if (type == qv::PlotType::SizeDistributionAndHistogram && static_cast<int>(files.size()) > kMaxPairedFiles) {
        // The first three files make the six lines the table holds; they are
        // what the next graph reuses.
        show_paired_limit(con);
        files.resize(kMaxPairedFiles);
      }
    } else {
      files = ask_file_names(con, dir, ask_file_count(con, type));
    }
    const std::array<std::string, 2> titles = qv::ask_titles(con);
    make_graph(con, dir, type, files, titles);
    if (!qv::ask_yes_no(con, "//\" Do you want another plot?  \"\\")) return;
    graph_written = true;
  }
}

}  // namespace curveprep
