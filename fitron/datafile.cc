#include "fitron/datafile.h"

#include "common/fields.h"
#include "common/qvfile.h"

namespace fitron {

DataFile parse_data_file(const std::string& file_name, const std::vector<std::string>& lines) {
  if (lines.empty()) throw qv::FileFormatError(file_name, 1, "the file is empty");
  DataFile file;
  const std::string label = lines[0].substr(0, 12);
  const std::string rest = lines[0].size() > 12 ? lines[0].substr(12) : std::string();
  file.header = qv::record("A12,A54", label, rest);
  for (std::size_t i = 1; i < lines.size(); ++i) file.lines.push_back(qv::format_a(lines[i], 76));

  if (file.lines.empty()) throw qv::FileFormatError(file_name, 2, "no count line after the header line");
  const std::optional<int> count = qv::parse_count(file.lines[0]);
  if (!count) throw qv::FileFormatError(file_name, 2, "the count line doesn't start with the number of rows");
  if (*count < 1 || *count > qv::kMaxPoints)
    throw qv::FileFormatError(file_name, 2,
                              "a count of " + std::to_string(*count) + " rows; 1 to 100 rows can be fitted");
  file.rows.count = *count;
  for (int r = 1; r <= *count; ++r) {
    const int line_no = r + 2;
    if (static_cast<std::size_t>(r) >= file.lines.size())
      throw qv::FileFormatError(file_name, line_no,
                                "the file ends after " + std::to_string(r - 1) + " rows; the count line says " +
                                    std::to_string(*count));
    const auto tokens = qv::free_form_tokens(file.lines[static_cast<std::size_t>(r)]);
    float size = 0, cpft = 0;
    if (tokens.size() < 2 || !qv::parse_number(tokens[0], size) || !qv::parse_number(tokens[1], cpft))
      throw qv::FileFormatError(file_name, line_no, "a row needs a size and a CPFT as its first two numbers");
    file.rows.size_um[r] = size;
    file.rows.cpft[r] = cpft;
  }
  return file;
}

std::string fitted_count_line(int count, const ZvPoint& p, float sum_of_squares) {
  return qv::record("I5,\"       LEAST SQS DL=\",F10.3,\" Ds=\",F5.3,\" n=\",F6.4,\" SUM SQS=\",D15.8", count,
                    p.dl_um, p.ds_um, p.n, sum_of_squares);
}

std::vector<std::string> rewritten_lines(const DataFile& file, const ZvPoint& p, float sum_of_squares) {
  std::vector<std::string> out;
  out.reserve(file.lines.size() + 1);
  out.push_back(file.header);
  out.push_back(fitted_count_line(file.rows.count, p, sum_of_squares));
  for (std::size_t i = 1; i < file.lines.size(); ++i) out.push_back(file.lines[i]);
  return out;
}

}  // namespace fitron
