// The real program on files of answers, in a scratch directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/fields.h"
#include "common/qvfile.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch_dir.h"
#include "zv_files.h"

namespace {

namespace fs = std::filesystem;
using qv_test::read_file;
using qv_test::write_lines;

// How a program ended and its screen (in out, standard error merged).
using qv_test::ProgramRun;

class FitronRun : public ::testing::Test {
 protected:
  ProgramRun run(const std::string& program, const std::string& answers) {
    return qv_test::run_program(program, dir_, answers + "\n");
  }
  ProgramRun run_fitron(const std::string& file) { return run("fitron", "Y\n" + file + "\nN\nN\n"); }
  std::vector<std::string> lines_of(const std::string& name) {
    auto lines = qv::read_text_lines(dir_ / name);
    EXPECT_TRUE(lines.has_value()) << name;
    return lines.value_or(std::vector<std::string>{});
  }
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The count line as ZRX reads it: I5,20X,F10.3,4X,F5.3,3X,F6.4,9X,D15.8.
  struct Fitted {
    int count = 0;
    float dl = 0, ds = 0, n = 0;
    double sum = -1;
  };
  static Fitted fitted(const std::string& count_line) {
    Fitted f;
    EXPECT_FALSE(qv::read_record(count_line, "I5,20X,F10.3,4X,F5.3,3X,F6.4,9X,D15.8", f.count, f.dl, f.ds, f.n, f.sum)
                     .has_value())
        << count_line;
    EXPECT_EQ(count_line.substr(5, 20), "       LEAST SQS DL=") << count_line;
    return f;
  }
  // Every line of the original but the count line, as it comes back.
  static void expect_kept(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0], qv::format_a(before[0], 66));
    for (size_t i = 2; i < before.size(); ++i) EXPECT_EQ(after[i], qv::format_a(before[i], 76)) << "line " << i + 1;
  }
  // FITRON run on BAD.DAT holding `lines`: it ends with status 2 and a
  // message naming the file and holding `message`, and leaves the file as it
  // was and no other file beside it.
  void expect_refused_and_kept(const char* what, const std::vector<std::string>& lines, const char* message) {
    write_lines(dir_ / "BAD.DAT", lines);
    const std::string before = read_file(dir_ / "BAD.DAT");
    const ProgramRun r = run_fitron("BAD.DAT");
    EXPECT_EQ(r.status, 2) << what;
    EXPECT_NE(r.out.find("BAD.DAT"), std::string::npos) << what << "\n" << r.out;
    EXPECT_NE(r.out.find(message), std::string::npos) << what << "\n" << r.out;
    EXPECT_EQ(read_file(dir_ / "BAD.DAT"), before) << what;
    EXPECT_EQ(files(), std::vector<std::string>{"BAD.DAT"}) << what;
  }
  qv_test::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
};

TEST_F(FitronRun, ADataEntryFileGetsTheLongCountLineAndKeepsEveryOtherLine) {
  const auto before = fitron_test::zv_file_lines("ZV 100/1/.37", 100, 1, 0.37);
  write_lines(dir_ / "QV0001.DAT", before);
  const ProgramRun r = run_fitron("QV0001.DAT");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto after = lines_of("QV0001.DAT");
  expect_kept(before, after);
  const Fitted f = fitted(after[1]);
  EXPECT_EQ(f.count, 28);
  EXPECT_NEAR(f.dl, 100, 8);
  EXPECT_NEAR(f.ds, 1, 0.03);
  EXPECT_NEAR(f.n, 0.37, 0.04);
  EXPECT_GE(f.sum, 0);
  EXPECT_NE(r.out.find(" LEAST SQS DL=" + after[1].substr(25)), std::string::npos) << r.out;
  EXPECT_EQ(files(), std::vector<std::string>{"QV0001.DAT"}) << "no scratch file left behind";

  // A second run replaces the count line it wrote; nothing else changes.
  const ProgramRun again = run_fitron("QV0001.DAT");
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(lines_of("QV0001.DAT"), after);
}

TEST_F(FitronRun, AFileFromTheDataEntryProgramItself) {
  if (!qv_test::program_built("datumo")) GTEST_SKIP() << "the data-entry program is not built";
  write_lines(dir_ / "QVNAME.DAT", {"QV0041.DAT"});
  const ProgramRun made = run("datumo", "Y\nZ\nZV 200/2/.25\n1\n200,2,0.25\nN\n");
  ASSERT_EQ(made.status, 0) << made.out;
  const auto before = lines_of("QV0041.DAT");
  ASSERT_GT(before.size(), 3u);
  const ProgramRun r = run_fitron("QV0041.DAT");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto after = lines_of("QV0041.DAT");
  expect_kept(before, after);
  const Fitted f = fitted(after[1]);
  EXPECT_EQ(f.count, static_cast<int>(before.size()) - 2);
  EXPECT_NEAR(f.dl, 200, 16);
  EXPECT_NEAR(f.ds, 2, 0.04);
  EXPECT_NEAR(f.n, 0.25, 0.04);
}

