/*
 * Turns an already computed Summary into text in three layouts: the labelled block of one file,
 * the fixed-width logbook line and CSV records. Calculated values are formatted from numbers,
 * while sizes that are bounds or rows of the table are copied as the file wrote them. The layouts
 * share the same helpers for sizes and padding, so a change to one of these shows in several
 * outputs. No state is kept between calls, but each heading must stay in step with the function
 * that writes its rows.
 */
#include "qvstat/report.h"

#include <cmath>
#include <string_view>

#include "common/fields.h"

namespace qvstat {

namespace {

// Only the space character is stripped, so a tab would stay. Text of nothing but spaces becomes
// empty.
std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// Leading spaces stay, because the block's indent and the columns depend on them.
std::string trim_right(std::string_view s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

// The 40 columns are only working room. The padding is trimmed off again and callers that need
// alignment add it with right().
std::string fixed(double v, int decimals) { return trim(qv::format_f(v, 40, decimals)); }

// A line of the block: the figure's name in 22 columns, then its value.
std::string item(std::string_view name, const std::string& value) {
  // An empty value leaves no trailing spaces, since the padding after the name is trimmed too.
  return trim_right("  " + qv::format_a(name, 20) + value);
}

// Parallel to kPercentFiner: summary_block indexes both with the same k, so a percentage added
// there needs its name here, in the same place, or the read runs past the end.
const char* const kPercentNames[] = {"x10", "x16", "x50", "x84", "x90"};

// The header's numbers as the file writes them.
std::string ssa_text(const qv::QvTable& t) { return t.ssa_text; }
// Passed through spreadsheet_number, so a D exponent shows as E in the block as well as in the
// CSV.
std::string zrx_text(const qv::QvTable& t) { return spreadsheet_number(t.zrx_text); }
std::string sf_text(const qv::QvTable& t) { return t.shape_factor_text; }

// A size of the table as the file writes it.
std::string written_size(const qv::QvTable& t, std::size_t row) { return t.rows.at(row).text[0]; }

// Pads but never cuts: text wider than w comes back whole and pushes the rest of its line to the
// right.
std::string right(const std::string& s, std::size_t w) { return s.size() < w ? std::string(w - s.size(), ' ') + s : s; }

}  // namespace

std::string size_text(double size_um) {
  // Written as a negated test so that NaN is caught along with zero and negatives, and none of
  // them reaches the logarithm below.
  if (!(size_um > 0)) return fixed(size_um, 3);
  if (size_um >= 0.1) return fixed(size_um, 3);
  if (size_um >= 0.001) {
    // Four significant digits: the decimals grow as the size falls.
    const int decimals = 3 - static_cast<int>(std::floor(std::log10(size_um)));
    // For 0.0456 the log10 is about -1.34, its floor -2, so 3 + 2 = 5 decimals give 0.04560. For
    // 0.00123 the floor is -3 and 6 decimals give 0.001230.
    return fixed(size_um, decimals);
  }
  return trim(qv::format_e(size_um, 20, 4));
}

// Below and Above read the first or last row, so the table must have at least one row for them.
// The rows run finest first, which makes front the lower bound and back the upper.
std::string characteristic_text(const qv::QvTable& t, const CharacteristicSize& x, bool unit_um) {
  const std::string um = unit_um ? " um" : "";
  switch (x.where) {
    case CharacteristicSize::Where::Below:
      return "below " + t.rows.front().text[0] + um;
    case CharacteristicSize::Where::Above:
      return "above " + t.rows.back().text[0] + um;
    case CharacteristicSize::Where::Inside:
      break;
  }
  return size_text(x.size_um) + um;
}

// A figure without a value still gets its line, with the reason in place of the number. The
// exception is the share below the finest size, which is left out when the table has no rows.
std::vector<std::string> summary_block(const Summary& s) {
  const qv::QvTable& t = s.table;
  const Figures& f = s.figures;
  std::vector<std::string> out;
  out.push_back(trim_right(s.name + ": " + t.header.label));
  if (t.shape_factor_blank) {
    out.push_back(item("Shape factor", "blank on the header line"));
  } else {
    out.push_back(item(t.average_shape_factor ? "Average SF (blend)" : "Shape factor",
                       right(sf_text(t), 10) + (t.average_shape_factor ? "  (AveSF=, by share)" : "")));
  }
  out.push_back(item("SSA (header)", t.ssa_blank ? "blank" : right(ssa_text(t), 10) + " m2/cc"));
  out.push_back(item("ZRX (header)", t.zrx_blank ? "blank" : zrx_text(t) + " per cc"));
  // Sizes right-aligned in 10 columns, as the table's size column.
  const auto sized = [](const std::string& number) { return right(number, 10) + " um"; };
  for (std::size_t k = 0; k < kPercentFiner.size(); ++k) {
    const CharacteristicSize& x = f.x[k];
    // Only a size inside the table is right-aligned. The below and above texts start at the value
    // column and bring their own unit.
    out.push_back(item(kPercentNames[k], x.where == CharacteristicSize::Where::Inside ? sized(size_text(x.size_um))
                                                                                      : characteristic_text(t, x)));
  }
  out.push_back(item("Span (x90-x10)/x50",
                     f.span ? right(fixed(*f.span, 3), 10) : "none: x10, x50 or x90 lies outside the table"));
  const std::string no_class = "none: the table has no class with material";
  out.push_back(item("D[3,2] Sauter mean", f.sauter_mean_um ? sized(size_text(*f.sauter_mean_um)) : no_class));
  out.push_back(item("D[4,3] volume mean", f.volume_mean_um ? sized(size_text(*f.volume_mean_um)) : no_class));
  if (f.modal_class) {
    // With the finest row first, the class's upper bound is the row after lower_row: a lower_row
    // of 3 shows the sizes of rows 3 and 4.
    out.push_back(item("Modal class", written_size(t, f.modal_class->lower_row) + " to " +
                                          written_size(t, f.modal_class->lower_row + 1) + " um, " +
                                          fixed(f.modal_class->percent, 2) + " % in class"));
  } else {
    out.push_back(item("Modal class", no_class));
  }
  // An empty table has no row 0, and written_size would throw for it.
  if (!t.rows.empty()) {
    out.push_back(item("Below finest size",
                       fixed(f.below_finest_percent, 2) + " % finer than " + written_size(t, 0) + " um, in no class"));
  }
  if (const auto& fit = t.count_line.fit) {
    out.push_back(item("Z-V fit (FITRON)", "DL " + size_text(fit->dl_um) + " um, Ds " + size_text(fit->ds_um) +
                                               " um, n " + fixed(fit->n, 4)));
    // The empty name puts this value under the fit's other values, as a continuation of the line
    // above.
    out.push_back(item("", "SUM SQS " + trim(qv::format_e(fit->sum_of_squares, 20, 8))));
  } else {
    out.push_back(item("Z-V fit (FITRON)", "none on the count line"));
  }
  if (f.porosity_percent) {
    out.push_back(item("Calc. porosity", fixed(*f.porosity_percent, 2) + " % at " + written_size(t, f.porosity_row) +
                                             " um, the finest row with one"));
  } else {
    out.push_back(item("Calc. porosity", "none in the table"));
  }
  return out;
}

// Fixed text that repeats the rules of compute_figures and characteristic_size; a change to the
// method there has to be made here too.
std::vector<std::string> method_note() {
  return {
      "x10 to x90: sizes at 10 to 90 % finer by volume, interpolated on the",
      "cumulative curve linearly in log size between the table's rows; a figure",
      "beyond the table's sizes is shown as below or above its bound.",
      "D[3,2], D[4,3]: over the table's classes, each at the geometric mean of its",
      "bounds; the share below the finest size is left out, the rest renormalised.",
  };
}

// The widths add up to 80 and are built again piece by piece in logbook_start and logbook_line, so
// all three change together.
std::string logbook_heading() {
  // Columns: name 13, label 13, SF 5, SSA 9, x50 15, span 7, DL 11, n 7.
  return "File         Label           SF      SSA         x50 um   Span  Fit DL um      n";
}

namespace {

std::string logbook_start(const std::string& name, const qv::QvTable& t) {
  // A name longer than its column pushes the line on rather than lose letters.
  std::string line = name.size() >= 12 ? name + " " : qv::format_a(name, 13);
  // Twelve columns and a space make up the label's 13. A 12-letter name with its space also fills
  // exactly 13, while a 13-letter one shifts the line by one.
  line += qv::format_a(t.header.label, 12) + " ";
  line += right(t.shape_factor_text, 5);
  // The separate space keeps SSA apart from SF even when its text is wider than 8.
  line += " " + right(t.ssa_text, 8);
  return line;
}

}  // namespace

// Element 2 of x is x50, by the order of kPercentFiner.
std::string logbook_line(const Summary& s) {
  const Figures& f = s.figures;
  std::string line = logbook_start(s.name, s.table);
  const std::string x50 = characteristic_text(s.table, f.x[2], false);
  // "below 0.964" has 11 characters and gets 4 spaces. Text of 15 or more still gets one space, so
  // it can't run into SSA.
  line += (x50.size() < 15 ? std::string(15 - x50.size(), ' ') : " ") + x50;
  // A missing span is filled with 7 blanks to keep the fit columns in place; a missing fit comes
  // last and needs no filling.
  line += f.span ? qv::format_f(*f.span, 7, 2) : std::string(7, ' ');
  if (const auto& fit = s.table.count_line.fit) {
    line += qv::format_f(fit->dl_um, 11, 3) + qv::format_f(fit->n, 7, 4);
  }
  return trim_right(line);
}

// Only the label and the header's number texts are used, so the table's rows may be absent or
// incomplete.
std::string logbook_unreadable_line(const std::string& name, const qv::QvTable& header_only, int line) {
  return logbook_start(name, header_only) + "  table unreadable at line " + std::to_string(line);
}

// The text a"b becomes "a""b", and text with none of the four characters is returned unchanged.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string q = "\"";
  for (char c : text) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// Quoting happens here, so callers pass raw text. An empty field still gets its comma, which keeps
// later fields in their columns.
std::string csv_record(const std::vector<std::string>& fields) {
  std::string r;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) r += ',';
    r += csv_field(fields[i]);
  }
  return r + "\r\n";
}

