// The built programs and their files: killed at random moments, stopped by
// a file-size limit, given a FIFO or a device as a file name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_dir.h"

#ifndef QV_BIN_DIR
#error "QV_BIN_DIR names the folder of the built programs"
#endif
#ifndef QV_SOURCE_DIR
#error "QV_SOURCE_DIR names the source tree"
#endif

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;
using Clock = std::chrono::steady_clock;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A seed of the fuzz corpus: files the suite's programs made.
std::string seed(const std::string& target, const std::string& name) {
  return read_file(fs::path(QV_SOURCE_DIR) / "tests/fuzz/corpus" / target / name);
}

// What every file of a folder holds.
Files contents(const fs::path& dir) {
  Files out;
  for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = read_file(e.path());
  return out;
}

// A program left out of this build (a library it needs is missing) is said
// and passed over, as its own tests are.
bool built(const std::string& program) {
  if (fs::exists(fs::path(QV_BIN_DIR) / program)) return true;
  std::printf("%s is not built in this configuration: its runs are left out\n", program.c_str());
  return false;
}

fs::path fresh_folder(const std::string& name) {
  const fs::path dir = qv_test::scratch_root() / ("whole_files_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void fill(const fs::path& dir, const Files& files) {
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  for (const auto& [name, content] : files) std::ofstream(dir / name, std::ios::binary) << content;
}

// One program of the suite, started on its answers in dir: its standard
// input a file of answers kept outside dir, its screen in a file outside
// too. A file-size limit, when given, is set in the child before the start.
struct Started {
  pid_t pid = -1;
  fs::path screen;
};

Started start(const std::string& program, const fs::path& dir, const std::string& answers,
              rlim_t file_size_limit = RLIM_INFINITY) {
  const fs::path side = dir.string() + ".side";
  fs::create_directories(side);
  std::ofstream(side / "answers.txt") << answers;
  Started s;
  s.screen = side / "screen.txt";
  const std::string exe = std::string(QV_BIN_DIR) + "/" + program;
  const std::string in = (side / "answers.txt").string(), out = s.screen.string(), folder = dir.string();
  s.pid = ::fork();
  if (s.pid == 0) {
    const int i = ::open(in.c_str(), O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (i < 0 || o < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(i, 0);
    ::dup2(o, 1);
    ::dup2(o, 2);
    if (file_size_limit != RLIM_INFINITY) {
      const rlimit limit{file_size_limit, file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return s;
}

// Waits for the program; kills it when it runs past the limit (a hang).
// Returns its status, 128 + the signal for a signal, -1 for a hang.
int finish(const Started& s, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = Clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(s.pid, &status, WNOHANG);
    if (r == s.pid) break;
    if (Clock::now() > end) {
      ::kill(s.pid, SIGKILL);
      ::waitpid(s.pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct ProgramRun {
  int status;
  std::string screen;
};

ProgramRun run(const std::string& program, const fs::path& dir, const std::string& answers,
               rlim_t file_size_limit = RLIM_INFINITY) {
  const Started s = start(program, dir, answers, file_size_limit);
  const int status = finish(s);
  return {status, read_file(s.screen)};
}

// A program that writes a new file (or rewrites one), with the files it
// starts from and the answers that take it there.
struct Writer {
  const char* program;
  Files files;
  std::string answers;
};

std::vector<Writer> writers() {
  const std::string datumo_file = seed("fitron_datafile", "zv100_datumo.dat");
  const std::string fitted = seed("zrx_fitted", "zv100_fitted.dat");
  const std::string counter = "QV0001.DAT\n";
  return {
      {"datumo", {{"QVNAME.DAT", counter}}, "Y\nZ\nZV 100/1/.37\n1\n100,1,0.37\nN\n"},
      {"kolver", {{"QVNAME.DAT", counter}, {"IN.DAT", seed("kolver_input", "handmade.txt")}},
       "y\nIN.DAT\n1.0\nLABEL\nn\n"},
      {"gravulo", {{"QVNAME.DAT", counter}, {"S0001.DAT", seed("gravulo_export", "andreasen60.dat")}},
       "Y\nS0001.DAT\n1\nN\nLABEL\n0\n"},
      {"fitron", {{"QV0007.DAT", datumo_file}}, "Y\nQV0007.DAT\nN\nN\n"},
      {"zrx", {{"QVNAME.DAT", counter}, {"QV0007.DAT", fitted}}, "Y\nQ\nQV0007.DAT\n2.0\n2.65\nW\n50\n1.5\nN\n"},
      {"traven", {{"QVNAME.DAT", counter}, {"IN.DAT", datumo_file}},
       "Y\nM\n2\nE\nIN.DAT\nE\nIN.DAT\nY\nY\nBLEND\n50\nN\n"},
      {"curveprep", {{"PLNAME.DAT", "PL0001.DAT\n"}, {"IN.DAT", datumo_file}}, "1\n1\nIN.DAT\nT\nT\nn\nn\n"},
      {"pointprep", {{"PLNAME.DAT", "PL0001.DAT\n"}}, "1\nTitle\nline two\nLine A\n2\n1 2\n3 4\n0\nabout\nit\nn\n"},
  };
}

// Killed at random moments of its run, a program leaves under each final
// name either what was there before or the complete new file, and no
// temporary file; the next run then writes the next file in full.
TEST(KilledPrograms, LeaveEveryFileWholeAndNoTemporaryFile) {
  const auto deadline = Clock::now() + std::chrono::seconds(90);
  std::mt19937 random(20261226);
  int kills = 0, killed_midway = 0, temporaries = 0, writers_built = 0;
  for (const Writer& w : writers()) {
    if (!built(w.program)) continue;
    ++writers_built;
    const fs::path dir = fresh_folder(w.program);
    fill(dir, w.files);
    const auto t0 = Clock::now();
    const ProgramRun whole = run(w.program, dir, w.answers);
    const auto took = Clock::now() - t0;
    ASSERT_EQ(whole.status, 0) << w.program << ":\n" << whole.screen;
    const Files after = contents(dir);
    ASSERT_NE(after, w.files) << w.program << " wrote nothing";

    for (int k = 0; k < 40 && Clock::now() < deadline; ++k) {
      fill(dir, w.files);
      const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(took * 1.2) *
                         std::uniform_real_distribution<double>(0, 1)(random);
      const Started s = start(w.program, dir, w.answers);
      std::this_thread::sleep_for(delay);
      ::kill(s.pid, SIGKILL);
      const int status = finish(s);
      ++kills;
      if (status == 128 + SIGKILL) ++killed_midway;
      bool temporary_left = false;
      for (const auto& [name, content] : contents(dir)) {
        // Killed between naming its complete temporary file and renaming it
        // over the counter (or FITRON's file): the next run removes it.
        if (name.size() > 6 && name.compare(name.size() - 6, 6, ".qvtmp") == 0) {
          temporary_left = true;
          continue;
        }
        const auto before = w.files.find(name);
        const auto made = after.find(name);
        const bool as_before = before != w.files.end() && before->second == content;
        const bool as_made = made != after.end() && made->second == content;
        EXPECT_TRUE(as_before || as_made) << w.program << " killed after " << delay.count() << " us left " << name
                                          << " (" << content.size() << " bytes) neither as it was nor complete";
      }
      if (temporary_left) {
        ++temporaries;
        EXPECT_NE(run(w.program, dir, w.answers).status, -1) << w.program;
        for (const auto& e : fs::directory_iterator(dir))
          EXPECT_EQ(e.path().filename().string().find(".qvtmp"), std::string::npos)
              << e.path() << " is left after the next run of " << w.program;
      }
    }
    // The next run finds the name it needs free or moves on, and leaves only
    // files of final names.
    const ProgramRun next = run(w.program, dir, w.answers);
    EXPECT_NE(next.status, -1) << w.program;
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".qvtmp"), std::string::npos) << e.path();
  }
  // A few hundred kills, most of them while the program was running. On a
  // machine so busy that the time bound cut the rounds short, fewer kills
  // were made; those made still count.
  if (Clock::now() < deadline) {
    EXPECT_GE(kills, 25 * writers_built);
  }
  EXPECT_GE(killed_midway, kills / 4);
  std::printf("%d kills, %d while the program ran, %d left a temporary file the next run removed\n", kills,
              killed_midway, temporaries);
}

// Stopped by a file-size limit, a program says which file it can't write
// and ends with status 2; no partial file stays under its name (before, a
// partial QV file of 4,096 bytes was left, which CURVEPREP plotted), and a
// file FITRON rewrites is left as it was.
TEST(FileSizeLimit, StopsTheWriteWithAMessageAndLeavesNoPartialFile) {
  const fs::path dir = fresh_folder("limit");
  fill(dir, {{"QVNAME.DAT", "QV0101.DAT\n"}});
  ProgramRun r = run("datumo", dir, "Y\nZ\nZV 100/1/.37\n1\n100,1,0.37\nN\n", 2048);
  EXPECT_EQ(r.status, 2) << r.screen;
  EXPECT_NE(r.screen.find("QV0101.DAT can't be written: File too large"), std::string::npos) << r.screen;
  EXPECT_FALSE(fs::exists(dir / "QV0101.DAT"));
  EXPECT_EQ(contents(dir), (Files{{"QVNAME.DAT", "QV0102.DAT\n"}}));

  if (!built("fitron")) return;
  const std::string zrx_file = seed("zrx_fitted", "zrx_output.dat");
  ASSERT_GT(zrx_file.size(), 4096u);
  fill(dir, {{"QV0007.DAT", zrx_file}});
  r = run("fitron", dir, "Y\nQV0007.DAT\nN\nN\n", 4096);
  EXPECT_EQ(r.status, 2) << r.screen;
  EXPECT_NE(r.screen.find("QV0007.DAT can't be rewritten: File too large; it is left as it was"),
            std::string::npos)
      << r.screen;
  EXPECT_EQ(contents(dir), (Files{{"QV0007.DAT", zrx_file}}));
}

// A FIFO typed as a file name hung the readers (waiting for a writer), and
// /dev/zero was read until memory ran out: both are refused with a message
// and the name is asked again.
TEST(OnlyRegularFiles, AFifoOrADeviceIsRefusedAndTheNameAskedAgain) {
  const std::string datumo_file = seed("fitron_datafile", "zv100_datumo.dat");
  const std::string counter = "QV0001.DAT\n";
  const struct {
    const char* program;
    Files files;
    std::string answers;  // FIFO and DEV stand for the two names refused
    bool names_why;       // CURVEPREP gives its own access message
  } cases[] = {
      {"kolver", {{"QVNAME.DAT", counter}, {"IN.DAT", datumo_file}}, "y\nFIFO\nDEV\nIN.DAT\n1.0\nLABEL\nn\n", true},
      {"fitron", {{"QV0007.DAT", datumo_file}}, "Y\nFIFO\nDEV\nQV0007.DAT\nN\nN\n", true},
      {"zrx",
       {{"QVNAME.DAT", counter}, {"QV0007.DAT", seed("zrx_fitted", "zv100_fitted.dat")}},
       "Y\nQ\nFIFO\nDEV\nQV0007.DAT\n2.0\n2.65\nW\n50\n1.5\nN\n",
       true},
      {"gravulo",
       {{"QVNAME.DAT", counter}, {"S0001.DAT", seed("gravulo_export", "andreasen60.dat")}},
       "Y\nFIFO\n1\nDEV\n1\nS0001.DAT\n1\nN\nLABEL\n0\n",
       true},
      {"traven", {{"QVNAME.DAT", counter}, {"IN.DAT", datumo_file}},
       "Y\nM\n2\nE\nFIFO\nDEV\nIN.DAT\nE\nIN.DAT\nY\nY\nBLEND\n50\nN\n", true},
      {"curveprep", {{"PLNAME.DAT", "PL0001.DAT\n"}, {"IN.DAT", datumo_file}},
       "1\n1\nFIFO\nDEV\nIN.DAT\nT\nT\nn\nn\n", false},
  };
  for (const auto& c : cases) {
    if (!built(c.program)) continue;
    const fs::path dir = fresh_folder(std::string("fifo_") + c.program);
    fill(dir, c.files);
    ASSERT_EQ(::mkfifo((dir / "PIPE.DAT").c_str(), 0600), 0);
    std::string answers = c.answers;
    answers.replace(answers.find("FIFO"), 4, "PIPE.DAT");
    answers.replace(answers.find("DEV"), 3, "/dev/zero");
    const ProgramRun r = run(c.program, dir, answers);
    fs::remove(dir / "PIPE.DAT");
    ASSERT_NE(r.status, -1) << c.program << " hangs on a FIFO";
    EXPECT_EQ(r.status, 0) << c.program << ":\n" << r.screen;
    if (c.names_why) {
      EXPECT_NE(r.screen.find("can't be opened: it is a FIFO"), std::string::npos) << c.program << ":\n" << r.screen;
      EXPECT_NE(r.screen.find("can't be opened: it is a character device"), std::string::npos)
          << c.program << ":\n" << r.screen;
    }
    EXPECT_NE(contents(dir), c.files) << c.program << " wrote nothing after the refusals:\n" << r.screen;
  }
}

}  // namespace