TEST_F(FitronRun, DosLineEndsAndAnEndMarkAreRead) {
  const auto lines = fitron_test::zv_file_lines("ZV 50/.5/.5", 50, 0.5, 0.5);
  write_lines(dir_ / "UNIX.DAT", lines);
  {
    std::ofstream out(dir_ / "DOS.DAT", std::ios::binary);
    for (const auto& line : lines) out << line << "\r\n";
    out << '\x1a';
  }
  ASSERT_EQ(run_fitron("UNIX.DAT").status, 0);
  ASSERT_EQ(run_fitron("DOS.DAT").status, 0);
  EXPECT_EQ(read_file(dir_ / "DOS.DAT"), read_file(dir_ / "UNIX.DAT"));
}

TEST_F(FitronRun, TrailingLinesOfAParticleNumberFileAreCutTo76Columns) {
  auto before = fitron_test::zv_file_lines("ZV 1000/10/.3", 1000, 10, 0.3);
  // What follows the rows in a file of the particle-number program: the
  // column heading, the results block and the spacing table, some lines
  // longer than 76 columns, one short, one empty.
  const std::vector<std::string> trailing = {
      "    SIZE     CPFT    % IN    SURFACE   CUM. SA   CALC.   NUMBER IN  CUM. NUMBER  EXTRA",
      "    (um)             CLASS   AREA      m**2/cc   POROS.  CLASS",
      "",
      " SSA= 0.12345  ZRX= 0.12345E+09  Measured SSA= 0.20000  extended to 0.100 um and below it too",
      "  SOLIDS(VOL%)    IPS(um)",
      "      50.00       1.2345",
  };
  before.insert(before.end(), trailing.begin(), trailing.end());
  write_lines(dir_ / "QV0009.DAT", before);
  const ProgramRun r = run_fitron("QV0009.DAT");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto after = lines_of("QV0009.DAT");
  expect_kept(before, after);
  EXPECT_EQ(after[after.size() - 6], trailing[0].substr(0, 76));
  EXPECT_EQ(after[after.size() - 3], trailing[3].substr(0, 76));
  EXPECT_EQ(fitted(after[1]).count, static_cast<int>(before.size() - trailing.size()) - 2);
}

TEST_F(FitronRun, AFileFromTheParticleNumberProgramKeepsItsTrailingLines) {
  for (const char* program : {"datumo", "zrx"})
    if (!qv_test::program_built(program)) GTEST_SKIP() << program << " is not built";
  write_lines(dir_ / "QVNAME.DAT", {"QV0007.DAT"});
  ASSERT_EQ(run("datumo", "Y\nZ\nZV 100/1/.37\n1\n100,1,0.37\nN\n").status, 0);
  ASSERT_EQ(run_fitron("QV0007.DAT").status, 0);
  const ProgramRun made = run("zrx", "Y\nQ\nQV0007.DAT\n1.0\n2.65\nW\n50\n1.0\nN\n");
  ASSERT_EQ(made.status, 0) << made.out;
  const auto before = lines_of("QV0008.DAT");
  const int count = qv::parse_count(before.at(1)).value_or(0);
  ASSERT_GT(static_cast<int>(before.size()), count + 3) << "rows, then heading, results and spacing table";

  const ProgramRun r = run_fitron("QV0008.DAT");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto after = lines_of("QV0008.DAT");
  expect_kept(before, after);
  EXPECT_EQ(fitted(after[1]).count, count);
  for (size_t i = 2; i < after.size(); ++i) EXPECT_EQ(after[i].size(), 76u) << "line " << i + 1;
}

TEST_F(FitronRun, AnUnreadableFileEndsTheProgramAndStaysAsItWas) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* line;
  } cases[] = {
      {"an empty file", {}, "line 1"},
      {"no count line", {"LABEL"}, "line 2"},
      {"rows that aren't numbers", {"LABEL", "    2", "     1.000     0.00", "   abc      100.00"}, "line 4"},
      {"fewer rows than the count", {"LABEL", "    5", "     1.000     0.00", "     2.000   100.00"}, "line 5"},
  };
  for (const auto& c : cases) expect_refused_and_kept(c.what, c.lines, c.line);
}

