/*
 * Runs a built program as a child process, with unlinked temporary files standing in for the
 * keyboard and the screen. The answers are written in full before the fork, and what the program
 * wrote is read back once the child has been waited for. Since these are files and not pipes,
 * neither side can block on a full pipe, and nothing has to be read while the program runs. Both
 * run_program overloads end in run_program_with_arguments, which does the work.
 */
#include "tests/support/program_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#ifndef QV_BIN_DIR
#error "QV_BIN_DIR names the folder of the built programs"
#endif

namespace qv_test {

namespace {

// An unnamed file in the temporary folder: created, then unlinked, so it goes
// when its descriptor closes.
int anonymous_file() {
  // mkstemp writes the chosen name over the X's, so it needs a writable buffer that ends in a NUL.
  std::string name = ::testing::TempDir() + "qv_run_XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) throw std::runtime_error("can't make a temporary file in " + ::testing::TempDir());
  ::unlink(buffer.data());
  return fd;
}

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("can't write the answers for the program");
    }
    // write may take only part of the text; the loop goes on with the rest.
    text.remove_prefix(static_cast<size_t>(n));
  }
}

std::string read_all(int fd) {
  std::string text;
  ::lseek(fd, 0, SEEK_SET);
  char chunk[8192];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // The end of the file and a read error other than EINTR both stop here, so an error gives the
    // text read so far.
    if (n <= 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace

std::vector<std::string> screen_lines(std::string_view output) {
  std::vector<std::string> lines;
  while (!output.empty()) {
    // Without a final line end find gives npos, and min makes the rest the last line: "a\r\nb"
    // gives "a" and "b". A closing "\n" adds no empty line.
    const size_t end = std::min(output.find('\n'), output.size());
    std::string line(output.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    output.remove_prefix(std::min(end + 1, output.size()));
  }
  return lines;
}

std::filesystem::path program_path(std::string_view name) { return std::filesystem::path(QV_BIN_DIR) / name; }

bool program_built(std::string_view name) { return std::filesystem::exists(program_path(name)); }

ProgramRun run_program(std::string_view name, const std::filesystem::path& dir, std::string_view answers,
                       Output output) {
  return run_program_with_arguments(name, {}, dir, answers, output);
}

ProgramRun run_program_with_arguments(std::string_view name, const std::vector<std::string>& arguments,
                                      const std::filesystem::path& dir, std::string_view answers, Output output) {
  const std::string program = program_path(name).string();
  const std::string folder = dir.string();
  const int in = anonymous_file();
  // The child shares this descriptor's offset, which writing leaves at the end, so it is rewound
  // before the fork.
  write_all(in, answers);
  ::lseek(in, 0, SEEK_SET);
  const int out = anonymous_file();
  // Merged output uses one descriptor for both streams: they share one offset, so neither
  // overwrites the other. The test err != out below then keeps the file from being read and closed
  // twice.
  const int err = output == Output::Separate ? anonymous_file() : out;

  // The argument vector is made before the fork: the child only execs.
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("can't start " + program);
  if (pid == 0) {
    // The child: only async-signal-safe calls until exec.
    if (::chdir(folder.c_str()) != 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) _exit(126);
    ::execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit leaves alone the exit handlers and unflushed stdio
    // buffers the child copied from the test program.
    _exit(127);
  }
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  ProgramRun run;
  if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) run.status = 128 + WTERMSIG(wait_status);
  run.out = read_all(out);
  if (err != out) {
    run.err = read_all(err);
    ::close(err);
  }
  ::close(out);
  ::close(in);
  return run;
}

ProgramRun run_program(std::string_view name, const std::filesystem::path& dir,
                       const std::vector<std::string>& answers, Output output) {
  std::string text;
  for (const auto& a : answers) text += a + "\n";
  return run_program(name, dir, std::string_view(text), output);
}

}  // namespace qv_test
