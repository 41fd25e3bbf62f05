// Reading a size-CPFT file: the first two lines of a QV data file (label
// line, count line) and one size and CPFT per row, smallest size first.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/checked.h"
#include "common/disttable.h"
#include "common/qvfile.h"

namespace kolver {

// A size-CPFT file as read: the header fields and the counted rows, stored so
// that index 1 is the file's last row (the largest size, CPFT 100) and index
// count its first row (the smallest size).
struct SizeCpftFile : qv::QvPoints {
  qv::RowLines line{};  // the file line each row came from
};

// Reads the lines of a size-CPFT file. Files from other applications are
// taken as they come: tabs separate values like blanks, blank lines between
// and after the rows are passed over, the lines after the counted rows are
// not read (a file of this suite may carry more there), and a row may hold
// more than two numbers (a full row of a QV data file) of which the first two
// are the size and the CPFT. The count is the first integer of line 2 (the
// long count line of a fitted file reads as the count alone).
//
// Refused with the line (1-based) and what is wrong there, for the dialogue
// to name the file and the line ahead of it: a label line whose SSA, ZRX or SF field isn't a
// number, no count, a count below 2 or above 100, a row that isn't two
// numbers, fewer rows than the count, a size that isn't positive or doesn't
// rise from the row before, a CPFT outside 0 to 100 or falling, a last CPFT
// that isn't 100, and a first CPFT of 100 already (no material to tabulate).
qv::Checked<SizeCpftFile> read_size_cpft(const std::vector<std::string>& lines);


}  // namespace kolver
