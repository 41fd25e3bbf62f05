/*
 * Turns the fixed-column text of a plot-data file into a gnuplot script and runs gnuplot to make
 * the pictures. script_and_draw drives the whole path: picture_names derives the file names,
 * read_graph parses the rows into a Graph, plot_script_lines renders it as text, and draw_pictures
 * hands the saved script to run_gnuplot. The script must be on disk before drawing starts, since
 * gnuplot reads it by name. Pictures go to scratch files and get their real names only after
 * gnuplot has ended well. infer_graph_kind and script_plot_type work out a plot's kind from text
 * alone.
 */
#include "common/plotscript.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <tuple>

#include "common/fields.h"
#include "common/files.h"
#include "common/qvfile.h"
#include "common/fatal.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// Strips blanks only, not tabs, and gives an empty string for an all-blank field.
std::string trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string trim_right(std::string_view s) {
  const size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

// Where the cells of a plot-data file's rows stand.
struct RowColumns {
  size_t x_width;      // the X field
  // Line j, counted from 0, has its cell at first_cell + j * cell_width: with 13 and 15 the third
  // line's cell starts at column 43, 0-based.
  size_t first_cell;   // 0-based column of line 1's cell
  size_t cell_width;   // 15, or 20 for the paired plot
  size_t value_width;  // the value field at the start of a cell
  size_t legend_width;
};

// The kind must be settled before any row is read, because the same text cut at other widths gives
// other numbers or an error. The program is tested first: for POINTPREP the type field carries no
// meaning.
RowColumns row_columns(GraphKind kind) {
  if (kind.program == PlotProgram::Pointprep) return {12, 15, 15, 12, 12};
  if (kind.type == PlotType::SizeDistributionAndHistogram) return {10, 13, 20, 10, 20};
  return {10, 13, 15, 10, 12};
}

// A value's text as gnuplot reads it: D exponents become E.
std::string value_text(std::string_view field) {
  std::string t = trim(field);
  // 1.5D+03 becomes 1.5E+03. The digits stay as they were typed, so the script shows the file's
  // own precision and not a reformatted double.
  for (char& c : t)
    if (c == 'D' || c == 'd') c = 'E';
  return t;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A field that is blank or lies past the end of the line is a missing value and gives nullopt;
// anything else must be one finite number or the read throws. A line ending inside the field is no
// error, as substr takes what is there.
std::optional<PlotValue> read_value(const std::string& file, int line_no, std::string_view line, size_t first,
                                    size_t width) {
  if (first >= line.size()) return std::nullopt;
  const std::string_view field = line.substr(first, width);
  if (blank(field)) return std::nullopt;
  PlotValue v;
  v.text = value_text(field);
  // A blank inside the trimmed text means that two numbers or a shifted one fell into the field,
  // so it is refused here before parse_number sees it.
  if (v.text.find(' ') != std::string::npos || !parse_number(v.text, v.value) || !std::isfinite(v.value))
    throw FileFormatError(file, line_no,
                          "columns " + std::to_string(first + 1) + "-" + std::to_string(first + width) + " hold \"" +
                              std::string(field) + "\", which is not a number");
  return v;
}

// How many lines a legend record names.
size_t legend_count(std::string_view legend, const RowColumns& c) {
  // Counts cells by length, rounding up, so a blank legend between two others still counts. With
  // first_cell 13 and cell_width 15, a record of 25 characters gives (25 - 13 + 14) / 15 = 1 and
  // one of 40 gives 41 / 15 = 2.
  const std::string t = trim_right(legend);
  if (t.size() <= c.first_cell) return 0;
  return (t.size() - c.first_cell + c.cell_width - 1) / c.cell_width;
}

// The grid's neighbour ratio: the size classes of a QV data file run from a
// size down to the next smaller size, size / 1.18953.
constexpr double kGridRatio = 1.18953;

// How one plot type is drawn.
struct TypeStyle {
  std::string_view name;
  std::string_view x_title, y_title, y2_title;
  // Not used for POINTPREP, whose scales plot_script_lines chooses from the values themselves.
  bool log_x, log_y;
  std::string_view x_range, y_range, y2_range;              // drawn graphs ("*" autoscale)
  // Fixed limits, because autoscaling has nothing to work from when no point is drawn.
  std::string_view empty_x_range, empty_y_range;            // a graph without points
  std::string_view key;                                     // where the legend stands
};

constexpr std::string_view kSizeTitle = "Particle size (µm)";

// The position is the key: entry 0 is POINTPREP and entries 1 to 8 follow the plot type numbers,
// which is how style_of looks them up. Keep the order when editing.
const std::array<TypeStyle, 9> kStyles{{
    {"POINTPREP, typed X-Y points", "X", "Y", "", false, false, "[*:*]", "[*:*]", "", "[0:10]", "[0:10]",
     "top right"},
    {"plot type 1, Particle Size Distribution", kSizeTitle, "Cumulative percent finer (% by volume)", "", true,
     false, "[*:*]", "[0:100]", "", "[0.01:10000]", "[0:100]", "top left"},
    {"plot type 2, Histogram", kSizeTitle, "Percent in class (% by volume)", "", true, false, "[*:*]", "[0:*]", "",
     "[0.01:10000]", "[0:100]", "top left"},
    {"plot type 3, Particle Size Distribution AND Histogram", kSizeTitle, "Cumulative percent finer (% by volume)",
     "Percent in class (% by volume)", true, false, "[*:*]", "[0:100]", "[0:*]", "[0.01:10000]", "[0:100]",
     "top left"},
    {"plot type 4, Cumulative Surface Area versus Size", kSizeTitle, "Cumulative surface area (m²/cc of solids)", "",
     true, false, "[*:*]", "[0:*]", "", "[0.01:10000]", "[0.01:100]", "top right"},
    {"plot type 5, ZRX versus Size", kSizeTitle, "Cumulative number of particles, ZRX (per cc of solids)", "", true,
     true, "[*:*]", "[*:*]", "", "[0.01:10000]", "[1e8:1e20]", "top right"},
    {"plot type 6, Log ZRX versus Size", kSizeTitle, "log10 of the cumulative number of particles (per cc of solids)",
     "", true, false, "[*:*]", "[*:*]", "", "[0.01:10000]", "[6:20]", "top right"},
    {"plot type 7, IPS versus Weight % Solids", "Solids (weight %)", "Interparticle spacing, IPS (nm)", "", false,
     false, "[*:*]", "[0:*]", "", "[0:100]", "[0:1000]", "top right"},
    {"plot type 8, IPS versus Volume % Solids", "Solids (volume %)", "Interparticle spacing, IPS (nm)", "", false,
     false, "[*:*]", "[0:*]", "", "[0:100]", "[0:1000]", "top right"},
}};

const TypeStyle& style_of(GraphKind kind) {
  if (kind.program == PlotProgram::Pointprep) return kStyles[0];
  // The clamp keeps an odd type number off entry 0, which belongs to POINTPREP; at() throws if
  // kPlotTypes ever grows past this table.
  return kStyles.at(static_cast<size_t>(std::clamp(plot_type_number(kind.type), 1, kPlotTypes)));
}

// A label or title as UTF-8, the script's encoding (and the SVG's, which a
// stray byte would make unreadable): valid UTF-8 is kept, any other byte is
// taken as Latin-1 (a "µ" or "°" typed on an older system), and control
// characters become blanks.
std::string utf8_text(std::string_view s) {
  std::string out;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = byte(i);
    // The lead byte gives the length of the sequence: 0x41 gives 1 and 0xC2 gives 2, while a
    // continuation byte such as 0xB5 standing alone gives 0 and is treated as Latin-1.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // The sequence must fit in what is left of the text. Lead bytes 0xC0 and 0xC1 are turned away
    // because they could only spell an ASCII character in two bytes.
    bool valid = len > 0 && i + len <= s.size() && !(len == 2 && c < 0xC2);
    for (size_t k = 1; valid && k < len; ++k) valid = (byte(i + k) & 0xC0) == 0x80;
    if (valid) {
      if (len == 1 && (c < 0x20 || c == 0x7F)) out += ' ';
      else out.append(s.substr(i, len));
      i += len;
      continue;
    }
    if (c < 0xA0) {
      out += '?';  // a control character of Latin-1
    } else {
      // Latin-1 codes equal the Unicode code points, so two bytes are enough: 0xB5 (µ) becomes
      // 0xC2 0xB5.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
    // Only the one bad byte is passed over, so a sound sequence right after it is still
    // recognised.
    ++i;
  }
  return out;
}

// A text as a gnuplot string in single quotes (a quote doubled).
std::string gp_string(std::string_view s) {
  // Single quotes are used because gnuplot leaves backslashes alone inside them; the quote itself
  // is the only character to treat. The text it's becomes 'it''s'.
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Six significant digits, used for the class edges computed here; values read from the file keep
// their own text.
std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// Whether line j (0-based) of the graph is a histogram: type 2, or the even
// lines of type 3.
bool histogram_line(GraphKind kind, size_t j) {
  // In a paired plot each file gives a cumulative line followed by its histogram, so j = 1 and j =
  // 3 are histograms while 0 and 2 are curves.
  if (kind.program != PlotProgram::Curveprep) return false;
  return kind.type == PlotType::Histogram || (kind.type == PlotType::SizeDistributionAndHistogram && j % 2 == 1);
}

// The data block of a histogram line: the outline of its classes, each from
// its lower edge (the next smaller size) to its own size at its % in class,
// rising from and falling back to 0 at the ends and across classes missing
// between two plotted ones.
std::vector<std::string> histogram_block(const GraphLine& line) {
  // Joining classes depends on the points running from small to large. Sizes 0.84 at 10 % and 1.00
  // at 12 % give 0.706161 0, 0.706161 10, 0.84 10, 0.84 12, 1.00 12 and 1.00 0.
  std::vector<std::string> out;
  const std::pair<PlotValue, PlotValue>* before = nullptr;
  for (const auto& p : line.points) {
    const double lower = p.first.value / kGridRatio;
    std::string lower_text;
    // The sizes in the file are rounded, so the edge is matched within 1 %: 1.00 / 1.18953 is
    // 0.84067, and a class before it at 0.84 counts as its neighbour.
    const bool adjacent = before && std::fabs(before->first.value - lower) <= 0.01 * lower;
    if (adjacent) {
      // The neighbour's own text is reused, so both classes share exactly the same edge and the
      // outline has no sliver between them.
      lower_text = before->first.text;
    } else {
      // Across a gap the outline first drops to 0 at the end of the earlier class, then starts
      // again from 0 at the lower edge of this one.
      if (before) out.push_back(before->first.text + " 0");
      lower_text = number_text(lower);
      out.push_back(lower_text + " 0");
    }
    out.push_back(lower_text + " " + p.second.text);
    out.push_back(p.first.text + " " + p.second.text);
    before = &p;
  }
  // Brings the last class down to 0; a line without points leaves the block empty.
  if (before) out.push_back(before->first.text + " 0");
  return out;
}

std::string axis_comment(char axis, bool log, GraphKind kind) {
  std::string why;
  if (kind.program == PlotProgram::Pointprep)
    why = log ? "every value is positive and they span more than two decades"
              : "some value is 0 or below, or they span two decades or less";
  else
    why = log ? "the field's custom for this plot" : "the field's custom for this plot";
  return std::string("# The ") + static_cast<char>(std::toupper(axis)) + " axis is " +
         (log ? "logarithmic" : "linear") + " (" + why + "); set log" + axis + " = " + (log ? "0" : "1") +
         " to draw it " + (log ? "linear." : "logarithmic.");
}

}  // namespace

// Expects titles in records 1 and 3, legends in record 5 and rows from record 7 on; records 2, 4
// and 6 are not looked at. Exactly six records make a valid graph without points.
Graph read_graph(const std::string& file, const std::vector<std::string>& lines, GraphKind kind) {
  if (lines.size() < 6)
    throw FileFormatError(file, static_cast<int>(lines.size()) + 1,
                          "the file ends before its two titles and two legend lines");
  Graph g;
  g.kind = kind;
  // The first character of a title record is left out of the title, and the min keeps an empty
  // record from throwing in substr.
  g.titles = {trim_right(lines[0].substr(std::min<size_t>(1, lines[0].size()))),
              trim_right(lines[2].substr(std::min<size_t>(1, lines[2].size())))};
  const RowColumns c = row_columns(kind);
  // The legends give the least number of lines, capped at kPlotLines. A value found further right
  // raises it below, so data without a legend is not lost.
  size_t count = std::min<size_t>(legend_count(lines[4], c), kPlotLines);
  std::vector<GraphLine> found(kPlotLines);
  for (size_t k = 6; k < lines.size(); ++k) {
    const std::string& row = lines[k];
    if (blank(row)) continue;
    const int line_no = static_cast<int>(k) + 1;
    std::optional<PlotValue> x = read_value(file, line_no, row, 0, c.x_width);
    if (!x) throw FileFormatError(file, line_no, "the row has no X value in columns 1-" + std::to_string(c.x_width));
    for (size_t j = 0; j < kPlotLines; ++j) {
      const size_t at = c.first_cell + j * c.cell_width;
      // Rows may end early: the cells past the end are simply missing values for those lines.
      if (at >= row.size()) break;
      // Beyond the value the cell is blank.
      const std::string_view rest = std::string_view(row).substr(at + c.value_width, c.cell_width - c.value_width);
      if (!blank(rest))
        throw FileFormatError(file, line_no,
                              "column " + std::to_string(at + c.value_width + 1) +
                                  " holds characters after the value of line " + std::to_string(j + 1) +
                                  ": the values stand in fixed columns");
      // A blank cell adds no point to its line, so lines sharing one X column can hold different
      // numbers of points.
      if (auto y = read_value(file, line_no, row, at, c.value_width)) {
        found[j].points.emplace_back(*x, *y);
        count = std::max(count, j + 1);
      }
    }
  }
  // Lines below count are kept even when they have no points, which keeps every later line in its
  // place for numbering, colour and the histogram pairing.
  for (size_t j = 0; j < count; ++j) {
    const size_t at = c.first_cell + j * c.cell_width;
    found[j].legend = at < lines[4].size() ? trim(std::string_view(lines[4]).substr(at, c.legend_width)) : "";
    g.lines.push_back(found[j]);
  }
  return g;
}

// A judgement from the layout alone, tried from the surest sign to the weakest; nullopt means that
// nothing settled it and the caller needs another source for the kind.
std::optional<GraphKind> infer_graph_kind(const std::vector<std::string>& lines) {
  if (lines.size() < 6) return std::nullopt;
  bool exponent_cells = false, pointprep_x = false;
  for (size_t k = 6; k < lines.size(); ++k) {
    const std::string_view row = lines[k];
    // The row's first 12 characters are POINTPREP's X field. A D exponent there marks that
    // program.
    if (row.substr(0, 12).find_first_of("Dd") != std::string_view::npos) pointprep_x = true;
    // From index 13 on stand the CURVEPREP value cells; exponents there are weighed only after the
    // other signs have failed.
    if (row.size() > 13 && row.substr(13).find_first_of("Dd") != std::string_view::npos) exponent_cells = true;
  }
  const std::string_view legend = lines[4];
  const bool rows = lines.size() > 6;
  // Without rows only the legend can tell. POINTPREP legends start at index 15 and CURVEPREP ones
  // at 13, so 16 blanks at the front of a longer record point to POINTPREP. The type in the result
  // is a filler.
  if (pointprep_x || (!rows && legend.size() > 16 && blank(legend.substr(0, 16))))
    return GraphKind{PlotProgram::Pointprep, PlotType::SizeDistribution};
  if (legend.find("Cume") != std::string_view::npos || legend.find("Hist") != std::string_view::npos) {
    // The headings of the paired plot: a label, a blank and Cume or Hist in
    // each 20-character column.
    const std::string_view first = legend.substr(std::min<size_t>(13, legend.size()), 20);
    if (first.find("Cume") != std::string_view::npos)
      return GraphKind{PlotProgram::Curveprep, PlotType::SizeDistributionAndHistogram};
  }
  if (exponent_cells) return GraphKind{PlotProgram::Curveprep, PlotType::Zrx};
  return std::nullopt;
}

std::string graph_kind_name(GraphKind kind) { return std::string(style_of(kind).name); }

// PL0001.DAT gives PL0001.GP, PL0001.SVG, PL0001.PNG and PL0001.PDF. The first DAT in capitals is
// replaced wherever it stands; a name without one has no pictures and gives nullopt.
std::optional<PictureNames> picture_names(std::string_view data_file_name) {
  const size_t at = data_file_name.find("DAT");
  if (at == std::string_view::npos) return std::nullopt;
  auto with = [&](std::string_view ext) {
    std::string n(data_file_name);
    n.replace(at, 3, ext);
    return n;
  };
  return PictureNames{with("GP"), with("SVG"), with("PNG"), with("PDF")};
}

// Values from 1 to 100 give a ratio of exactly 100 and stay linear; 1 to 101 turns logarithmic. No
// values at all means linear.
bool log_axis_suits(const std::vector<double>& values) {
  if (values.empty()) return false;
  double low = values.front(), high = values.front();
  for (double v : values) {
    // Written as a negation so that a NaN is refused along with zero and negative values.
    if (!(v > 0)) return false;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  return high / low > 100.0;
}

// Builds the text only and touches no file. Settings have to come before the data blocks and these
// before the plot command, as gnuplot runs the script from top to bottom.
std::vector<std::string> plot_script_lines(const Graph& graph, std::string_view data_file_name,
                                           const PictureNames& names, const ScriptOptions& options) {
  const TypeStyle& st = style_of(graph.kind);
  const bool pointprep = graph.kind.program == PlotProgram::Pointprep;
  const bool paired = !pointprep && graph.kind.type == PlotType::SizeDistributionAndHistogram;
  bool any_point = false;
  std::vector<double> xs, ys;
  for (const GraphLine& l : graph.lines)
    for (const auto& p : l.points) {
      any_point = true;
      xs.push_back(p.first.value);
      ys.push_back(p.second.value);
    }
  // POINTPREP's points can be anything, so both scales depend on the values of all lines together;
  // the CURVEPREP types have a fixed scale each. An explicit option overrides either.
  bool log_x = pointprep ? log_axis_suits(xs) : st.log_x;
  bool log_y = pointprep ? log_axis_suits(ys) : st.log_y;
  if (options.log_x) log_x = *options.log_x;
  if (options.log_y) log_y = *options.log_y;

  std::string outputs;
  // Gives a list parted by blanks, such as svg png, which the script's own loop walks through word
  // by word.
  for (auto [on, name] : {std::pair{options.svg, "svg"}, {options.png, "png"}, {options.pdf, "pdf"}})
    if (on) outputs += (outputs.empty() ? "" : " ") + std::string(name);

  std::vector<std::string> s;
  auto add = [&](std::string line) { s.push_back(std::move(line)); };
  add("# " + names.script + ": draws the graph of " + std::string(data_file_name) + " with gnuplot.");
  add("# Made from " + std::string(pointprep ? "POINTPREP's" : "CURVEPREP's") + " plot-data file: " +
      std::string(st.name) + ".");
  // script_plot_type searches for exactly this wording at the start of a line, so the two must be
  // changed together.
  if (!pointprep) add("# plot type: " + std::to_string(plot_type_number(graph.kind.type)));
  add("#");
  add("# Run it in this folder with   gnuplot " + names.script);
  add("# Edit the settings below to restyle the graph: titles, axis titles, scales,");
  add("# ranges, colours, the legend's place, the pictures written. The points of");
  add("# each line are in the data blocks further down; the plot command is last.");
  add("");
  add("# The pictures written (any of svg, png and pdf) and their names; a name");
  add("# given on the command line, as in  gnuplot -e \"png_file='big.png'\" " + names.script + ",");
  add("# takes the place of the one here.");
  // The exists tests let a value set with -e before the script win over the one written here.
  // draw_pictures relies on this to send the pictures to its scratch files.
  add("if (!exists(\"outputs\"))  outputs  = " + gp_string(outputs));
  add("if (!exists(\"svg_file\")) svg_file = " + gp_string(names.svg));
  add("if (!exists(\"png_file\")) png_file = " + gp_string(names.png));
  add("if (!exists(\"pdf_file\")) pdf_file = " + gp_string(names.pdf));
  add("");
  add("set encoding utf8");
  add("title1 = " + gp_string(utf8_text(graph.titles[0])));
  add("title2 = " + gp_string(utf8_text(graph.titles[1])));
  // The line break needs double quotes, since gnuplot would show a backslash and an n from single
  // ones; the titles are therefore joined on as variables.
  add("set title title1 . \"\\n\" . title2");
  add("set xlabel " + gp_string(st.x_title));
  add("set ylabel " + gp_string(st.y_title));
  if (paired) add("set y2label " + gp_string(st.y2_title));
  add("");
  add(axis_comment('x', log_x, graph.kind));
  add(axis_comment('y', log_y, graph.kind));
  // The choice is stored as a default and acted on afterwards, so logx=0 on the command line
  // changes the scale without editing the script.
  add(std::string("if (!exists(\"logx\")) logx = ") + (log_x ? "1" : "0"));
  add(std::string("if (!exists(\"logy\")) logy = ") + (log_y ? "1" : "0"));
  add("# A logarithmic axis is labelled at every decade, with nine minor ticks between.");
  add("if (logx) { set logscale x 10; set format x \"%g\"; set mxtics 10 } else { unset logscale x; set mxtics }");
  // On a logarithmic axis the tick step 10 is a factor, which puts one label at each decade. The
  // linear branch sets the ticks back to automatic.
  add(std::string("if (logy) { set logscale y 10; set format y \"") + (pointprep ? "%g" : "%.0E") +
      "\"; set ytics 10; set mytics 10 } else { unset logscale y; set ytics autofreq; set mytics }");
  add("set xrange " + std::string(any_point ? st.x_range : st.empty_x_range));
  add("set yrange " + std::string(any_point ? st.y_range : st.empty_y_range));
  if (paired) {
    // The style has no second-axis range for an empty graph, so a fixed one is given here.
    add("set y2range " + std::string(any_point ? st.y2_range : "[0:100]"));
    add("set ytics nomirror");
    add("set y2tics");
  }
  add("set grid xtics ytics mxtics mytics lt 1 lc rgb '#a8a8a8' lw 1, lt 1 lc rgb '#dedede' lw 0.5");
  if (any_point) add("set key " + std::string(st.key) + " box opaque");
  else add("unset key");
  add("set border lw 1.2");
  if (!any_point) add("set label 1 'no point in range' at graph 0.5, 0.5 center");
  add("");
  // The paired plot draws a file's cumulative curve and its histogram in one
  // colour.
  add(paired ? "# One style per line: colour (one per file), width, point symbol."
             : "# One style per line: colour, width, point symbol.");
  constexpr std::array<std::string_view, 6> kColours{"#0b4f9c", "#c0392b", "#1e8449", "#7d3c98", "#d68910", "#17202a"};
  for (size_t j = 0; j < graph.lines.size(); ++j) {
    const size_t colour = paired ? j / 2 : j;
    const bool hist = histogram_line(graph.kind, j);
    // Colours repeat after 6 and symbols after 4, so a seventh colour index reuses the first
    // colour with symbol 9 where the first had 5.
    add("set style line " + std::to_string(j + 1) + " lc rgb '" + std::string(kColours[colour % kColours.size()]) +
        "' lw " + (hist && paired ? "1.5" : "2") + " pt " + std::to_string(5 + 2 * static_cast<int>(colour % 4)) +
        " ps 1");
  }
  add("");

  // The data blocks: one per line, X then Y.
  std::vector<std::string> elements;
  for (size_t j = 0; j < graph.lines.size(); ++j) {
    const GraphLine& l = graph.lines[j];
    const std::string block = "$line" + std::to_string(j + 1);
    const bool hist = histogram_line(graph.kind, j);
    const std::string legend = utf8_text(l.legend);
    // An empty line gets a remark but no block and no plot element. The others keep their numbers,
    // so block, style and colour still belong together.
    if (l.points.empty()) {
      add("# Line " + std::to_string(j + 1) + " (" + legend + ") has no point in range.");
      continue;
    }
    if (hist)
      add("# Line " + std::to_string(j + 1) + ", " + gp_string(legend) +
          ": each class from its lower edge (the next smaller size, size / 1.18953)"
          " to its size, at its % in class.");
    else
      add("# Line " + std::to_string(j + 1) + ", " + gp_string(legend) + ": X, Y.");
    add(block + " << EOD");
    if (hist) {
      for (std::string& r : histogram_block(l)) add(std::move(r));
    } else {
      for (const auto& p : l.points) add(p.first.text + " " + p.second.text);
    }
    add("EOD");
    // Histograms are drawn as a bare outline, because symbols at the corners of the classes would
    // look like measured points.
    std::string e = block + " using 1:2 with " + (hist ? "lines" : "linespoints") + " linestyle " +
                    std::to_string(j + 1);
    // Only the paired plot has a second Y axis; a histogram alone is drawn against the ordinary
    // one.
    if (paired && hist) e += " axes x1y2";
    e += " title " + gp_string(legend);
    elements.push_back(e);
  }
  // A plot command needs at least one element. NaN draws nothing, yet the frame, titles and label
  // still appear.
  if (elements.empty()) elements.push_back("NaN notitle");
  add("");
  add("# Sizes that print well on A4 (landscape); fonts to match.");
  add("do for [format in outputs] {");
  // The noenhanced setting in each terminal keeps an underscore or caret in a title or legend as
  // typed instead of making it a subscript or superscript.
  add("  if (format eq \"svg\") { set terminal svg size 1122,794 dynamic noenhanced font 'Sans,16'; "
      "set output svg_file }");
  add("  if (format eq \"png\") { set terminal pngcairo size 1754,1240 noenhanced font 'Sans,22' linewidth 2; "
      "set output png_file }");
  add("  if (format eq \"pdf\") { set terminal pdfcairo size 29.7cm,21cm noenhanced font 'Sans,12'; "
      "set output pdf_file }");
  // All elements form one plot command, so each but the last ends in a comma and a backslash that
  // carry it on to the next line.
  for (size_t e = 0; e < elements.size(); ++e) {
    const bool last = e + 1 == elements.size();
    add(std::string(e == 0 ? "  plot " : "       ") + elements[e] + (last ? "" : ", \\"));
  }
  // Closes the picture's file, so that it is complete before the next format is started.
  add("  unset output");
  add("}");
  return s;
}

// Scripts for POINTPREP graphs carry no such line, so they give nullopt here.
std::optional<PlotType> script_plot_type(const std::vector<std::string>& script) {
  constexpr std::string_view kTag = "# plot type: ";
  for (const std::string& l : script) {
    if (l.rfind(kTag, 0) != 0) continue;
    // atoi gives 0 when no number follows the tag; if plot_type_numbered has no type for the
    // number, the search goes on with the next line.
    if (const std::optional<PlotType> t = plot_type_numbered(std::atoi(l.c_str() + kTag.size()))) return t;
  }
  return std::nullopt;
}

// Takes the first match in PATH order, as a shell would; an unset PATH gives nullopt, and an empty
// entry stands for the current folder.
std::optional<fs::path> find_on_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string_view rest = path;
  while (true) {
    const size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    const fs::path candidate = fs::path(dir.empty() ? "." : std::string(dir)) / std::string(program);
    if (::access(candidate.c_str(), X_OK) == 0) {
      // X_OK also succeeds for a folder that may be entered, so a folder named like the program
      // has to be ruled out.
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

// Each setting becomes an -e argument placed before the script, which gnuplot therefore runs
// first. The call blocks until gnuplot ends or the limit passes, and returns what it wrote to its
// error output.
GnuplotRun run_gnuplot(const fs::path& dir, const std::string& script, const std::vector<std::string>& settings,
                       std::chrono::milliseconds limit) {
  GnuplotRun run;
  const std::optional<fs::path> gnuplot = find_on_path("gnuplot");
  if (!gnuplot) {
    run.status = GnuplotRun::Status::NotFound;
    return run;
  }
  std::vector<std::string> args{"gnuplot"};
  for (const std::string& s : settings) {
    args.push_back("-e");
    args.push_back(s);
  }
  args.push_back(script);
  // The pointers lead into args, so args must not change from here on. Building the list before
  // the fork leaves the child with nothing but plain system calls.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);

  int err_pipe[2];
  if (::pipe(err_pipe) != 0) {
    run.status = GnuplotRun::Status::CantStart;
    run.errors = std::strerror(errno);
    return run;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    run.status = GnuplotRun::Status::CantStart;
    run.errors = std::strerror(errno);
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    return run;
  }
  if (pid == 0) {
    // The child: in the graph's folder, nothing to read, its messages to the pipe.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
    }
    ::dup2(err_pipe[1], 2);
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    // Changing into dir is what lets the script and a named scratch file be given without a path.
    // Exit code 126 is reported as Failed, while 127 below is reported as CantStart.
    if (::chdir(dir.c_str()) != 0) _exit(126);
    ::execv(gnuplot->c_str(), argv.data());
    const char msg[] = "gnuplot could not be started\n";
    (void)!::write(2, msg, sizeof msg - 1);
    // _exit and not exit, so that output the parent had buffered before the fork is not written a
    // second time by the child.
    _exit(127);
  }
  ::close(err_pipe[1]);
  // A steady clock, so that setting the system's time neither shortens nor stretches the limit.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool timed_out = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{err_pipe[0], POLLIN, 0};
    // Waits a second at most per round, so a long limit still fits poll's int; with 60000 ms left
    // it waits 1000 and looks at the deadline again.
    const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    char buf[4096];
    // The end shows up only when no write end of the pipe is open any more, which is why the
    // parent closed its own before this loop.
    const ssize_t n = ::read(err_pipe[0], buf, sizeof buf);
    if (n <= 0) break;  // the end of its error output: gnuplot has finished
    // Past 64 KB the text is dropped but reading goes on; otherwise the pipe would fill and
    // gnuplot would hang on its next message.
    if (run.errors.size() < 65536) run.errors.append(buf, static_cast<size_t>(n));
  }
  ::close(err_pipe[0]);
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  // Collects the child even after a kill, so that no zombie process is left, and starts again when
  // a signal interrupts the wait.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The time limit is tested first, because a killed gnuplot did not exit normally and would
  // otherwise be reported as Failed.
  if (timed_out) run.status = GnuplotRun::Status::TimedOut;
  else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) run.status = GnuplotRun::Status::Drawn;
  else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) run.status = GnuplotRun::Status::CantStart;
  else run.status = GnuplotRun::Status::Failed;
  return run;
}

namespace {

// gnuplot's output for one picture until it is put in place. It is an
// unnamed file in the picture's folder, which gnuplot writes through
// /proc/self/fd/N and which goes with the program if the program is stopped.
// Where the file system has no unnamed files it is NAME.<process>.qvtmp,
// locked while in use, which the next writer of NAME removes as a leftover.
class ScratchOutput {
 public:
  // Copying is ruled out because the destructor closes the descriptor and removes the file: a
  // second owner would do both to a file still in use.
  ScratchOutput() = default;
  ScratchOutput(const ScratchOutput&) = delete;
  ScratchOutput& operator=(const ScratchOutput&) = delete;
  ~ScratchOutput() { discard(); }

  // False, with errno set, when neither kind of file can be made.
  bool open(const fs::path& folder, const std::string& name) {
    // Not closed on exec: gnuplot inherits it.
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR, 0644);
    if (fd_ >= 0) {
      // In gnuplot /proc/self means gnuplot's own process. The path still leads to this file
      // because the child inherits the descriptor under the same number.
      given_ = "/proc/self/fd/" + std::to_string(fd_);
      return true;
    }
    // For example PL0001.SVG.4242.qvtmp; the process number keeps two programs drawing in one
    // folder apart.
    named_ = folder / (name + "." + std::to_string(::getpid()) + ".qvtmp");
    fd_ = ::open(named_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) {
      // discard closes and unlinks, either of which can change errno, and draw_pictures prints
      // errno as the reason.
      const int err = errno;
      discard();
      errno = err;
      return false;
    }
    // The bare name is enough, as run_gnuplot starts gnuplot in the picture's folder.
    given_ = named_.filename().string();
    return true;
  }
  // The name gnuplot writes the picture to (in the folder it runs in).
  const std::string& given() const { return given_; }
  // What gnuplot wrote.
  std::optional<std::string> bytes() const {
    std::string out;
    char buf[65536];
    off_t at = 0;
    for (;;) {
      // Reads by position from the start, so it does not matter where the descriptor's own offset
      // stands. A read error gives nullopt, whereas a file nothing was written to gives an empty
      // string.
      const ssize_t n = ::pread(fd_, buf, sizeof buf, at);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::nullopt;
      }
      if (n == 0) return out;
      out.append(buf, static_cast<size_t>(n));
      at += n;
    }
  }
  // Can be called again without harm: the name is emptied and the descriptor set to -1, so the
  // destructor finds nothing to do after an earlier call.
  void discard() {
    if (!named_.empty()) ::unlink(named_.c_str());
    named_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  std::string given_;
  fs::path named_;
};

// Puts a finished picture under its name as every new file is put (whole
// or not at all, never over an existing file). Refused, with the record for
// the screen, when it can't be.
Checked<void> put_in_place(const std::string& bytes, const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (fs::exists(dir / name, ec)) return Refusal{name + " exists already; it is left as it was and not drawn again."};
  try {
    write_new_files({{dir / name, bytes}});
  } catch (const FatalError& e) {
    // The exception is turned into a refusal here, so one picture that can't be stored does not
    // keep draw_pictures from storing the others.
    return Refusal{name + " can't be put in place: " + e.what()};
  }
  return passed();
}

// The first lines of gnuplot's messages, one record each, indented.
std::vector<std::string> error_lines(const std::string& errors) {
  std::vector<std::string> out;
  size_t at = 0;
  // Stops after six records that hold text; blank lines are skipped and not counted.
  while (at < errors.size() && out.size() < 6) {
    size_t nl = errors.find('\n', at);
    // Text without a closing line break still gives its last line, and setting at past it ends the
    // loop.
    if (nl == std::string::npos) nl = errors.size();
    std::string l = trim_right(errors.substr(at, nl - at));
    if (!blank(l)) out.push_back("   " + l);
    at = nl + 1;
  }
  return out;
}

}  // namespace

