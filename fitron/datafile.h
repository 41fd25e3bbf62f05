// FITRON's view of a QV data file: the header line kept as text, every later
// line kept as a 76-column record, the count and the rows' size and CPFT; and
// the lines that go back with the fitted values (qv::replace_file_lines puts
// them in place without ever leaving the file half-written).
#pragma once

#include <string>
#include <vector>

#include "fitron/fit.h"

namespace fitron {

struct DataFile {
  std::string header;              // columns 1-66 of the header line (A12,A54)
  std::vector<std::string> lines;  // every line after the header, as A76 records
  Rows rows;                       // count and the first two numbers of each row
};

// Reads the lines of a data file as FITRON needs them. Throws
// qv::FileFormatError naming the file and the line for an empty file, a
// missing or unreadable count line, a count outside 1..100, a row without a
// size and a CPFT, or fewer rows than the count; and for rows that are no
// distribution: a size not above 0, sizes that do not rise, a CPFT outside
// 0..100, a last CPFT that is not 100.
DataFile parse_data_file(const std::string& file_name, const std::vector<std::string>& lines);

// The count line with the fitted values (common/countline.h):
// I5,"       LEAST SQS DL=",F10.3," Ds=",<Ds field>," n=",F6.4," SUM SQS=",D15.8
std::string fitted_count_line(int count, const ZvPoint& p, double sum_of_squares);

// The file as it goes back: the header as read, the fitted count line in
// place of the old count line, every other line as it was at 76 columns.
std::vector<std::string> rewritten_lines(const DataFile& file, const ZvPoint& p, double sum_of_squares);

}  // namespace fitron
