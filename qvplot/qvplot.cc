/*
 * Turns a command line into one drawn graph. The options are gathered first, then the plot-data
 * file is read and its gnuplot script is either found beside it or written from the parsed data;
 * both cases then run gnuplot through the same call. A refusal goes to err and ends the run with
 * status 1, so the order of steps decides what is on disk by then: a new script is written only
 * after the data has parsed.
 */
#include "qvplot/qvplot.h"

#include <system_error>

#include "common/plotscript.h"
#include "common/qvfile.h"
#include "common/fatal.h"

namespace qvplot {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "Usage: qvplot [OPTION]... PL####.DAT\n"
    "Draws a plot-data file of CURVEPREP or POINTPREP with gnuplot: writes its\n"
    "script PL####.GP beside it (unless that exists; an existing script is drawn\n"
    "as it stands, with its own styling) and runs gnuplot on it.\n"
    "\n"
    "  --svg, --png, --pdf  the pictures to write (any number; default: --svg --png)\n"
    "  --logx, --linx       draw the X axis logarithmic / linear\n"
    "  --logy, --liny       draw the Y axis logarithmic / linear\n"
    "  -o NAME              name the pictures NAME.svg, NAME.png, NAME.pdf\n"
    "  --type N             the CURVEPREP plot type (1-8) of a file without a script\n"
    "                       whose layout does not show it (types 3 and 5 and POINTPREP's\n"
    "                       files are recognised)\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "A picture whose name exists is never overwritten: it is left as it was and\n"
    "said so. Exit status: 0 when the graph is drawn, 1 when a file or an option\n"
    "is refused or gnuplot can't draw it.\n";

struct Options {
  // Starts with the library's defaults; the picture flags in it are cleared once, when the first
  // picture option arrives.
  qv::ScriptOptions script;
  bool outputs_chosen = false;
  std::string output_base;
  std::optional<qv::PlotType> type;  // given by --type
  std::string file;
};

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (size_t i = 0; i < names.size(); ++i) s += (i == 0 ? "" : " and ") + names[i];
  return s;
}

}  // namespace