// Needs the script to be in dir already. Every early return leaves the scratch files to their
// destructors, so none of them outlives a failed run.
DrawReport draw_pictures(const fs::path& dir, const std::string& script, const PictureNames& names,
                         const ScriptOptions& options) {
  DrawReport report;
  struct Wanted {
    std::string kind, name;
    ScratchOutput scratch;
  };
  // Held by pointer because ScratchOutput can be neither copied nor moved, which a growing vector
  // would need to do.
  std::vector<std::unique_ptr<Wanted>> wanted;
  for (auto [on, kind, name] : {std::tuple{options.svg, "svg", names.svg}, {options.png, "png", names.png},
                                {options.pdf, "pdf", names.pdf}}) {
    if (!on) continue;
    std::error_code ec;
    // Asked before gnuplot is started, so existing pictures cost no drawing; when all of them
    // exist the report comes back without looking for gnuplot.
    if (fs::exists(dir / name, ec)) {
      report.messages.push_back(name + " exists already; it is left as it was and not drawn again.");
      continue;
    }
    wanted.push_back(std::make_unique<Wanted>());
    wanted.back()->kind = kind;
    wanted.back()->name = name;
  }
  if (wanted.empty()) return report;
  if (!find_on_path("gnuplot")) {
    report.gnuplot_missing = true;
    return report;
  }
  std::string outputs;
  std::vector<std::string> settings;
  for (auto& w : wanted) {
    if (!w->scratch.open(dir, w->name)) {
      report.failed = true;
      report.messages.push_back("No file for gnuplot's " + w->name + " can be made in this folder: " +
                                std::strerror(errno) + ". The graph was not drawn.");
      return report;
    }
    outputs += (outputs.empty() ? "" : " ") + w->kind;
    // The kind supplies the variable's name, so svg sets svg_file, the very name the script tests
    // with exists.
    settings.push_back(w->kind + "_file=" + gp_string(w->scratch.given()));
  }
  // Only the pictures still wanted are listed. This replaces the script's own outputs, so a format
  // skipped above is not drawn under its default name.
  settings.insert(settings.begin(), "outputs=" + gp_string(outputs));
  if (options.log_x) settings.push_back(std::string("logx=") + (*options.log_x ? "1" : "0"));
  if (options.log_y) settings.push_back(std::string("logy=") + (*options.log_y ? "1" : "0"));
  const GnuplotRun run = run_gnuplot(dir, script, settings);
  // One gnuplot run draws all formats, so a failure discards them all, including any that were
  // finished before it.
  if (run.status != GnuplotRun::Status::Drawn) {
    report.failed = true;
    const std::string what = run.status == GnuplotRun::Status::TimedOut
                                 ? "took more than a minute and was stopped"
                             : run.status == GnuplotRun::Status::CantStart ? "could not be started"
                                                                           : "failed";
    report.messages.push_back("gnuplot " + what + " on " + script + "; no picture was written:");
    for (std::string& l : error_lines(run.errors)) report.messages.push_back(std::move(l));
    return report;
  }
  for (auto& w : wanted) {
    const std::optional<std::string> bytes = w->scratch.bytes();
    // Comes after the bytes are read, since it closes the only way to an unnamed file, and before
    // the picture gets its real name.
    w->scratch.discard();
    if (!bytes || bytes->empty()) {
      report.messages.push_back("gnuplot wrote nothing for " + w->name + ".");
      continue;
    }
    if (const Checked<void> put = put_in_place(*bytes, dir, w->name)) {
      report.written.push_back(w->name);
    } else {
      report.messages.push_back(put.refusal().message);
    }
  }
  return report;
}

