// What POINTPREP asks and prints: typed X-Y points for the plotting package.
#pragma once

#include <filesystem>

#include "common/console.h"
#include "common/plotfiles.h"

namespace pointprep {

// The points of one line: the count, the points and the correction dialogue.
void ask_points(qv::Console& con, qv::PlotLine& line);

// The correction dialogue for a line (see, re-enter, correct, add).
void correct_points(qv::Console& con, qv::PlotLine& line);

// The program: graphs until the user stops; files go to dir.
void run(qv::Console& con, const std::filesystem::path& dir = ".");

}  // namespace pointprep
