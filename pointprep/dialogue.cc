#include "pointprep/dialogue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/dialogue_pieces.h"
#include "common/fields.h"
#include "common/plotscript.h"
#include "common/qvfile.h"
#include "pointprep/points.h"
#include "common/questions.h"
#include "common/plotnames.h"
#include "common/plotdialogue.h"

namespace pointprep {

namespace {

constexpr std::string_view kHelp =
    "//15X,\" If you made some mistakes entering the data,\""
    "//5X,\"enter the # of that point and the program will request it again.\""
    "//\"     Enter the point number to correct it;\""
    "/\"     Enter Zero (0) when all is correct;\""
    "/\"     Enter Minus One (-1) to re-enter the whole distribution; \""
    "/\"     Enter Minus Two (-2) to see the distribution.\""
    "//30X,\" Corrections?  \"\\";
constexpr std::string_view kShortPrompt =
    "//\"       Corrections?   (Choices are See dist=-2, all OK=0, or pt#)  \"\\";

// Two free-form reals; a read error, or a value no 4-byte real holds, asks
// again after a hint. So does a value at or below the plot table's empty
// marker (-1.0E25 as a 4-byte real), with its message: as a cell it would
// read as empty, and the point would be lost or its Y put beside another
// point's X.
void ask_pair(qv::Console& con, qv::Format<int> prompt_fmt, int point, float& x, float& y) {
  for (;;) {
    con.write(prompt_fmt, point);
    float a = 0, b = 0;
    if (!con.read_free(a, b) || !std::isfinite(a) || !std::isfinite(b)) {
      con.message(qv::free_form_hint(2, false));
      continue;
    }
    if (a <= qv::kPointprepEmpty || b <= qv::kPointprepEmpty) {
      con.write("//\"  Values of -1.0E25 and below can't be plotted: -1.0E25 marks an empty cell.\"");
      continue;
    }
    x = a;
    y = b;
    return;
  }
}

void ask_point(qv::Console& con, qv::PlotLine& line, int k) {
  auto i = static_cast<size_t>(k);
  ask_pair(con, "\" Enter X and Y values for point #\",I3,\":  \"\\", k, line.x[i], line.y[i]);
}

void list_points(qv::Console& con, const qv::PlotLine& line) {
  con.write("25X,\" Pt #    X Value   Y Value\"/");
  for (int k = 1; k <= line.count; ++k) {
    const double x = line.x[static_cast<size_t>(k)];
    const double y = line.y[static_cast<size_t>(k)];
    const bool fixed = x > -10000 && x < 10000 && y > -10000 && y < 10000;
    if (fixed) {
      con.write("25X,I3,2F13.4", k, x, y);
    } else {
      con.write("25X,I3,2D13.6", k, x, y);
    }
  }
}

// The point count: 0 to 100; a read error asks again after a hint.
int ask_point_count(qv::Console& con) {
  for (;;) {
    con.write("//\" How many points do you want on this line?  \"\\");
    int n = 0;
    if (!con.read_free(n)) {
      con.message(qv::whole_number_hint(0, qv::kLinePoints));
      continue;
    }
    if (n < 0) {
      con.write("//\"  \",A,\" is not a number of points: enter 0 to 100.\"", std::to_string(n));
    } else if (n > qv::kLinePoints) {
      con.write("//\"  \",A,\" points are too many: a line holds at most 100.\"", std::to_string(n));
    } else {
      return n;
    }
  }
}

// Writes both files of one graph. The description lines are asked first and
// the description file written once they are all typed, so that answers that
// run out leave no half-made file. Lines without a point give a graph of
// titles and legend, with a notice. Returns without writing (after the
// refusal) when the merge or the name can't be used.
void store_graph(qv::Console& con, const std::filesystem::path& dir, const std::array<std::string, 2>& titles,
                 const std::vector<qv::PlotLine>& lines) {
  qv::PlotLayout layout;
  layout.program = qv::PlotProgram::Pointprep;
  qv::PlotTable table(qv::kPointprepEmpty);
  const std::optional<qv::PlotNames> named = qv::merge_and_name(con, dir, lines, layout, false, table);
  if (!named) return;
  const qv::PlotNames& names = *named;

  std::vector<std::string> description{qv::description_first_record(names.data)};
  std::vector<std::string> legend;
  for (size_t j = 0; j < lines.size(); ++j) {
    const int line = static_cast<int>(j) + 1;
    description.push_back(qv::pointprep_line_record(line, lines[j].label));
    con.write("//\"     Line #,\",I1,\" is labeled: \",A12,\".\"/\" Enter a two line description of this data:\"",
              line, lines[j].label);
    description.push_back(qv::description_text_record(con.read_text(80)));
    description.push_back(qv::description_text_record(con.read_text(80)));
    legend.push_back(lines[j].label);
  }
  const int nl = static_cast<int>(lines.size());
  const std::vector<std::string> data = qv::plot_data_lines(layout, titles, legend, table, nl);
  // The two files of a graph appear together or not at all.
  qv::write_new_files({{dir / names.description, qv::joined_lines(description)},
                       {dir / names.data, qv::joined_lines(data)}});
  if (!qv::has_plotted_row(layout, table, nl)) qv::show_no_point_in_range(con);
  // The gnuplot script beside the two files, and the pictures when gnuplot
  // is at hand.
  const qv::GraphKind kind{qv::PlotProgram::Pointprep, qv::PlotType::SizeDistribution};  // the type is not used
  qv::script_and_draw(con, dir, names.data, data, kind);
}

}  // namespace

void correct_points(qv::Console& con, qv::PlotLine& line) {
  // The answers taken: -2, -1, 0, a point's number, or the number after the
  // last while the line has room for another point.
  qv::CorrectionsMenu menu;
  menu.count = [&] { return line.count; };
  menu.hint = [&] { return qv::whole_number_hint(-2, std::min(line.count + 1, qv::kLinePoints)); };
  menu.hint_out_of_range = true;  // and back to the help screen
  menu.show = [&] { list_points(con, line); };
  menu.enter_all = [&] {
    for (int k = 1; k <= line.count; ++k) ask_point(con, line, k);
  };
  menu.all_correct = [] { return true; };
  menu.add_point = [&] {
    if (line.count >= qv::kLinePoints) {
      con.write("//\"  A line holds at most 100 points: no point can be added.\"");
      return false;
    }
    ++line.count;
    return true;
  };
  menu.correct = [&](int q) {
    auto i = static_cast<size_t>(q);
    ask_pair(con, "/\" Enter X value and Y value for point # \",I3,\": \"\\", q, line.x[i], line.y[i]);
  };
  qv::ask_corrections(con, kHelp, kShortPrompt, menu);
}

void ask_points(qv::Console& con, qv::PlotLine& line) {
  line.count = ask_point_count(con);
  con.write("/");
  for (int k = 1; k <= line.count; ++k) ask_point(con, line, k);
  correct_points(con, line);
  order_points(line);
}

void run(qv::Console& con, const std::filesystem::path& dir) {
  for (;;) {
    const int nl = qv::ask_graph_count(con, "//\" How many lines do you want on this graph?  \"\\");
    const std::array<std::string, 2> titles = qv::ask_titles(con);
    std::vector<qv::PlotLine> lines(static_cast<size_t>(nl));
    for (int l = 1; l <= nl; ++l) {
      qv::PlotLine& line = lines[static_cast<size_t>(l - 1)];
      line.x.fill(qv::kPointprepEmpty);
      line.y.fill(qv::kPointprepEmpty);
      con.write("//\"   Enter up to a 12 character label for line #\",I3,\": \"\\", l);
      line.label = con.read_text(12);
      ask_points(con, line);
    }
    store_graph(con, dir, titles, lines);
    if (!qv::ask_yes_no(con, "//\" Do you want another plot?  \"\\")) return;
  }
}

}  // namespace pointprep
