// qvstat's command line: the arguments, the files read, what goes to
// standard output and what to standard error, and the exit status.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "common/checked.h"
#include "qvstat/report.h"

namespace qvstat {

// Exit status: every file read, some file refused, a bad command line.
constexpr int kAllRead = 0;
constexpr int kRefused = 1;
constexpr int kBadUsage = 2;

// Reads one file and computes its figures, or says why it can't: the
// refusal's message names the file and, where there is one, the line.
qv::Checked<Summary> summarise(const std::filesystem::path& path, const std::string& shown_name);

// Whether a file's first two lines read as a QV data file's header line and
// count line (the count alone or with FITRON's values, 1 to 100): the files
// the logbook lists.
bool looks_like_qv_file(const std::vector<std::string>& lines);

// The names of the QV data files of a folder, sorted.
std::vector<std::string> qv_files_in(const std::filesystem::path& dir);

// Runs qvstat with the arguments (without the program name) in the folder
// dir; returns the exit status.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::filesystem::path& dir = ".");

}  // namespace qvstat
