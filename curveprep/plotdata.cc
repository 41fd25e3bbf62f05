#include "curveprep/plotdata.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "common/checked.h"
#include "common/fields.h"
#include "common/qvfile.h"
#include "common/message_numbers.h"

namespace curveprep {

namespace {

constexpr qv::YRange kPercent{0.1f, true, 100.0f, true};
constexpr qv::YRange kSurfaceArea{0.01f, true, 100.0f, true};
constexpr qv::YRange kZrx{1.0E8f, false, 1.0E20f, false};
constexpr qv::YRange kLogZrx{6.0f, false, 20.0f, false};
constexpr qv::YRange kAbove0{};

const std::array<PlotTypeEntry, qv::kPlotTypes> kTypes{{
    {"      Particle Size Distribution . . . . . . . (1)", kPercent, false, true},
    {"      Histogram  . . . . . . . . . . . . . . . (2)", kPercent, false, true},
    {"      Particle Size Distribution AND Histogram (3)", kPercent, false, true},
    {"      Cumulative Surface Area versus Size. . . (4)", kSurfaceArea, false, true},
    {"      ZRX versus Size. . . . . . . . . . . . . (5)", kZrx, true, true},
    {"      Log ZRX versus Size  . . . . . . . . . . (6)", kLogZrx, false, true},
    {"      IPS versus Weight % Solids . . . . . . . (7)", kAbove0, false, false},
    {"      IPS versus Volume % Solids . . . . . . . (8)", kAbove0, false, false},
}};

// The IPS table as ZRX writes it (10X,F8.0,5X,F7.3,4X,F6.2,5X,F6.2), each
// field read with the blanks after it, from its own first column on: an IPS
// of seven digits starts in column 11.
constexpr std::string_view kIpsFormat = "10X,F10.0,3X,F8.2,3X,F8.2,3X,F8.2";
constexpr std::string_view kIpsMarker = "IPS      Specific";

// Size, CPFT, % in class, surface area, cumulative surface area, porosity,
// number in class, cumulative number (ZRX).
constexpr auto kRowFields = qv::field_spans<8>(qv::kFullRowFormat);
// IPS, specific gravity, volume % solids, weight % solids.
constexpr auto kIpsFields = qv::field_spans<4>(kIpsFormat);

std::string field_problem(const qv::FieldError& e) {
  return "column " + std::to_string(e.column) + ": \"" + e.text + "\" is not a number";
}

// Whether a row can be read by its columns, or why not. Values separated by
// blanks or tabs, as in a hand-made file, would be read across their columns
// (a blank inside a field is passed over by the field reader, so "1 40" reads
// as 140), so a tab anywhere up to the end of the last field read, or a blank
// between two characters of a field read, refuses the row.
qv::Checked<void> check_columns(std::string_view row, std::span<const qv::FieldSpan> fields,
                                std::span<const int> used) {
  size_t end = 0;
  for (int f : used) end = std::max(end, fields[static_cast<size_t>(f)].first + fields[static_cast<size_t>(f)].width);
  const size_t tab = row.substr(0, end).find('\t');
  if (tab != std::string_view::npos) {
    return qv::Refusal{"column " + std::to_string(tab + 1) +
                       " holds a tab: the values of a row stand in fixed columns, not separated by tabs"};
  }
  for (int f : used) {
    const qv::FieldSpan& span = fields[static_cast<size_t>(f)];
    if (span.first >= row.size()) continue;
    const std::string_view text = row.substr(span.first, span.width);
    const size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) continue;
    const size_t e = text.find_last_not_of(' ');
    if (text.substr(b, e - b + 1).find(' ') == std::string_view::npos) continue;
    return qv::Refusal{"columns " + std::to_string(span.first + 1) + "-" + std::to_string(span.first + span.width) +
                       " hold \"" + std::string(text) +
                       "\", a blank inside one value: the values of a row stand in fixed columns, not separated by "
                       "blanks"};
  }
  return qv::passed();
}

bool blank_line(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

ReadStatus read_ips_table(const std::string& file, const std::vector<std::string>& lines, qv::PlotType type,
                          qv::PlotLine& line, int& rows) {
  size_t marker = 0;
  for (;; ++marker) {
    if (marker >= lines.size()) return ReadStatus::NoIpsTable;
    if (std::string_view(lines[marker]).substr(0, 80).find(kIpsMarker) != std::string_view::npos) break;
  }
  const size_t first_row = marker + 3;  // the second heading line and the empty line are skipped
  // Blank lines at the end of the file (an editor's, or a rewrite's padded
  // ones) are not rows of the table.
  size_t end = lines.size();
  while (end > first_row && blank_line(lines[end - 1])) --end;
  rows = first_row < end ? static_cast<int>(end - first_row) : 0;
  if (rows > qv::kLinePoints) return ReadStatus::TooManyRows;
  // The IPS and the solids content of the plot type: weight % or volume %.
  static constexpr int kWeightFields[] = {0, 3};
  static constexpr int kVolumeFields[] = {0, 2};
  const bool by_weight = type == qv::PlotType::IpsVersusWeightSolids;
  const std::span<const int> used = by_weight ? std::span<const int>(kWeightFields) : kVolumeFields;
  for (size_t k = first_row; k < end; ++k) {
    const int line_no = static_cast<int>(k) + 1;
    if (const qv::Checked<void> columns = check_columns(lines[k], kIpsFields, used); !columns)
      throw qv::FileFormatError(file, line_no, columns.refusal().message);
    float ips = 0, gravity = 0, volume = 0, weight = 0;
    if (auto e = qv::read_record(lines[k], kIpsFormat, ips, gravity, volume, weight))
      throw qv::FileFormatError(file, line_no, field_problem(*e));
    if (ips > 10.0f) line.add(by_weight ? weight : volume, ips);
    else line.add(0.0f, 0.0f);
  }
  return ReadStatus::Read;
}

// The fields of a row a size-based plot type reads: the size and its Y.
std::span<const int> fields_read(qv::PlotType type) {
  static constexpr int kCpft[] = {0, 1};
  static constexpr int kInClass[] = {0, 2};
  static constexpr int kCpftAndInClass[] = {0, 1, 2};
  static constexpr int kCumulativeSurfaceArea[] = {0, 4};
  static constexpr int kNumber[] = {0, 7};  // 5 and 6: the cumulative number
  switch (type) {
    case qv::PlotType::SizeDistribution: return kCpft;
    case qv::PlotType::Histogram: return kInClass;
    case qv::PlotType::SizeDistributionAndHistogram: return kCpftAndInClass;
    case qv::PlotType::CumulativeSurfaceArea: return kCumulativeSurfaceArea;
    default: return kNumber;
  }
}

}  // namespace

const PlotTypeEntry& plot_type(qv::PlotType type) {
  return kTypes.at(static_cast<size_t>(qv::plot_type_number(type) - 1));
}

qv::PlotLayout plot_layout(qv::PlotType type) {
  const PlotTypeEntry& t = plot_type(type);
  qv::PlotLayout layout;
  layout.program = qv::PlotProgram::Curveprep;
  layout.size_x = t.size_x;
  layout.exponent_y = t.exponent_y;
  layout.headings = type == qv::PlotType::SizeDistributionAndHistogram;
  layout.range = t.range;
  return layout;
}

std::string read_label(const std::string& file, const std::vector<std::string>& lines) {
  if (lines.empty()) throw qv::FileFormatError(file, 1, "the file is empty: no label line");
  return qv::format_a(lines[0], 12);
}

ReadStatus read_points(const std::string& file, const std::vector<std::string>& lines, qv::PlotType type,
                       qv::PlotLine& first, qv::PlotLine& second, int& rows) {
  first.count = 0;
  second.count = 0;
  rows = 0;
  if (qv::ips_type(type)) return read_ips_table(file, lines, type, first, rows);

  float last_size = 0;  // the last size above 0, on line last_line
  int last_line = 0;
  auto refused = [](int line_no, std::string why) {
    qv::RowsFault f;
    f.kind = qv::RowsFault::Kind::RowRefused;
    f.line = line_no;
    f.text = std::move(why);
    return f;
  };
  const auto fault = qv::read_count_and_rows(lines, {}, rows, [&](std::string_view line, int, int line_no)
                                                 -> std::optional<qv::RowsFault> {
    if (const qv::Checked<void> columns = check_columns(line, kRowFields, fields_read(type)); !columns)
      return refused(line_no, columns.refusal().message);
    float size = 0, cpft = 0, pct = 0, sa = 0, csa = 0, poros = 0, num = 0, cnum = 0;
    if (auto e = qv::read_record(line, qv::kFullRowFormat, size, cpft, pct, sa, csa, poros, num, cnum))
      return refused(line_no, field_problem(*e));
    // The sizes are the X column: they must rise from row to row. A row
    // without a size is left out of the line and takes no part.
    if (size > 0.0f) {
      if (last_line > 0 && !(size > last_size))
        return refused(line_no, "the size " + qv::size_for_message(size) + " um is not above the size " +
                                    qv::size_for_message(last_size) + " um of line " + std::to_string(last_line) +
                                    ": the rows must run finest first, each size above the one before");
      last_size = size;
      last_line = line_no;
    }
    switch (type) {
      case qv::PlotType::SizeDistribution: first.add(size, cpft); break;
      case qv::PlotType::Histogram: first.add(size, pct); break;
      case qv::PlotType::SizeDistributionAndHistogram:
        first.add(size, cpft);
        second.add(size, pct);
        break;
      case qv::PlotType::CumulativeSurfaceArea: first.add(size, csa); break;
      case qv::PlotType::Zrx: first.add(size, cnum); break;
      default:  // log ZRX: the order of magnitude of the cumulative number
        first.add(size, cnum > 1.0f ? static_cast<float>(std::log10(static_cast<double>(cnum))) : 0.0f);
        break;
    }
    return std::nullopt;
  });
  if (!fault) return ReadStatus::Read;
  using Kind = qv::RowsFault::Kind;
  switch (fault->kind) {
    case Kind::NoCountLine: throw qv::FileFormatError(file, 2, "the file ends before the count line");
    case Kind::NoCount: throw qv::FileFormatError(file, 2, "the count line doesn't start with a number of rows");
    case Kind::CountOutOfRange:
      if (fault->count < 1)
        throw qv::FileFormatError(file, 2, "the row count " + std::to_string(fault->count) +
                                               " is below 1: a QV data file holds 1 to 100 rows");
      // More rows than a line holds: the caller says so and reads nothing.
      static_assert(qv::kLinePoints == qv::kMaxPoints);
      rows = fault->count;
      return ReadStatus::TooManyRows;
    case Kind::FileEnds:
      throw qv::FileFormatError(file, fault->line,
                                "the file ends at row " + std::to_string(fault->rows_read) + " of " +
                                    std::to_string(rows));
    case Kind::NotSizeAndCpft:
    case Kind::RowRefused: break;
  }
  throw qv::FileFormatError(file, fault->line, fault->text);
}

}  // namespace curveprep
