// Reading a CSV file of sizes and CPFTs, as an analyser or a spreadsheet
// exports it, into the same points a plain size-CPFT file gives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kolver/input.h"

namespace kolver {

// Whether a file name is a CSV file's: it ends in ".csv", in any case. Such a
// file is never taken as a QV data file, whatever its name holds.
bool is_csv_name(std::string_view name);

// Reads the lines of a CSV file: one size (um) and its CPFT a row, the first
// two fields; further fields are ignored. The separator is a semicolon when
// the file holds one, else a tab when it holds one, else a comma. A first row
// whose first two fields aren't numbers is a heading and is skipped; blank
// lines are passed over; fields may be quoted. Only a decimal point is read:
// a decimal comma makes a row that can't be read (between commas, a row with
// more fields than the first). The rows may come in any
// order of size. The result is the plain file of the same points (a blank
// label, SF 0: the label and the shape factor are asked), with the CSV line
// of each row, and the refusals of the plain file named by CSV line.
qv::Checked<SizeCpftFile> read_csv_points(const std::vector<std::string>& lines);

}  // namespace kolver
