// What ZRX asks and prints: the opening and introduction, the mode question,
// a fitted QV data file or typed DL and n, the measured surface area, the
// particle density, the slurry, the shape factor, and the printout and file
// of each distribution.
#pragma once

#include <filesystem>
#include <string>

#include "common/console.h"
#include "zrx/compute.h"
#include "zrx/outfile.h"

namespace zrx {

// Runs ZRX until the user answers no to "another distribution" or quits at
// the last introduction screen.
void run(qv::Console& con);

// A fitted QV data file as ZRX reads it: label, shape factor, the measured
// rows coarsest first and the count line's fitted values. Throws
// qv::FileFormatError naming the file and line when it can't be read as
// laid out.
struct FittedFile : qv::Distribution {
  std::string label;
  float shape_factor = 0;
  FitLine fit;
};
FittedFile read_fitted_file(const std::string& path, const std::vector<std::string>& lines);

// The refusal shown for a value or a file that can't be used.
std::string refusal_text(Problem p, const std::string& file_name = "");

}  // namespace zrx
