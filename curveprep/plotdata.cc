#include "curveprep/plotdata.h"

#include <array>
#include <cmath>

#include "common/fields.h"
#include "common/qvfile.h"

namespace curveprep {

namespace {

constexpr qv::YRange kPercent{0.1f, true, 100.0f, true};
constexpr qv::YRange kSurfaceArea{0.01f, true, 100.0f, true};
constexpr qv::YRange kZrx{1.0E8f, false, 1.0E20f, false};
constexpr qv::YRange kLogZrx{6.0f, false, 20.0f, false};
constexpr qv::YRange kAbove0{};

const std::array<PlotType, kPlotTypes> kTypes{{
    {"      Particle Size Distribution . . . . . . . (1)", kPercent, false, true},
    {"      Histogram  . . . . . . . . . . . . . . . (2)", kPercent, false, true},
    {"      Particle Size Distribution AND Histogram (3)", kPercent, false, true},
    {"      Cumulative Surface Area versus Size. . . (4)", kSurfaceArea, false, true},
    {"      ZRX versus Size. . . . . . . . . . . . . (5)", kZrx, true, true},
    {"      Log ZRX versus Size  . . . . . . . . . . (6)", kLogZrx, false, true},
    {"      IPS versus Weight % Solids . . . . . . . (7)", kAbove0, false, false},
    {"      IPS versus Volume % Solids . . . . . . . (8)", kAbove0, false, false},
}};

constexpr std::string_view kRowFormat = "F10.3,F9.2,F9.2,F10.5,F9.2,F9.2,F10.3,F10.3";
constexpr std::string_view kIpsFormat = "11X,F9.0,4X,F7.2,4X,F7.2,4X,F7.2";
constexpr std::string_view kIpsMarker = "IPS      Specific";

std::string field_problem(const qv::FieldError& e) {
  return "column " + std::to_string(e.column) + ": \"" + e.text + "\" is not a number";
}

ReadStatus read_ips_table(const std::string& file, const std::vector<std::string>& lines, int type,
                          qv::PlotLine& line, int& rows) {
  size_t marker = 0;
  for (;; ++marker) {
    if (marker >= lines.size()) return ReadStatus::NoIpsTable;
    if (std::string_view(lines[marker]).substr(0, 80).find(kIpsMarker) != std::string_view::npos) break;
  }
  const size_t first_row = marker + 3;  // the second heading line and the empty line are skipped
  rows = first_row < lines.size() ? static_cast<int>(lines.size() - first_row) : 0;
  if (rows > qv::kLinePoints) return ReadStatus::TooManyRows;
  for (size_t k = first_row; k < lines.size(); ++k) {
    float ips = 0, gravity = 0, volume = 0, weight = 0;
    if (auto e = qv::read_record(lines[k], kIpsFormat, ips, gravity, volume, weight))
      throw qv::FileFormatError(file, static_cast<int>(k) + 1, field_problem(*e));
    if (ips > 10.0f) line.add(type == 7 ? weight : volume, ips);
    else line.add(0.0f, 0.0f);
  }
  return ReadStatus::Read;
}

}  // namespace

const PlotType& plot_type(int type) { return kTypes.at(static_cast<size_t>(type - 1)); }

qv::PlotLayout plot_layout(int type) {
  const PlotType& t = plot_type(type);
  qv::PlotLayout layout;
  layout.program = qv::PlotProgram::Curveprep;
  layout.size_x = t.size_x;
  layout.exponent_y = t.exponent_y;
  layout.headings = type == kPairedType;
  layout.range = t.range;
  return layout;
}

std::string read_label(const std::string& file, const std::vector<std::string>& lines) {
  if (lines.empty()) throw qv::FileFormatError(file, 1, "the file is empty: no label line");
  return qv::format_a(lines[0], 12);
}

ReadStatus read_points(const std::string& file, const std::vector<std::string>& lines, int type,
                       qv::PlotLine& first, qv::PlotLine& second, int& rows) {
  first.count = 0;
  second.count = 0;
  rows = 0;
  if (type == 7 || type == 8) return read_ips_table(file, lines, type, first, rows);

  if (lines.size() < 2) throw qv::FileFormatError(file, 2, "the file ends before the count line");
  std::optional<int> count = qv::parse_count(lines[1]);
  if (!count) throw qv::FileFormatError(file, 2, "the count line doesn't start with a number of rows");
  if (*count < 0) throw qv::FileFormatError(file, 2, "the row count " + std::to_string(*count) + " is negative");
  rows = *count;
  if (rows > qv::kLinePoints) return ReadStatus::TooManyRows;

  for (int i = 1; i <= rows; ++i) {
    const size_t at = static_cast<size_t>(i) + 1;
    const int line_no = i + 2;
    if (at >= lines.size())
      throw qv::FileFormatError(file, line_no,
                                "the file ends at row " + std::to_string(i - 1) + " of " + std::to_string(rows));
    float size = 0, cpft = 0, pct = 0, sa = 0, csa = 0, poros = 0, num = 0, cnum = 0;
    if (auto e = qv::read_record(lines[at], kRowFormat, size, cpft, pct, sa, csa, poros, num, cnum))
      throw qv::FileFormatError(file, line_no, field_problem(*e));
    switch (type) {
      case 1: first.add(size, cpft); break;
      case 2: first.add(size, pct); break;
      case 3:
        first.add(size, cpft);
        second.add(size, pct);
        break;
      case 4: first.add(size, csa); break;
      case 5: first.add(size, cnum); break;
      default:  // 6: the order of magnitude of the cumulative number
        first.add(size, cnum > 1.0f ? static_cast<float>(std::log10(static_cast<double>(cnum))) : 0.0f);
        break;
    }
  }
  return ReadStatus::Read;
}

}  // namespace curveprep
