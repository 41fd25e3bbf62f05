#include "fitron/datafile.h"

#include <cmath>

#include "common/countline.h"
#include "common/fields.h"
#include "common/qvfile.h"
#include "common/message_numbers.h"

namespace fitron {
namespace {

// Whether a row (file order) can be fitted given the row before it, or what
// is wrong with it. The rows must be a distribution: sizes above 0 that rise from
// row to row, CPFTs from 0 to 100, the last row at 100. A file that isn't
// one would be fitted to nonsense (a CPFT of 1E12 gives a DL no field can
// hold) and rewritten with it.
qv::Checked<void> check_row(const qv::RowRead& r) {
  const float size = r.size;
  const float cpft = r.cpft;
  if (!std::isfinite(size) || !(size > 0))
    return qv::Refusal{"the size " + qv::as_typed_for_message(size) + " is not above 0"};
  if (!std::isfinite(cpft) || cpft < 0 || cpft > 100)
    return qv::Refusal{"the CPFT " + qv::as_typed_for_message(cpft) + " is not 0 to 100"};
  if (r.row > 1 && !(size > r.previous_size)) {
    return qv::Refusal{"the sizes do not rise: " + qv::as_typed_for_message(size) + " follows " +
                       qv::as_typed_for_message(r.previous_size) + " (rows go from the smallest size to the largest)"};
  }
  if (r.row == r.count && cpft != 100)
    return qv::Refusal{"the last row's CPFT is " + qv::as_typed_for_message(cpft) + ", not 100"};
  return qv::passed();
}

}  // namespace

DataFile parse_data_file(const std::string& file_name, const std::vector<std::string>& lines) {
  if (lines.empty()) throw qv::FileFormatError(file_name, 1, "the file is empty");
  DataFile file;
  const std::string label = lines[0].substr(0, 12);
  const std::string rest = lines[0].size() > 12 ? lines[0].substr(12) : std::string();
  file.header = qv::record("A12,A54", label, rest);
  for (std::size_t i = 1; i < lines.size(); ++i) file.lines.push_back(qv::format_a(lines[i], 76));

  // The rows are read from the lines as kept, 76 columns each.
  std::vector<std::string> kept{file.header};
  kept.insert(kept.end(), file.lines.begin(), file.lines.end());
  qv::Distribution read;
  const auto fault = qv::read_distribution_rows(kept, read, {}, check_row);
  if (!fault) {
    file.rows = in_file_order(read);
    return file;
  }
  using Kind = qv::RowsFault::Kind;
  switch (fault->kind) {
    case Kind::NoCountLine: throw qv::FileFormatError(file_name, 2, "no count line after the header line");
    case Kind::NoCount:
      throw qv::FileFormatError(file_name, 2, "the count line doesn't start with the number of rows");
    case Kind::CountOutOfRange:
      throw qv::FileFormatError(file_name, 2,
                                "a count of " + std::to_string(fault->count) + " rows; 1 to 100 rows can be fitted");
    case Kind::FileEnds:
      throw qv::FileFormatError(file_name, fault->line,
                                "the file ends after " + std::to_string(fault->rows_read) +
                                    " rows; the count line says " + std::to_string(fault->count));
    case Kind::NotSizeAndCpft:
      throw qv::FileFormatError(file_name, fault->line, "a row needs a size and a CPFT as its first two numbers");
    case Kind::RowRefused: break;
  }
  throw qv::FileFormatError(file_name, fault->line, fault->text);
}

std::string fitted_count_line(int count, const ZvPoint& p, double sum_of_squares) {
  return qv::fitted_count_line(count, p.dl_um, p.ds_um, p.n, sum_of_squares);
}

std::vector<std::string> rewritten_lines(const DataFile& file, const ZvPoint& p, double sum_of_squares) {
  std::vector<std::string> out;
  out.reserve(file.lines.size() + 1);
  out.push_back(file.header);
  out.push_back(fitted_count_line(file.rows.count, p, sum_of_squares));
  for (std::size_t i = 1; i < file.lines.size(); ++i) out.push_back(file.lines[i]);
  return out;
}

}  // namespace fitron
