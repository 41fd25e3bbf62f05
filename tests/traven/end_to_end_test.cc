// The real program on files of answers, in a scratch directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/disttable.h"
#include "common/fields.h"
#include "common/qvfile.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/zentra_volm.h"
#include "common/nextname.h"

namespace {

namespace fs = std::filesystem;

using qv_test::write_lines;

// A Z-V distribution written as the data-entry program writes it: on the
// grid from the size just above DL to the first size below Ds.
using qv_test::zentra_volm_file;

// How a program ended and its screen (in out, standard error merged).
using qv_test::ProgramRun;

class TravenRun : public ::testing::Test {
 protected:
  void SetUp() override { write_lines(dir_ / "QVNAME.DAT", {"QV0010.DAT"}); }
  ProgramRun run_traven(const std::string& answers) {
    return qv_test::run_program("traven", dir_, answers + "\n");
  }
  // The blend file's lines, checked for the layout every QV data file has.
  std::vector<std::string> blend_file(const std::string& name) {
    const auto lines = qv::read_text_lines(dir_ / name);
    EXPECT_TRUE(lines.has_value()) << name;
    if (!lines) return {};
    EXPECT_GE(lines->size(), 4u);
    if (lines->size() < 4) return *lines;
    int count = 0;
    EXPECT_FALSE(qv::read_record((*lines)[1], "I5", count).has_value());
    EXPECT_EQ(static_cast<int>(lines->size()), count + 2);
    // Short row with porosity, then full rows, sizes rising, last CPFT 100.
    EXPECT_EQ((*lines)[2].size(), 56u);
    double previous = 0;
    for (size_t i = 2; i < lines->size(); ++i) {
      if (i > 2) {
        EXPECT_EQ((*lines)[i].size(), 76u) << (*lines)[i];
      }
      double size = 0;
      EXPECT_FALSE(qv::read_record((*lines)[i], "F10.3", size).has_value());
      EXPECT_GT(size, previous) << (*lines)[i];
      previous = size;
    }
    EXPECT_EQ(lines->back().substr(10, 9), "   100.00");
    EXPECT_EQ(lines->back().substr(47, 9), "    40.00");
    return *lines;
  }
  qv_test::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
};

TEST_F(TravenRun, MixesTwoDataFilesAndStoresTheBlend) {
  const auto a = zentra_volm_file("ZV 100/1/.37", 100, 1, 0.37, 1.0f);
  const auto b = zentra_volm_file("ZV 20/.5/.6", 20, 0.5, 0.6, 2.0f);
  write_lines(dir_ / "QV0001.DAT", a);
  write_lines(dir_ / "QV0002.DAT", b);
  const ProgramRun r = run_traven("Y\nM\n2\nE\nQV0001.DAT\nE\nQV0002.DAT\nY\nY\nBLEND 50/50\n50\nN\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("*******  This blend has been stored in file: QV0010.DAT"), std::string::npos);

  const std::vector<std::string> lines = blend_file("QV0010.DAT");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].substr(0, 27), "BLEND 50/50           SSA= ");
  EXPECT_EQ(lines[0].substr(54, 11), "AveSF= 1.50");
  // Each component keeps its own shape factor: the blend's SSA is the mean
  // of the two files' SSAs.
  float ssa_a = 0, ssa_b = 0, ssa = 0;
  qv::read_record(a[0], "27X,F8.5", ssa_a);
  qv::read_record(b[0], "27X,F8.5", ssa_b);
  qv::read_record(lines[0], "27X,F8.5", ssa);
  EXPECT_NEAR(ssa, 0.5 * (ssa_a + ssa_b), 0.002 * ssa);
  EXPECT_EQ(lines.back().substr(0, 10), "   104.555");
  EXPECT_EQ(qv::trim_name(qv::read_text_lines(dir_ / "QVNAME.DAT")->front()), "QV0011.DAT");
}