int run(const std::vector<std::string>& args, const fs::path& dir, std::ostream& out, std::ostream& err) {
  Options o;
  auto refuse = [&](const std::string& why) {
    err << "qvplot: " << why << "\n";
    return 1;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the text after "=" when there is some, else the next argument. The second way advances
    // i, so the loop doesn't read the value again as an option or a file; nullopt means the
    // arguments ran out.
    auto value = [&](const std::string& option) -> std::optional<std::string> {
      if (a.size() > option.size() && a.rfind(option + "=", 0) == 0) return a.substr(option.size() + 1);
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    } else if (a == "--version") {
      out << "qvplot (QV suite) 2.0\n";
      return 0;
    } else if (a == "--svg" || a == "--png" || a == "--pdf") {
      // The first picture option clears the defaults and later ones add to it: --pdf alone gives
      // only the PDF, --svg --pdf gives both without the PNG.
      if (!o.outputs_chosen) o.script.svg = o.script.png = o.script.pdf = false;
      o.outputs_chosen = true;
      (a == "--svg" ? o.script.svg : a == "--png" ? o.script.png : o.script.pdf) = true;
    } else if (a == "--logx" || a == "--linx") {
      o.script.log_x = a == "--logx";
    } else if (a == "--logy" || a == "--liny") {
      o.script.log_y = a == "--logy";
    } else if (a == "-o" || a.rfind("--output", 0) == 0) {
      const auto v = value(a == "-o" ? "-o" : "--output");
      if (!v || v->empty()) return refuse("-o needs a name for the pictures (try 'qvplot --help')");
      o.output_base = *v;
    } else if (a.rfind("--type", 0) == 0) {
      const auto v = value("--type");
      std::optional<qv::PlotType> t;
      // Exactly one digit is taken, so "12" or "03" is refused instead of being read in part.
      if (v && v->size() == 1 && (*v)[0] >= '1' && (*v)[0] <= '8') t = qv::plot_type_numbered((*v)[0] - '0');
      if (!t) return refuse("--type takes a plot type from 1 to 8" + (v ? ", not '" + *v + "'" : std::string()));
      // A lone "-" is too short to count as an option and falls through to be taken as a file
      // name.
      o.type = t;
    } else if (a.size() > 1 && a[0] == '-') {
      return refuse("unknown option '" + a + "' (try 'qvplot --help')");
    } else if (!o.file.empty()) {
      return refuse("one plot-data file at a time: '" + o.file + "' and '" + a + "' given");
    } else {
      o.file = a;
    }
  }
  if (o.file.empty()) return refuse("no plot-data file given (try 'qvplot --help')");

  // An absolute file name replaces dir here. The script is looked for and written in the data
  // file's own folder, which need not be dir.
  const fs::path path = dir / o.file;
  const fs::path folder = path.parent_path();
  const std::string name = path.filename().string();
  const qv::Checked<std::vector<std::string>> lines = qv::read_text_lines(path);
  std::error_code ec;
  if (!lines || fs::is_directory(path, ec)) return refuse(o.file + ": can't be opened");

  // A name that picture_names doesn't accept falls back on its stem: graph.txt gives graph.GP,
  // graph.SVG and so on.
  qv::PictureNames names;
  if (auto n = qv::picture_names(name)) {
    names = *n;
  } else {
    const std::string stem = path.stem().string();
    names = {stem + ".GP", stem + ".SVG", stem + ".PNG", stem + ".PDF"};
  }
  // Only the pictures are renamed; the script keeps the name derived from the data file, so it is
  // found again on the next run.
  if (!o.output_base.empty()) {
    names.svg = o.output_base + ".svg";
    names.png = o.output_base + ".png";
    names.pdf = o.output_base + ".pdf";
  }

  // An existing script is kept, and the data file's layout and --type aren't consulted. The plot
  // type read from the script only completes the message, which leaves it out when it isn't found.
  if (fs::exists(folder / names.script, ec)) {
    const qv::Checked<std::vector<std::string>> script = qv::read_text_lines(folder / names.script);
    if (!script) return refuse(names.script + ": can't be opened");
    const std::optional<qv::PlotType> t = qv::script_plot_type(*script);
    out << "qvplot: " << name << ": drawn by its script " << names.script << " as it stands"
        << (t ? " (plot type " + std::to_string(qv::plot_type_number(*t)) + ")" : std::string()) << "\n";
  } else {
    // A POINTPREP layout wins over --type, and --type wins over a CURVEPREP type read from the
    // layout. Without any of these the file is refused, since read_graph needs a kind to parse by.
    std::optional<qv::GraphKind> kind = qv::infer_graph_kind(*lines);
    std::string how = "taken from its layout";
    if (kind && kind->program == qv::PlotProgram::Pointprep) {
      how = "POINTPREP's layout (D12.5 values)";
    } else if (o.type) {
      kind = qv::GraphKind{qv::PlotProgram::Curveprep, *o.type};
      how = "given by --type";
    } else if (kind) {
      how = kind->type == qv::PlotType::SizeDistributionAndHistogram ? "taken from its Cume and Hist headings"
                                                                     : "taken from its D10.2 cells";
    } else {
      return refuse(o.file + ": line 7: the layout does not tell the plot type (1, 2, 4, 6, 7 or 8); "
                    "give it with --type N");
    }
    qv::Graph graph;
    // Parsed before anything is written, so a malformed file leaves no script behind to be picked
    // up as an existing one next time.
    try {
      graph = qv::read_graph(o.file, *lines, *kind);
    } catch (const qv::FileFormatError& e) {
      return refuse(e.what());
    }
    try {
      qv::write_new_file(folder / names.script, qv::plot_script_lines(graph, name, names, o.script));
    } catch (const qv::FatalError& e) {
      return refuse(e.what());
    }
    out << "qvplot: " << name << ": " << qv::graph_kind_name(*kind) << ", " << how << "; script " << names.script
        << " written\n";
  }

  const qv::DrawReport report = qv::draw_pictures(folder, names.script, names, o.script);
  for (const std::string& m : report.messages) err << "qvplot: " << m << "\n";
  // The script is already in place at this point, so the message can name it for drawing later.
  if (report.gnuplot_missing)
    return refuse("gnuplot is not on PATH: install it (Debian: gnuplot-nox) and draw the graph with gnuplot " +
                  names.script);
  if (!report.written.empty()) out << "qvplot: wrote " << joined(report.written) << "\n";
  // Some pictures may have been written and listed even when the status is 1.
  return report.failed ? 1 : 0;
}

}  // namespace qvplot
