#include "tests/fuzz/harness.h"
#include "common/fatal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <signal.h>
#include <unistd.h>

namespace qv_fuzz {
namespace fs = std::filesystem;

namespace {

// The folder of each fuzzing process is named after it, so that one left by
// a process that ended without cleaning up (a crash, libFuzzer's own exit)
// is found and removed by the next.
const char* const kScratchPrefix = "qvfuzz.";

void remove_abandoned_scratch(const fs::path& base) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(base, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    const std::string digits = name.substr(std::string(kScratchPrefix).size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t owner = static_cast<pid_t>(std::stol(digits));
    if (owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
  }
}

// A folder of its own, on a memory file system where there is one: the
// programs flush every new file to the disk.
const fs::path& scratch() {
  // Never destroyed, so that the removal at exit still knows it.
  static const fs::path* const dir = [] {
    const fs::path base = fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    remove_abandoned_scratch(base);
    auto* made = new fs::path(base / (kScratchPrefix + std::to_string(::getpid())));
    std::error_code ec;
    fs::remove_all(*made, ec);
    if (!fs::create_directory(*made, ec)) {
      std::fprintf(stderr, "can't make %s: %s\n", made->c_str(), ec.message().c_str());
      std::abort();
    }
    // The programs work in the current folder.
    fs::current_path(*made);
    // The targets exercise the readers and the suite's own writers: the
    // plot programs' drawing by gnuplot, an outside program started for
    // every graph, is left out by not finding it.
    ::setenv("PATH", "", 1);
    std::atexit([] {
      std::error_code ignored;
      fs::current_path("/", ignored);
      fs::remove_all(scratch(), ignored);
    });
    return made;
  }();
  return *dir;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

[[noreturn]] void fail(std::string_view file, std::string_view line, const char* what) {
  std::fprintf(stderr, "%.*s: %s in the line \"%.*s\"\n", static_cast<int>(file.size()), file.data(), what,
               static_cast<int>(line.size()), line.data());
  std::abort();
}

}  // namespace

std::string as_text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

std::map<std::string, std::string> run_dialogue(const std::map<std::string, std::string>& files,
                                                const std::vector<std::string>& answers,
                                                const std::function<void(qv::Console&)>& dialogue) {
  const fs::path& dir = scratch();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  for (const auto& [name, content] : files) std::ofstream(dir / name, std::ios::binary) << content;

  std::string typed;
  for (const std::string& a : answers) typed += a + "\n";
  std::istringstream in(typed);
  std::ostringstream out;
  {
    qv::Console con(in, out, [](int) {}, false);
    try {
      dialogue(con);
    } catch (const qv::EndOfInput&) {
    } catch (const qv::FatalError&) {
    }
  }
  std::map<std::string, std::string> made;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    std::string content = read_file(e.path());
    auto given = files.find(name);
    if (given == files.end() || given->second != content) made[name] = std::move(content);
  }
  // QV_FUZZ_SHOW=1 lists what each run made, to see that the answers reach
  // the writing of a file.
  if (std::getenv("QV_FUZZ_SHOW")) {
    std::string names;
    for (const auto& m : made) names += " " + m.first;
    std::fprintf(stderr, "made:%s\n", names.c_str());
  }
  return made;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void expect_numbers(std::string_view file, std::string_view text) {
  for (const std::string& line : lines_of(std::string(text))) {
    std::string l = line;
    for (const char* unit : {"m**2", "m**3"})
      for (size_t p; (p = l.find(unit)) != std::string::npos;) l.erase(p, 4);
    if (l.find('*') != std::string::npos) fail(file, line, "a field of asterisks");
    std::string lower;
    for (char c : l) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower.find("nan") != std::string::npos) fail(file, line, "a NaN");
    if (lower.find("inf") != std::string::npos) fail(file, line, "an Inf");
  }
}

void expect_numbers_in_qv_file(std::string_view file, const std::string& text) {
  const std::vector<std::string> lines = lines_of(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    // The label (columns 1-12) is the user's text; the stored-in line of a
    // ZRX file repeats it.
    if (i == 0) expect_numbers(file, lines[i].size() > 12 ? lines[i].substr(12) : "");
    else if (lines[i].find(" This data, labeled ") == std::string::npos) expect_numbers(file, lines[i]);
  }
}

}  // namespace qv_fuzz