TEST_F(TravenRun, HandMadeFileCompletedByA100PercentMix) {
  write_lines(dir_ / "HAND.DAT", {"HAND MADE", "    5", "   2.0   0.0", "   5.0  12.0", "  20.0  45.0",
                                 "  60.0  80.0", " 150.0 100.0"});
  const ProgramRun r = run_traven("N\n\n\n\n\nM\n2\nE\nHAND.DAT\n1\nE\nHAND.DAT\n1\nY\nY\nCOMPLETED\n100\nN\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Particle sizes can be 3360 um and finer."), std::string::npos);

  const std::vector<std::string> lines = blend_file("QV0010.DAT");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].substr(0, 12), "COMPLETED   ");
  EXPECT_EQ(lines[0].substr(54, 11), "AveSF= 1.00");
  float ssa = 0;
  double zrx = 0;
  ASSERT_FALSE(qv::read_record(lines[0], "27X,F8.5,7X,E12.5", ssa, zrx).has_value());
  EXPECT_GT(ssa, 0.1f);
  EXPECT_GT(zrx, 1e6);
  EXPECT_EQ(lines[2].substr(10, 9), "     0.00");
  // The top lies between grid sizes: it starts at the grid size above 150 um.
  EXPECT_EQ(lines.back().substr(0, 10), "   175.984");
}

TEST_F(TravenRun, UnreadableDataFileEndsTheRunNamingIt) {
  write_lines(dir_ / "BAD.DAT", {"BAD FILE", "    3", "   2.0   0.0", "   x.0  12.0", " 150.0 100.0"});
  const ProgramRun r = run_traven("Y\nM\n2\nE\nBAD.DAT\n");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("BAD.DAT"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "QV0010.DAT"));
}

