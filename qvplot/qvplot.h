// qvplot: draws an existing plot-data file with gnuplot, from the command
// line, the way Linux programs take their options.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace qvplot {

// Runs qvplot on its arguments (without the program name) in dir; messages
// go to out (what was done) and err (what was refused). Returns the exit
// status: 0 when the graph was drawn (or only asked for --help/--version),
// 1 when a file or an option is refused or gnuplot can't draw it.
int run(const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out,
        std::ostream& err);

}  // namespace qvplot
