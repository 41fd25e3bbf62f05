// Runs a built program of the suite as a user would: in a working folder,
// with a file of answers on standard input, and its screen captured.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv_test {

// How the program ended and what it wrote.
struct ProgramRun {
  // The exit status; 128 + the signal's number when a signal ended it.
  int status = -1;
  // Standard output, and standard error: with Output::Merged both go to out,
  // in the order written, and err stays empty.
  std::string out;
  std::string err;
};

enum class Output { Merged, Separate };

// The lines of a program's output as the suite's text reader gives a file's:
// without their line ends, a CR before a line end dropped.
std::vector<std::string> screen_lines(std::string_view output);

// The path of a built program (QV_BIN_DIR/<name>).
std::filesystem::path program_path(std::string_view name);
// Whether that program has been built.
bool program_built(std::string_view name);

// Runs the program named (datumo, zrx, ...) in dir, its standard input the
// answers given. Started directly, without a shell; the answers and the
// captured output are kept outside dir, so dir holds only what the program
// made there.
ProgramRun run_program(std::string_view name, const std::filesystem::path& dir, std::string_view answers,
                       Output output = Output::Merged);
// The same with command-line arguments after the program's name.
ProgramRun run_program_with_arguments(std::string_view name, const std::vector<std::string>& arguments,
                                      const std::filesystem::path& dir, std::string_view answers = "",
                                      Output output = Output::Separate);
// The same with one answer a line.
ProgramRun run_program(std::string_view name, const std::filesystem::path& dir,
                       const std::vector<std::string>& answers, Output output = Output::Merged);

}  // namespace qv_test
