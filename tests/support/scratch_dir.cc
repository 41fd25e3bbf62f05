#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace qv_test {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> read_lines(const fs::path& path) { return split_lines(read_file(path)); }

void write_file(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

void write_lines(const fs::path& path, const std::vector<std::string>& lines, std::string_view line_end) {
  std::string all;
  for (const auto& line : lines) {
    all += line;
    all += line_end;
  }
  write_file(path, all);
}

namespace {

// "program_Suite_Name" of the running test, with the slashes of
// parameterised tests made underscores so the name is one folder. The test
// program's name keeps apart programs run at once that hold tests of one
// name; a death test's child, the same program, finds its parent's folder.
std::string current_test_name() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = (ec ? std::string("tests") : program.filename().string()) + "_" +
                     (info ? std::string(info->test_suite_name()) + "_" + info->name() : "scratch");
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

}  // namespace

ScratchDir::ScratchDir() : ScratchDir(current_test_name()) {}

fs::path scratch_root() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  const size_t where = ec ? 0 : std::hash<std::string>{}(program.parent_path().string());
  return fs::path(::testing::TempDir()) / ("qv_tests_" + std::to_string(where % 1000000007u));
}

ScratchDir::ScratchDir(std::string_view name) : dir_(scratch_root() / name) {
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (entered_) fs::current_path(previous_, ec);
  // QV_TEST_OUTPUT_DIR keeps a copy of what the programs left, so that two
  // builds (RelWithDebInfo and Release) can be compared file for file.
  if (const char* keep = std::getenv("QV_TEST_OUTPUT_DIR"); keep && *keep) {
    // A folder named with the test program's process number is kept without it.
    std::string name = dir_.filename().string();
    const std::string pid = "_" + std::to_string(::getpid());
    if (name.size() > pid.size() && name.compare(name.size() - pid.size(), pid.size(), pid) == 0)
      name.resize(name.size() - pid.size());
    const fs::path copy = fs::path(keep) / name;
    fs::remove_all(copy, ec);
    fs::create_directories(copy.parent_path(), ec);
    fs::copy(dir_, copy, fs::copy_options::recursive, ec);
  }
  // A failed test's folder stays, to show what the program left there.
  if (!::testing::Test::HasFailure()) fs::remove_all(dir_, ec);
}

void ScratchDir::enter() {
  if (!entered_) previous_ = fs::current_path();
  fs::current_path(dir_);
  entered_ = true;
}

}  // namespace qv_test