// Failures come back as messages and not as FatalError, so the data file's writer can go on
// without a drawing. A name without DAT gives an empty result.
GraphDrawing script_and_draw(const fs::path& dir, const std::string& data_file_name,
                             const std::vector<std::string>& data_lines, GraphKind kind) {
  GraphDrawing drawing;
  const std::optional<PictureNames> names = picture_names(data_file_name);
  if (names) {
    std::error_code ec;
    // An existing script may describe another graph, so it is neither overwritten nor run for this
    // data.
    if (fs::exists(dir / names->script, ec)) {
      drawing.messages.push_back(names->script + " exists already; it is left as it was, and the graph is not drawn.");
      drawing.record = "The graph has no script of its own: " + names->script + " belongs to another.";
    } else {
      bool written = false;
      try {
        const Graph graph = read_graph(data_file_name, data_lines, kind);
        write_new_file(dir / names->script, plot_script_lines(graph, data_file_name, *names));
        written = true;
      } catch (const FatalError& e) {
        drawing.messages.push_back(std::string("The gnuplot script was not written: ") + e.what());
      }
      // From here on the script stays in the folder whatever happens to the pictures, so the graph
      // can be drawn later by hand.
      if (written) {
        const DrawReport report = draw_pictures(dir, names->script, *names);
        drawing.messages.insert(drawing.messages.end(), report.messages.begin(), report.messages.end());
        if (!report.written.empty()) {
          drawing.record = "The graph is drawn in ";
          for (size_t i = 0; i < report.written.size(); ++i)
            drawing.record += (i == 0 ? "" : " and ") + report.written[i];
          drawing.record += ".";
        } else {
          // Reached when gnuplot is missing or failed, and also when no picture was put in place,
          // so the record tells how to draw the graph instead.
          drawing.record = "To draw the graph: gnuplot " + names->script;
        }
      }
    }
  }
  return drawing;
}

}  // namespace qv
