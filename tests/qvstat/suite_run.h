// A scratch folder for one test, made with a counter file, in which the
// suite's programs run on scripted answers and qvstat runs on what they
// wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qvstat_test {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

class Folder {
 public:
  explicit Folder(const std::string& name)
      : dir_(fs::path(testing::TempDir()) / ("qvstat_" + name + "_" + std::to_string(getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write("QVNAME.DAT", "QV0001.DAT\n");
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const fs::path& path() const { return dir_; }

  void write(const std::string& name, const std::string& content) const {
    std::ofstream(dir_ / name, std::ios::binary) << content;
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
  // The file's lines without their ends (LF or CR LF).
  std::vector<std::string> lines(const std::string& name) const { return split_lines(read(name)); }

  static std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      out.push_back(l);
    }
    return out;
  }

  // Runs one of the suite's programs (build/bin) in the folder with the
  // answers on standard input and the arguments given.
  ProgramRun run(const std::string& program, const std::string& answers, const std::string& args = "") const {
    write("answers.txt", answers);
    const std::string cmd = "cd '" + dir_.string() + "' && '" QV_BIN_DIR "/" + program + "' " + args +
                            " < answers.txt > out.txt 2> err.txt";
    const int raw = std::system(cmd.c_str());
    ProgramRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read("out.txt");
    r.err = read("err.txt");
    fs::remove(dir_ / "answers.txt");
    fs::remove(dir_ / "out.txt");
    fs::remove(dir_ / "err.txt");
    return r;
  }

  // The name QVNAME.DAT hands out next.
  std::string next_name() const { return lines("QVNAME.DAT").at(0); }

 private:
  fs::path dir_;
};

}  // namespace qvstat_test
