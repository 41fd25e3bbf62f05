// Graphs drawn by gnuplot: the script PL####.GP that draws a plot-data file,
// and the run of gnuplot that turns it into PL####.SVG and PL####.PNG.
//
// The script is self-contained: the points of each line are written into it
// as a named data block (only the cells the plot-data file holds, so no value
// can slip into another line's column), with the titles, axis labels, scales,
// ranges and picture names set near the top, where a user edits them. The
// numbers and the text of the script are made here without running gnuplot;
// running it is a separate step that never touches the plot files.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/plotfiles.h"
#include "common/plottype.h"

namespace qv {

// A value of the plot-data file: its text as written (D exponents turned into
// E, blanks trimmed) and the number it reads as.
struct PlotValue {
  std::string text;
  double value = 0;
};

// One line of a graph as the plot-data file holds it: its legend text and
// the X and Y of each row where its cell is present.
struct GraphLine {
  std::string legend;
  std::vector<std::pair<PlotValue, PlotValue>> points;
};

// What made a graph: CURVEPREP with its plot type, or POINTPREP.
struct GraphKind {
  PlotProgram program = PlotProgram::Curveprep;
  PlotType type = PlotType::SizeDistribution;  // CURVEPREP's plot type; not used for POINTPREP
};

// A graph read back from its plot-data file.
struct Graph {
  GraphKind kind;
  std::array<std::string, 2> titles;  // blanks at the end trimmed
  std::vector<GraphLine> lines;
};

// Reads a plot-data file's lines (titles, legend, rows) by their columns as
// the kind writes them. Throws FileFormatError naming the file and the line
// for a file too short for its titles and legend, a value that is not a
// number, or characters beside a value inside its column.
Graph read_graph(const std::string& file, const std::vector<std::string>& lines, GraphKind kind);

// The kind a plot-data file shows by its layout: POINTPREP's D12.5 X cells
// (or, without rows, its legend in column 17), CURVEPREP's paired plot (3,
// the Cume and Hist headings) or ZRX versus size (5, D10.2 cells). nullopt
// for a CURVEPREP file of another type, which its layout does not tell.
std::optional<GraphKind> infer_graph_kind(const std::vector<std::string>& lines);

// A short name of the kind, for the script's head and messages.
std::string graph_kind_name(GraphKind kind);

// The names of one graph's script and pictures: the plot-data file's name
// with its first "DAT" replaced by GP, SVG, PNG and PDF.
struct PictureNames {
  std::string script, svg, png, pdf;
};
std::optional<PictureNames> picture_names(std::string_view data_file_name);

// Which pictures a script writes, and axis scales chosen by the user (nullopt:
// the kind's own choice).
struct ScriptOptions {
  bool svg = true, png = true, pdf = false;
  std::optional<bool> log_x, log_y;
};

// Whether an axis of a POINTPREP graph is drawn logarithmic: every value
// positive and spanning more than two decades.
bool log_axis_suits(const std::vector<double>& values);

// The lines of the gnuplot script that draws graph from data_file_name
// (PL0007.DAT) into the pictures of names.
std::vector<std::string> plot_script_lines(const Graph& graph, std::string_view data_file_name,
                                           const PictureNames& names, const ScriptOptions& options = {});

// The plot type a script written here records ("# plot type: N"), or nullopt.
std::optional<PlotType> script_plot_type(const std::vector<std::string>& script);

// The full path of a program found on PATH, or nullopt.
std::optional<std::filesystem::path> find_on_path(std::string_view program);

// How a run of gnuplot ended.
struct GnuplotRun {
  enum class Status { Drawn, NotFound, Failed, TimedOut, CantStart };
  Status status = Status::Failed;
  std::string errors;  // what gnuplot wrote on its error output
};

// Runs gnuplot (found on PATH, started without a shell) on script in dir,
// with the settings as -e commands ("svg_file='X'"), its error output
// captured; killed when it runs longer than limit.
GnuplotRun run_gnuplot(const std::filesystem::path& dir, const std::string& script,
                       const std::vector<std::string>& settings,
                       std::chrono::milliseconds limit = std::chrono::seconds(60));

// What drawing a graph came to: the messages to show (a picture left out
// because its name exists, gnuplot's failure) and whether pictures were
// written.
struct DrawReport {
  std::vector<std::string> messages;
  std::vector<std::string> written;  // the picture files put in place
  bool gnuplot_missing = false;
  bool failed = false;  // gnuplot failed, timed out or could not start
};

// Draws the script of dir into the pictures the options ask for: gnuplot
// writes them under new temporary names, which are then linked to their
// names; a name that exists already is left as it was and said.
DrawReport draw_pictures(const std::filesystem::path& dir, const std::string& script, const PictureNames& names,
                         const ScriptOptions& options = {});

// What writing a graph's script and drawing it came to: the messages for the
// user, and one record naming the pictures or how to draw them by hand (empty
// when the plot-data file's name gives no script name).
struct GraphDrawing {
  std::vector<std::string> messages;
  std::string record;
};

// What CURVEPREP and POINTPREP do after writing a graph's two files: write
// its script beside them (unless that name exists) and draw it when gnuplot
// is on PATH. Never throws for a failed drawing: the plot files stay as
// written, and the messages say what went wrong.
GraphDrawing script_and_draw(const std::filesystem::path& dir, const std::string& data_file_name,
                             const std::vector<std::string>& data_lines, GraphKind kind);

}  // namespace qv
