#include "common/plotfiles.h"

#include <system_error>

#include "common/dialogue_pieces.h"
#include "common/fields.h"
#include "common/qvfile.h"
#include "common/fatal.h"
#include "common/questions.h"
#include "common/nextname.h"

namespace qv {

float empty_marker(PlotProgram program) {
  return program == PlotProgram::Curveprep ? kCurveprepEmpty : kPointprepEmpty;
}

bool PlotLine::add(float px, float py) {
  if (count >= kLinePoints) return false;
  ++count;
  x[static_cast<size_t>(count)] = px;
  y[static_cast<size_t>(count)] = py;
  return true;
}

void drop_points_without_x(PlotLine& line) {
  int kept = 0;
  for (int i = 1; i <= line.count; ++i) {
    auto from = static_cast<size_t>(i);
    if (!(line.x[from] > 0.0f)) continue;
    auto to = static_cast<size_t>(++kept);
    line.x[to] = line.x[from];
    line.y[to] = line.y[from];
  }
  line.count = kept;
}

PlotTable::PlotTable(float empty_marker) : empty(empty_marker) {
  x.fill(empty_marker);
  for (auto& r : y) r.fill(empty_marker);
}

MergeStatus merge_lines(const std::vector<PlotLine>& lines, PlotProgram program, bool first_two_paired,
                        PlotTable& table) {
  table = PlotTable(empty_marker(program));
  const int nl = static_cast<int>(lines.size());
  if (nl > kPlotLines) return MergeStatus::TooManyLines;
  if (nl == 0) return MergeStatus::Merged;
  auto at = [](int i) { return static_cast<size_t>(i); };

  // The first line (and its partner of the same file) fills rows 1..n1.
  const PlotLine& first = lines[0];
  const bool paired = first_two_paired && nl >= 2;
  if (first.count > kPlotRows) return MergeStatus::TooManyRows;
  for (int i = 1; i <= first.count; ++i) {
    table.x[at(i)] = first.x[at(i)];
    table.y[at(i)][1] = first.y[at(i)];
    if (paired) table.y[at(i)][2] = lines[1].y[at(i)];
  }
  table.rows = first.count;

  for (int l = paired ? 3 : 2; l <= nl; ++l) {
    const PlotLine& line = lines[at(l - 1)];
    int p = 1;
    int i = 1;
    while (i <= line.count) {
      const float px = line.x[at(i)];
      const float py = line.y[at(i)];
      if (p > table.rows) {
        // Below the rows in use every row is empty: the point goes there.
        if (p > kPlotRows) return MergeStatus::TooManyRows;
        table.x[at(p)] = px;
        table.y[at(p)][at(l)] = py;
        table.rows = p;
        ++p;
        ++i;
        continue;
      }
      const float xp = table.x[at(p)];
      if (px < xp) {
        if (table.rows >= kPlotRows) return MergeStatus::TooManyRows;
        ++table.rows;
        for (int r = table.rows; r > p; --r) {
          table.x[at(r)] = table.x[at(r - 1)];
          for (int c = 1; c <= l; ++c) table.y[at(r)][at(c)] = table.y[at(r - 1)][at(c)];
        }
        table.y[at(p)].fill(table.empty);
        table.x[at(p)] = px;
        table.y[at(p)][at(l)] = py;
        ++p;
        ++i;
      } else if (px == xp) {
        table.y[at(p)][at(l)] = py;
        ++p;
        ++i;
      } else if (table.row_empty(p)) {
        table.x[at(p)] = px;
        table.y[at(p)][at(l)] = py;
        ++p;
        ++i;
      } else if (program == PlotProgram::Curveprep && xp < 0.0f) {
        ++i;  // a point facing a negative X cell is dropped
      } else {
        ++p;
      }
    }
  }
  return MergeStatus::Merged;
}

bool YRange::contains(float y) const {
  const bool above = low_inclusive ? low <= y : low < y;
  const bool below = high_inclusive ? y <= high : y < high;
  return above && below;
}

bool y_present(const PlotLayout& layout, float y) {
  if (layout.program == PlotProgram::Pointprep) return y != kPointprepEmpty;
  return y > 0.0f && layout.range.contains(y);
}

bool x_present(PlotProgram program, float x) {
  return program == PlotProgram::Pointprep ? x != kPointprepEmpty : x > 0.0f;
}

std::optional<std::string> description_file_name(std::string_view data_file_name) {
  size_t at = data_file_name.find("DAT");
  if (at == std::string_view::npos) return std::nullopt;
  std::string name(data_file_name);
  name.replace(at, 3, "DEF");
  return name;
}

std::string description_first_record(std::string_view data_file_name) {
  return record("\" File \",A30,\" contains the following:\"", data_file_name);
}

std::vector<std::string> curveprep_description_lines(std::string_view data_file_name,
                                                     const std::vector<std::string>& qv_files,
                                                     const std::vector<std::string>& labels) {
  std::vector<std::string> out{description_first_record(data_file_name)};
  for (size_t j = 0; j < labels.size(); ++j) {
    out.push_back(record("\"     Line #,\",I1,\" - \",A30,\" labeled: \",A12", j + 1, qv_files.at(j), labels[j]));
  }
  return out;
}

std::string pointprep_line_record(int line, std::string_view label) {
  return record("\"     Line #\",I1,\" labeled: \",A12", line, label);
}

std::string description_text_record(std::string_view text) { return record("1X,A80", text); }

namespace {

std::string records_of(std::string_view fmt, const std::vector<FieldArg>& args) {
  Records r = format_records(fmt, std::span<const FieldArg>(args.data(), args.size()));
  return r.lines.front();
}

}  // namespace

std::string legend_record(const PlotLayout& layout, const std::vector<std::string>& legend) {
  std::vector<FieldArg> args;
  for (const std::string& s : legend) args.emplace_back(std::string_view(s));
  if (layout.program == PlotProgram::Pointprep) return records_of("16X,6(A12,3X)", args);
  if (layout.headings) return records_of("13X,6A20", args);
  return records_of("13X,6(A12,3X)", args);
}

namespace {

// The X cell of a row, and a Y cell before it is cut to its column.
std::string x_cell(const PlotLayout& layout, float x) {
  if (layout.program == PlotProgram::Pointprep) return record("D12.5", static_cast<double>(x));
  return layout.size_x ? record("F10.3", Size{x}) : record("F10.3", static_cast<double>(x));
}

std::string y_cell(const PlotLayout& layout, float y) {
  if (layout.program == PlotProgram::Pointprep) return format_e(y, 12, 5, 'D');
  return layout.exponent_y ? format_e(y, 10, 2, 'D') : format_f(y, 10, 3);
}

}  // namespace

std::optional<std::string> row_record(const PlotLayout& layout, const PlotTable& table, int row, int lines) {
  const auto r = static_cast<size_t>(row);
  const float x = table.x[r];
  if (!x_present(layout.program, x)) return std::nullopt;
  const size_t width = layout.headings ? 20 : 15;

  std::vector<std::string> cells(static_cast<size_t>(lines), std::string(width, ' '));
  bool any = false;
  for (int j = 1; j <= lines; ++j) {
    const float y = table.y[r][static_cast<size_t>(j)];
    if (!y_present(layout, y)) continue;
    any = true;
    std::string value = y_cell(layout, y);
    value.resize(20, ' ');  // the 20-character output cell
    cells[static_cast<size_t>(j - 1)] = value.substr(0, width);
  }
  if (!any) return std::nullopt;

  std::string out = x_cell(layout, x);
  out += "   ";
  for (const std::string& c : cells) out += c;
  return out;
}

int first_unwritable_point(const PlotLayout& layout, const PlotLine& line) {
  for (int i = 1; i <= line.count; ++i) {
    const float x = line.x[static_cast<size_t>(i)];
    const float y = line.y[static_cast<size_t>(i)];
    if (!x_present(layout.program, x) || !y_present(layout, y)) continue;  // never written
    if (x_cell(layout, x).find('*') != std::string::npos || y_cell(layout, y).find('*') != std::string::npos)
      return i;
  }
  return 0;
}

std::vector<std::string> plot_data_lines(const PlotLayout& layout, const std::array<std::string, 2>& titles,
                                         const std::vector<std::string>& legend, const PlotTable& table,
                                         int lines) {
  std::vector<std::string> out{record("1X,A80", titles[0]), "", record("1X,A80", titles[1]), ""};
  const std::string legend_line = legend_record(layout, legend);
  out.push_back(legend_line);
  out.push_back(legend_line);
  for (int q = 1; q <= kPlotRows; ++q) {
    if (auto row = row_record(layout, table, q, lines)) out.push_back(*row);
  }
  return out;
}

PlotNames next_plot_names(Console& con, const std::filesystem::path& dir) {
  PlotNames names;
  names.data = trim_name(NEXTNAME(con, "PLNAME.DAT", "PL", dir));
  auto def = description_file_name(names.data);
  if (!def) return names;
  names.description = *def;
  for (const std::string& n : {names.description, names.data})
    stop_if_name_taken(dir / n, "File " + n + " exists already: a new plot file is never written over an old one.");
  return names;
}

std::optional<PlotNames> merge_and_name(Console& con, const std::filesystem::path& dir, const std::vector<PlotLine>& lines,
                                        const PlotLayout& layout, bool first_two_paired, PlotTable& table) {
  if (merge_lines(lines, layout.program, first_two_paired, table) != MergeStatus::Merged) {
    con.write("//\"  These lines have more than 100 different X values together;\""
              "/\"  a plot table holds 100 rows.  No plot files were written.\"");
    return std::nullopt;
  }
  PlotNames names = next_plot_names(con, dir);
  if (names.description.empty()) {
    con.write("//\"  The name counter PLNAME.DAT handed out \",A,\", which holds no DAT;\""
              "/\"  the description file's name is made by putting DEF in place of DAT.\""
              "/\"  Put a name like PL0001.DAT in PLNAME.DAT.  No plot files were written.\"",
              names.data);
    return std::nullopt;
  }
  return names;
}

bool has_plotted_row(const PlotLayout& layout, const PlotTable& table, int lines) {
  for (int row = 1; row <= kPlotRows; ++row)
    if (row_record(layout, table, row, lines)) return true;
  return false;
}

void show_no_point_in_range(Console& con) {
  con.write("//\"  No point of these lines lies in the plot's range: the graph has no rows.\"");
}

void show_stored(Console& con, std::string_view data_file_name) {
  con.write("//\" This data is stored on \",A30,//", data_file_name);
}

std::string paired_heading(std::string_view label, int line) {
  std::string heading = format_a(label, 12) + std::string(8, ' ');
  const size_t p = heading.find("        ");  // always found: the 8 blanks appended
  heading.replace(p + 1, 4, line % 2 == 1 ? "Cume" : "Hist");
  return heading;
}

int ask_graph_count(Console& con, Format<> prompt_fmt, int most) {
  int count = 0;
  for (;;) {
    con.write(prompt_fmt);
    if (con.read_free(count) && count > 0) break;
    con.message(whole_number_hint(1, most));
  }
  if (count > kPlotLines) {
    con.write("//\"  Maximum number of files is 6.\"");
    count = kPlotLines;
  }
  return count;
}

std::array<std::string, 2> ask_titles(Console& con) {
  con.write("//\" Enter two title lines: \"");
  std::array<std::string, 2> titles;
  titles[0] = con.read_text(80);
  titles[1] = con.read_text(80);
  return titles;
}

}  // namespace qv
