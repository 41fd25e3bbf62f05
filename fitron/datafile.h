// FITRON's view of a QV data file: the header line kept as text, every later
// line kept as a 76-column record, the count and the rows' size and CPFT; the
// lines that go back with the fitted values; and the rewrite that replaces
// the file without ever leaving it half-written.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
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
// size and a CPFT, or fewer rows than the count.
DataFile parse_data_file(const std::string& file_name, const std::vector<std::string>& lines);

// The count line with the fitted values:
// I5,"       LEAST SQS DL=",F10.3," Ds=",F5.3," n=",F6.4," SUM SQS=",D15.8
std::string fitted_count_line(int count, const ZvPoint& p, float sum_of_squares);

// The file as it goes back: the header as read, the fitted count line in
// place of the old count line, every other line as it was at 76 columns.
std::vector<std::string> rewritten_lines(const DataFile& file, const ZvPoint& p, float sum_of_squares);

// Called after each line written to the new file (with the number of lines
// written so far); a test uses it to break off a rewrite midway.
using LineHook = std::function<void(std::size_t lines_written)>;

// Replaces the content of an existing file by lines (each ended by "\n").
// The lines go to a new file in the same directory, created as new (never
// over an existing file), which is then renamed over the data file: at every
// moment the directory holds the old file or the new one, complete. The
// file's permissions are kept. Throws qv::FatalError naming the file when the
// new file can't be written or put in place; the old file is then unchanged.
void replace_file_lines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                        const LineHook& after_line = {});

}  // namespace fitron