std::string figures_csv_heading() {
  return csv_record({"file",
                     "label",
                     "shape_factor",
                     "ssa_m2_per_cc",
                     "zrx_per_cc",
                     "x10_um",
                     "x16_um",
                     "x50_um",
                     "x84_um",
                     "x90_um",
                     "span",
                     "d32_um",
                     "d43_um",
                     "modal_class_from_um",
                     "modal_class_to_um",
                     "modal_class_percent",
                     "below_finest_percent",
                     "finest_size_um",
                     "fit_dl_um",
                     "fit_ds_um",
                     "fit_n",
                     "fit_sum_sqs",
                     "porosity_percent",
                     "porosity_size_um"});
}

// Must push exactly the 24 fields of figures_csv_heading in the same order. A missing figure is
// written as empty fields, as many as it has columns, never skipped.
std::string figures_csv_row(const Summary& s) {
  const qv::QvTable& t = s.table;
  const Figures& f = s.figures;
  std::vector<std::string> r = {s.name, trim_right(t.header.label), sf_text(t), ssa_text(t), zrx_text(t)};
  // A size outside the table puts words such as "below 0.964" in a column that otherwise holds
  // numbers.
  for (const CharacteristicSize& x : f.x) r.push_back(characteristic_text(t, x, false));
  r.push_back(f.span ? fixed(*f.span, 3) : "");
  r.push_back(f.sauter_mean_um ? size_text(*f.sauter_mean_um) : "");
  r.push_back(f.volume_mean_um ? size_text(*f.volume_mean_um) : "");
  if (f.modal_class) {
    r.push_back(written_size(t, f.modal_class->lower_row));
    r.push_back(written_size(t, f.modal_class->lower_row + 1));
    r.push_back(fixed(f.modal_class->percent, 2));
  } else {
    r.insert(r.end(), 3, "");
  }
  r.push_back(fixed(f.below_finest_percent, 2));
  r.push_back(t.rows.empty() ? "" : written_size(t, 0));
  if (const auto& fit = t.count_line.fit) {
    r.push_back(size_text(fit->dl_um));
    r.push_back(size_text(fit->ds_um));
    r.push_back(fixed(fit->n, 4));
    r.push_back(trim(qv::format_e(fit->sum_of_squares, 20, 8)));
  } else {
    r.insert(r.end(), 4, "");
  }
  if (f.porosity_percent) {
    r.push_back(fixed(*f.porosity_percent, 2));
    r.push_back(written_size(t, f.porosity_row));
  } else {
    r.insert(r.end(), 2, "");
  }
  return csv_record(r);
}