// The % in class of a blend is 100*FR(i) written as evaluated, in double:
// 15 % of A and 85 % of B put 16.295 % (90.3235 - 74.0285) in the class
// below 124.372 um, which the 4-byte product would round up to 16.31.
TEST_F(TravenRun, PercentInClassIsWrittenFromTheDoubleValue) {
  write_lines(dir_ / "A.DAT", {"A", "    4", "    87.896    62.29", "   104.555    74.18",
                              "   124.372    79.52", "   147.944   100.00"});
  write_lines(dir_ / "B.DAT", {"B", "    4", "    87.896     0.00", "   104.555    73.99",
                              "   124.372    92.23", "   147.944   100.00"});
  const ProgramRun r = run_traven("Y\nM\n2\nE\nA.DAT\n1\nE\nB.DAT\n1\nY\nY\nBLEND 15/85\n15\nN\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> lines = blend_file("QV0010.DAT");
  ASSERT_EQ(lines.size(), 7u);  // and a row extrapolated below 87.896 um
  EXPECT_EQ(lines[5].substr(0, 28), "   124.372    90.32    16.30");
}

// A hand-made file whose sizes are not laid out on the grid is interpolated
// from its sizes as typed: 0.0364 um is not moved to the grid size 0.03565
// whose written form (0.036) it shares.
TEST_F(TravenRun, HandMadeSizesOffTheGridAreNotMovedOntoIt) {
  write_lines(dir_ / "HD.DAT", {"HAND D", "    2", "   0.0364   20", "   0.5  100"});
  const ProgramRun r = run_traven("Y\nM\n2\nE\nHD.DAT\n1\nE\nHD.DAT\n1\nY\nY\nHAND D\n100\nN\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> lines = blend_file("QV0010.DAT");
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[0].substr(22, 43), "SSA= 33.80510  ZRX=  0.21247E+16AveSF= 1.00");
  EXPECT_EQ(lines[1], "   17");
  EXPECT_EQ(lines[2].substr(0, 19), "     0.036    19.75");
}

// KOLVER's dup file (0.0357 and 0.0364 um, both written 0.036) completed by
// a 100 % mix: interpolated from its sizes as typed, it gives numbers in
// every column, 21 rows down to 0.036 um at 10 %.
TEST_F(TravenRun, HandMadeSizesSharingAWrittenFormGiveNumbers) {
  write_lines(dir_ / "DUP.DAT", {"dup", "    3", " 0.0357 10", " 0.0364 10", " 1.0 100"});
  const ProgramRun r = run_traven("Y\nM\n2\nE\nDUP.DAT\n1\nE\nDUP.DAT\n1\nY\nY\ndup\n100\nN\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> lines = blend_file("QV0010.DAT");
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[2].substr(0, 19), "     0.036    10.00");
  EXPECT_EQ(lines.back().substr(0, 19), "     1.147   100.00");
  for (const auto& line : lines) EXPECT_EQ(line.find('*'), std::string::npos) << line;
}

// An answer a question can't take gets a one-line hint before the question
// is asked again.
TEST_F(TravenRun, AnswersItCantTakeGetAHintBeforeTheQuestionAgain) {
  const ProgramRun r = run_traven("Y\nx\nM\nabc\n11\n2");
  EXPECT_EQ(r.status, 3) << r.out;  // the answers end at the first file name
  const auto count = [&](const std::string& what) {
    int n = 0;
    for (std::size_t p = r.out.find(what); p != std::string::npos; p = r.out.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Please answer S, Z, D, C or M."), 1) << r.out;
  EXPECT_EQ(count("Type a whole number from 2 to 10."), 2) << r.out;
  EXPECT_EQ(count("Enter the number of distributions to be mixed (2-10):"), 3) << r.out;
}

// The experimental-or-Z-V question, the Z-V parameters and the percentages
// of a blend say what they take before they are asked again.
TEST_F(TravenRun, DistributionAndPercentageQuestionsGiveAHint) {
  const ProgramRun r = run_traven("Y\nM\n2\nX\nZ\nabc\n100,1,0.37\n1\nZ\n50,0.5,0.37\n1\nY\nN\n150\n50\nN\n");
  EXPECT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> lines = qv_test::screen_lines(r.out);
  const auto once_before = [&](const std::string& hint, const std::string& question) {
    const auto at = std::find(lines.begin(), lines.end(), hint);
    ASSERT_NE(at, lines.end()) << hint << "\n" << r.out;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), hint), 1) << hint << "\n" << r.out;
    const auto next = std::find_if(at + 1, lines.end(), [](const std::string& l) { return !l.empty(); });
    ASSERT_NE(next, lines.end()) << hint;
    EXPECT_EQ(next->rfind(question, 0), 0u) << hint << " is followed by " << *next;
  };
  once_before("Please answer E or Z.", "Will distribution # 1 be experimental (E) OR Z-V (Z) ?");
  once_before("Type DL and Ds in um and then n, separated by commas or blanks.", "Enter DL,Ds,n for Z-V distribution # 1 :");
  once_before("Type a percentage from 0.0 to 100.0.", "Enter the percentage of distribution # 1 (0.0 TO 100.0):");
}

// A blank file name is no name: a hint, then the file name again.
TEST_F(TravenRun, ABlankFileNameGetsAHintBeforeTheNameAgain) {
  const ProgramRun r = run_traven("Y\nM\n2\nE\n ");
  EXPECT_EQ(r.status, 3) << r.out;  // the answers (a blank name last) end at the name asked again
  const std::vector<std::string> lines = qv_test::screen_lines(r.out);
  const auto hint = std::find(lines.begin(), lines.end(), "Type the name of a file.");
  ASSERT_NE(hint, lines.end()) << r.out;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Type the name of a file."), 1) << r.out;
  EXPECT_EQ(std::count(lines.begin(), hint, "                         for dist # 1 : "), 1) << r.out;
  EXPECT_EQ(std::count(hint, lines.end(), "                         for dist # 1 : "), 1) << r.out;
}

}  // namespace
