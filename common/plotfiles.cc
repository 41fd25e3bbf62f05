/*
 * Builds the text records of the plot-data and description files; writing them to the disk is left
 * to the caller. plot_data_lines puts titles and legend first, then the rows that row_record can
 * make from the plot table. row_record asks x_present and y_present which values count, and x_cell
 * and y_cell turn those into text. has_plotted_row and first_unwritable_point go through the same
 * helpers, so their answers agree with what is written. Table rows, points and lines count from 1,
 * while the vectors of labels and cells start at 0.
 */
#include "common/plotfiles.h"

#include "common/fields.h"

namespace qv {

// A NaN fails both comparisons and so lies in no range.
bool YRange::contains(float y) const {
  const bool above = low_inclusive ? low <= y : low < y;
  const bool below = high_inclusive ? y <= high : y < high;
  return above && below;
}

bool y_present(const PlotLayout& layout, float y) {
  // POINTPREP ignores the range, so zero and negative values are plotted too.
  if (layout.program == PlotProgram::Pointprep) return y != kPointprepEmpty;
  return y > 0.0f && layout.range.contains(y);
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
    // There must be a file name for each label, or at() throws; I1 has room for one digit.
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
  // The 13 blanks span the 10-character X cell and the 3 blanks after it. A20, or A12 with 3X, is
  // as wide as the columns of 20 or 15 in row_record, so each label stands over its values.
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

  // Cells start out blank so that a line without a Y here keeps its column and the later lines
  // don't move left.
  std::vector<std::string> cells(static_cast<size_t>(lines), std::string(width, ' '));
  bool any = false;
  for (int j = 1; j <= lines; ++j) {
    const float y = table.y[r][static_cast<size_t>(j)];
    if (!y_present(layout, y)) continue;
    any = true;
    std::string value = y_cell(layout, y);
    value.resize(20, ' ');  // the 20-character output cell
    // A 10-character value is thus followed by 5 blanks in a 15-character column and by 10 in a
    // 20-character one.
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
    // The cells are made as row_record makes them; an asterisk shows that the number didn't fit.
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
  // Rows that row_record turns down leave no gap, and a table without a usable row gives just the
  // six records above.
  for (int q = 1; q <= kPlotRows; ++q) {
    if (auto row = row_record(layout, table, q, lines)) out.push_back(*row);
  }
  return out;
}

bool has_plotted_row(const PlotLayout& layout, const PlotTable& table, int lines) {
  for (int row = 1; row <= kPlotRows; ++row)
    if (row_record(layout, table, row, lines)) return true;
  return false;
}

std::string paired_heading(std::string_view label, int line) {
  std::string heading = format_a(label, 12) + std::string(8, ' ');
  const size_t p = heading.find("        ");  // always found: the 8 blanks appended
  heading.replace(p + 1, 4, line % 2 == 1 ? "Cume" : "Hist");
  return heading;
}

}  // namespace qv