// The names follow the order of a row's text fields, which table_csv_rows copies without
// rearranging.
std::string table_csv_heading() {
  return csv_record({"size_um", "cpft_percent", "percent_in_class", "surface_area_m2_per_cc",
                     "cumulative_surface_area_m2_per_cc", "porosity_percent", "number_per_cc",
                     "cumulative_number_per_cc"});
}

std::string spreadsheet_number(const std::string& written) {
  std::string s = written;
  for (char& c : s)
    if (c == 'D' || c == 'd') c = 'E';
  // The plus goes before the test for a leading point, so "+.5D+03" becomes ".5E+03" and then
  // "0.5E+03".
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (!s.empty() && s[0] == '.') s.insert(0, 1, '0');
  // A minus has to stay, so the zero goes in behind it: "-.5" becomes "-0.5".
  if (s.size() > 1 && s[0] == '-' && s[1] == '.') s.insert(1, 1, '0');
  return s;
}

// One record for each row, without the heading; an empty table gives an empty list. The numbers
// are rewritten as text and never parsed, so no digits are lost.
std::vector<std::string> table_csv_rows(const qv::QvTable& t) {
  std::vector<std::string> out;
  for (const qv::TableRow& row : t.rows) {
    std::vector<std::string> fields;
    for (const std::string& text : row.text) fields.push_back(spreadsheet_number(text));
    out.push_back(csv_record(fields));
  }
  return out;
}

}  // namespace qvstat
