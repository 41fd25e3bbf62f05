// A fresh folder for one test, removed when the test ends (kept when it
// failed); the programs work in the current directory, so a test can make it
// current while it runs. With QV_TEST_OUTPUT_DIR set, a copy of the folder as
// the test left it goes into that folder under the same name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv_test {

namespace fs = std::filesystem;

// The whole content of a file, bytes as they stand ("" when it can't be read).
std::string read_file(const fs::path& path);
// The lines of a text without their line ends ("\n"; a "\r" before it stays).
std::vector<std::string> split_lines(std::string_view text);
// The lines of a file, split so.
std::vector<std::string> read_lines(const fs::path& path);
// Writes text to a file, replacing what it held.
void write_file(const fs::path& path, std::string_view text);
// Writes each line followed by line_end.
void write_lines(const fs::path& path, const std::vector<std::string>& lines, std::string_view line_end = "\n");

// The folder under GoogleTest's temporary folder that holds the scratch
// folders of one build's tests: two builds (a developer's build/ and CI's
// folders) whose tests run at once never share one.
fs::path scratch_root();

class ScratchDir {
 public:
  // A folder under scratch_root() named after the running test
  // (test program, suite and name), or name when one is given; emptied if it
  // exists.
  ScratchDir();
  explicit ScratchDir(std::string_view name);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Makes the folder the current directory until the ScratchDir is gone.
  void enter();

  const fs::path& path() const { return dir_; }
  fs::path operator/(const fs::path& name) const { return dir_ / name; }

  void write(const fs::path& name, std::string_view content) const { write_file(dir_ / name, content); }
  void write_lines(const fs::path& name, const std::vector<std::string>& lines,
                   std::string_view line_end = "\n") const {
    qv_test::write_lines(dir_ / name, lines, line_end);
  }
  std::string read(const fs::path& name) const { return read_file(dir_ / name); }
  std::vector<std::string> read_lines(const fs::path& name) const { return qv_test::read_lines(dir_ / name); }
  bool exists(const fs::path& name) const { return fs::exists(dir_ / name); }

 private:
  fs::path dir_;
  fs::path previous_;
  bool entered_ = false;
};

}  // namespace qv_test
