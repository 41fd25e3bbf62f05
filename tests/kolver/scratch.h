// A scratch directory for one test, with a counter file, made the current
// directory while the test runs (KOLVER works in the current directory).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kolver_test {

namespace fs = std::filesystem;

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name) {
    dir_ = fs::path(testing::TempDir()) / ("kolver_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write("QVNAME.DAT", "QV0001.DAT\n");
  }
  ~ScratchDir() {
    std::error_code ec;
    if (entered_) fs::current_path(previous_, ec);
    fs::remove_all(dir_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  void enter() {
    previous_ = fs::current_path();
    fs::current_path(dir_);
    entered_ = true;
  }
  const fs::path& path() const { return dir_; }

  void write(const std::string& name, const std::string& content) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << content;
  }
  void write_lines(const std::string& name, const std::vector<std::string>& lines,
                   const std::string& line_end = "\n") const {
    std::string all;
    for (const auto& l : lines) all += l + line_end;
    write(name, all);
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<std::string> read_lines(const std::string& name) const {
    std::vector<std::string> lines;
    std::istringstream in(read(name));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  bool exists(const std::string& name) const { return fs::exists(dir_ / name); }

 private:
  fs::path dir_, previous_;
  bool entered_ = false;
};

}  // namespace kolver_test
