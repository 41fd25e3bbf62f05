// What CURVEPREP asks and prints: graphs of QV data files for the plotting
// package.
#pragma once

#include <filesystem>

#include "common/console.h"

namespace curveprep {

// The program: graphs until the user stops; files are read from and written
// to dir.
void run(qv::Console& con, const std::filesystem::path& dir = ".");

}  // namespace curveprep