// Rows that are no distribution are refused before anything is fitted or
// written: the message names the file, the line and what is wrong.
TEST_F(FitronRun, RowsThatAreNoDistributionAreRefusedAndTheFileStays) {
  std::vector<std::string> shuffled = fitron_test::zv_file_lines("SHUFFLED", 100, 1, 0.37);
  std::swap(shuffled[5], shuffled[20]);  // rows 4 and 19
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* reason;
  } cases[] = {
      {"a CPFT of 1E12", {"ONE", "    1", "15.000 1E12"}, "line 3: the CPFT 1e+12 is not 0 to 100"},
      {"a last CPFT of 150", {"LAST 150", "    3", "     1.000     0.00", "     2.000    40.00", "     4.000   150.00"},
       "line 5: the CPFT 150 is not 0 to 100"},
      {"shuffled rows", shuffled, "line 7: the sizes do not rise"},
  };
  for (const auto& c : cases) expect_refused_and_kept(c.what, c.lines, c.reason);
}

// The search passes n <= 0 on its way for this file and comes back to the
// model's own values.
TEST_F(FitronRun, ACoarseZvFileFromTheDataEntryProgramIsFitted) {
  if (!fs::exists(QV_BIN_DIR "/datumo")) GTEST_SKIP() << "the data-entry program is not built";
  write_lines(dir_ / "QVNAME.DAT", {"QV0001.DAT"});
  ASSERT_EQ(run("datumo", "Y\nZ\nZV 280.646\n2.66\n280.646,43.1256,0.313\nN\n").status, 0);
  const ProgramRun r = run_fitron("QV0001.DAT");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto after = lines_of("QV0001.DAT");
  ASSERT_GT(after.size(), 2u);
  // The pattern search's record on the screen; the count line holds the
  // refined fit, whose sum is no larger.
  const size_t at = r.out.find(" LEAST SQS DL=   281.000 Ds=43.14 n=0.3110 SUM SQS=");
  ASSERT_NE(at, std::string::npos) << r.out;
  double pattern_sum = 0;
  ASSERT_TRUE(qv::parse_number(r.out.substr(at + 51, 15), pattern_sum)) << r.out.substr(at, 80);
  EXPECT_NEAR(pattern_sum, 7e-8, 1e-8);
  EXPECT_LE(fitted(after[1]).sum, pattern_sum) << after[1];
}

// A powder of about a micron: the pattern search's whole-micron steps find
// no fit, the refinement does, its Ds goes into the count line in the
// exponent form, and ZRX reads the file and copies the field unchanged.
TEST_F(FitronRun, AFinePowderIsFittedAndReadByZrx) {
  for (const char* program : {"datumo", "zrx"})
    if (!fs::exists(fs::path(QV_BIN_DIR) / program)) GTEST_SKIP() << program << " is not built";
  write_lines(dir_ / "QVNAME.DAT", {"QV0001.DAT"});
  ASSERT_EQ(run("datumo", "Y\nZ\nZV 1.2/.0012\n1\n1.2,0.0012,0.37\nN\n").status, 0);
  const ProgramRun r = run_fitron("QV0001.DAT");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto after = lines_of("QV0001.DAT");
  ASSERT_GT(after.size(), 2u);
  const Fitted f = fitted(after[1]);
  EXPECT_NEAR(f.dl, 1.2, 0.06) << after[1];
  EXPECT_NEAR(f.n, 0.37, 0.0185) << after[1];
  EXPECT_EQ(after[1].substr(41, 2), "E-") << "Ds below 0.1 um in the exponent form: " << after[1];
  EXPECT_NEAR(f.ds, 0.0012, 0.0012 * 0.1) << after[1];
  EXPECT_LT(f.sum, 1e-3);
  // Both results on the screen, the refined one (the count line's) last.
  EXPECT_NE(r.out.find("no fit: the best fit the search finds"), std::string::npos) << r.out;
  const size_t pattern = r.out.find("The pattern search's result:");
  const size_t refined = r.out.find(" LEAST SQS DL=" + after[1].substr(25));
  ASSERT_NE(pattern, std::string::npos) << r.out;
  ASSERT_NE(refined, std::string::npos) << r.out;
  EXPECT_LT(pattern, refined);
  EXPECT_NE(r.out.find("  Size (um)  Measured    Fitted  Difference"), std::string::npos) << r.out;

  const ProgramRun z = run("zrx", "Y\nQ\nQV0001.DAT\n5.0\n2.65\nW\n50\n1.0\nN\n");
  ASSERT_EQ(z.status, 0) << z.out;
  const auto out = lines_of("QV0002.DAT");
  ASSERT_GT(out.size(), 2u) << z.out;
  EXPECT_EQ(out[1].substr(5), after[1].substr(5)) << "ZRX copies the fitted values as they were written";
}

}  // namespace
