// TRAVEN's dialogue driven by scripted answers.
#include "traven/dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fields.h"
#include "common/qvfile.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"
#include "traven/blend.h"
#include "common/fatal.h"
#include "common/nextname.h"

namespace traven {
namespace {

namespace fs = std::filesystem;

// A console over scripted answers, with no pause.
using Scripted = qv_test::ScriptedConsole;

// Lines with DOS line ends, as old files have them.
void write_file(const fs::path& path, const std::vector<std::string>& lines) {
  qv_test::write_lines(path, lines, "\r\n");
}

// A small QV data file on grid sizes: 100 % at 104.555 um down to 0 at
// 31.025 um, with the given shape factor.
std::vector<std::string> small_qv_file(std::string_view label, double sf) {
  // Grid sizes fall as the index rises, so 30 - j lists the rows from the finest size up: j = 0
  // gives size[30] with 0 %, j = 7 gives size[23] with 100 %.
  const qv::Column size = blend_grid_sizes();
  std::vector<std::string> lines = {qv::header_line(label, 0.25, 3.0e9, sf), qv::count_line(8)};
  // Cumulative percentages in the same finest-first order. The last one must be 100 for the file
  // to load; the LOWTOP.DAT case below replaces just that row.
  const double cpft[] = {0.0, 8.0, 15.0, 27.0, 40.0, 58.0, 77.0, 100.0};
  for (int j = 0; j < 8; ++j) lines.push_back(qv::short_row(size[30 - j], cpft[j]));
  return lines;
}

// Runs each test in a scratch directory of its own.
class InScratchDirectory : public ::testing::Test {
 protected:
  // Entering the directory before the test body makes bare names such as QV0001.DAT, in the tests
  // and in the scripted answers alike, refer to files in the scratch directory.
  void SetUp() override { dir_.enter(); }
  qv_test::ScratchDir dir_;
};

// Printed once for each time the mode is asked, so counting this line in the log counts the
// askings.
constexpr std::string_view kModeFirstLine =
    " Do you want to find the composition for a target SSA      (S)";

TEST(ModeQuestion, FirstLetterDecidesOthersAskAgain) {
  struct Case {
    const char* answers;
    Mode mode;
    int asked;
  };
  // The second case is asked four times: "x", the empty line and " M" are refused, the last
  // because its first character is a blank, and "M" is taken. Lower case works, and letters after
  // the first are ignored, as in "zrx" and "Curve".
  for (const Case& c : {Case{"m\n", Mode::MixOnly, 1}, Case{"x\n\n M\nM\n", Mode::MixOnly, 4},
                        Case{"zrx\n", Mode::TargetZrx, 1}, Case{"s\n", Mode::TargetSsa, 1},
                        Case{"D\n", Mode::DensestPacking, 1}, Case{"c\n", Mode::ClosestCurve, 1},
                        Case{"Curve\n", Mode::ClosestCurve, 1}}) {
    Scripted s(c.answers);
    EXPECT_EQ(ask_mode(s.con), c.mode) << c.answers;
    EXPECT_EQ(s.count(kModeFirstLine), c.asked) << c.answers;
  }
}

TEST(Targets, ZrxIsTheNumberAsTyped) {
  struct Case {
    const char* answers;
    double target;
  };
  // Both D and E exponents are read, and text or an empty line asks again. In the last case 14
  // blanks and "1.5D12" fill the 20 characters, so the remaining "3456" is dropped and the target
  // is 1.5e12 instead of an overflowing number.
  for (const Case& c : {Case{"1.25D15\n", 1.25e15}, Case{"2E15\n", 2e15}, Case{"2D15\n", 2e15},
                        Case{"125\n", 125}, Case{"abc\n\n6.5e10\n", 6.5e10},
                        // only the first 20 characters count
                        Case{"              1.5D123456\n", 1.5e12}}) {
    Scripted s(c.answers);
    EXPECT_DOUBLE_EQ(ask_zrx_target(s.con), c.target) << c.answers;
  }
  Scripted s("1.25D15\n");
  ask_zrx_target(s.con);
  EXPECT_EQ(s.count(std::string(44, ' ') + "Target ZRX : "), 1);
  EXPECT_EQ(s.count("   (  for example, enter 1.25D15 which"), 1);

  // The text answer is refused and the question repeated, hence two prompts for one accepted
  // value.
  Scripted ssa("x\n2.5\n");
  EXPECT_FLOAT_EQ(ask_ssa_target(ssa.con), 2.5f);
  EXPECT_EQ(ssa.count(" Enter target Specific Surface Area ( m**2/cc ) : "), 2);
}

TEST(Settings, IncrementAndCountAskAgainOutsideTheirSets) {
  // Three answers are refused: 3 and 0 are not in the listed set and "ten" is no number. With 25
  // that makes four askings, and the explanation of the increments is counted four times too,
  // while the closing line about limits appears once.
  Scripted s("3\n0\nten\n25\n");
  EXPECT_EQ(ask_increment(s.con), 25);
  EXPECT_EQ(s.count("          Desired increment percent (1,2,5,10,20,25,50) is : "), 4);
  EXPECT_EQ(s.count("    All combinations will be blended in increments of"), 4);
  EXPECT_NE(s.find("25% which you just specified.  For example,"), -1);
  EXPECT_NE(s.find("MUST specify values which are multiples of that per"), -1);
  EXPECT_EQ(s.count("        Limits will be requested after you designate the distribution."), 1);

  // 1 and 11 lie just outside the range 2-10 and "x" is no number; 10, the upper end, is accepted
  // at the fourth asking.
  Scripted n("1\n11\nx\n10\n");
  EXPECT_EQ(ask_distribution_count(n.con), 10);
  EXPECT_EQ(n.count(" Enter the number of distributions to be mixed (2-10): "), 4);
}

TEST_F(InScratchDirectory, TargetSsaLoadsFilesWithoutAskingTheirKind) {
  write_file("QV0001.DAT", small_qv_file("FIRST", 1.0));
  write_file("QV0002.DAT", small_qv_file("SECOND", 2.0));
  // In order: mode, SSA target, increment, count, then a file name and its limits for each
  // distribution. NOFILE.DAT does not exist, so the name is asked again before any limits are.
  Scripted s("S\n1.5\n10\n2\nNOFILE.DAT\nQV0001.DAT\n35,10\nQV0002.DAT\n-5,120\n");
  const BlendSetup setup = setup_dialogue(s.con);
  EXPECT_EQ(setup.mode, Mode::TargetSsa);
  EXPECT_FLOAT_EQ(setup.ssa_target, 1.5f);
  EXPECT_EQ(setup.increment, 10);
  EXPECT_EQ(s.find("be experimental (E) OR Z-V (Z)"), -1);
  EXPECT_EQ(s.count("                          for dist # 1 : "), 2);  // the missing file asked again
  EXPECT_EQ(s.count(" Distribution # 1 is labeled: FIRST       "), 1);
  EXPECT_EQ(s.count(" Distribution # 2 is labeled: SECOND      "), 1);
  // The limits typed as 35,10 are put in order and fitted to the 10 % increment: 35 comes down to
  // 30, and 10 is already a multiple.
  EXPECT_EQ(setup.lo[1], 10);
  EXPECT_EQ(setup.hi[1], 30);
  // Limits outside 0 to 100 are held to that range: -5 becomes 0 and 120 becomes 100.
  EXPECT_EQ(setup.lo[2], 0);
  EXPECT_EQ(setup.hi[2], 100);
  // Only two distributions were asked for, so the entries past the count stay zero.
  EXPECT_EQ(setup.lo[3], 0);
  EXPECT_EQ(setup.hi[3], 0);
  EXPECT_FLOAT_EQ(setup.grid.ssa[1], 0.25f);
  EXPECT_DOUBLE_EQ(setup.grid.zrx[2], 3.0e9);
  EXPECT_FLOAT_EQ(setup.grid.shape_factor[2], 2.0f);
  // 104.555 um is index 23 of the grid; the span starts there.
  EXPECT_EQ(setup.grid.npts, 30 - 23 + 1);
  // Once the span is fixed the grid is renumbered from its coarsest used size: what was index 23
  // of the full grid is now index 1.
  EXPECT_NEAR(setup.grid.size[1], 104.555, 0.0005);

  // The search must receive the dialogue's results unchanged, including the renumbered span's
  // length and the rounded upper limit of 30.
  const SearchInput input = search_input(setup);
  EXPECT_EQ(input.mode, SearchMode::TargetSsa);
  EXPECT_EQ(input.n, 2);
  EXPECT_EQ(input.npts, setup.grid.npts);
  EXPECT_EQ(input.hi[1], 30);
}

TEST_F(InScratchDirectory, DensestPackingAsksTheKindOfEach) {
  write_file("QV0001.DAT", small_qv_file("FIRST", 1.0));
  // The answers are consumed strictly in order, so one refusal more or less would shift all that
  // follow. "1" stands for Z-V and "0" for experimental, while "x" is refused. The second
  // identical line with n = -0.2 is taken, since the next answer, 0.4, already goes to the shape
  // factor question.
  Scripted s(
      "D\n10\n2\n"
      "x\n1\n"                                    // Z-V
      "4760,1,0.37\n100,100,0.37\n"              // DL refused, Ds refused
      "100,1,-0.2\n100,1,-0.2\n"                 // n refused once
      "0.4\n25\n1\n"                             // shape factor
      "0,100\n"
      "0\nQV0001.DAT\n20,40\n");
  const BlendSetup setup = setup_dialogue(s.con);
  EXPECT_EQ(s.count(" Will distribution # 1 be experimental (E) OR Z-V (Z) ? "), 2);
  EXPECT_EQ(s.count(" Will distribution # 2 be experimental (E) OR Z-V (Z) ? "), 1);
  // Four lines were typed: one refused for DL, one for Ds, one for n, and the repeated one
  // accepted. The three messages below are therefore expected once each.
  EXPECT_EQ(s.count(" Enter DL,Ds,n for Z-V distribution # 1 : "), 4);
  // The data-entry program's refusals: a blank, then the text, which has
  // a leading blank of its own.
  EXPECT_EQ(s.count("  DL must be between Ds and 3360 um."), 1);
  EXPECT_EQ(s.count("  Ds must be < DL and positive."), 1);
  EXPECT_EQ(s.count("  n must be positive."), 1);
  // 0.4 and 25 fall outside the accepted 0.5 to 20, so 1 is the third answer. The second
  // distribution adds no prompt because its file carries a shape factor.
  EXPECT_EQ(s.count("           Enter appropriate Shape Factor for this distribution : "), 3);
  EXPECT_FLOAT_EQ(setup.grid.shape_factor[1], 1.0f);
  EXPECT_EQ(setup.lo[2], 20);
  EXPECT_EQ(setup.hi[2], 40);
  EXPECT_EQ(s.count(" Enter lower and upper percentage limits for this distribution : "), 2);
}

TEST_F(InScratchDirectory, FilesThatCantBeLoadedAreRefusedAndAskedAgain) {
  std::vector<std::string> empty_count = small_qv_file("NO ROWS", 1.0);
  // Only the count line is changed here and in the next file; the eight data rows still follow it.
  empty_count[1] = qv::count_line(0);
  write_file("ZERO.DAT", empty_count);
  std::vector<std::string> long_count = small_qv_file("TOO MANY", 1.0);
  long_count[1] = qv::count_line(101);
  write_file("LONG.DAT", long_count);
  std::vector<std::string> short_top = small_qv_file("LOW TOP", 1.0);
  // The last row is the coarsest size, so this distribution stops at 95 % instead of reaching 100
  // %.
  short_top.back() = qv::short_row(104.555, 95.0);
  write_file("LOWTOP.DAT", short_top);
  write_file("QV0001.DAT", small_qv_file("GOOD", 1.0));
  fs::create_directory("ADIR");

  // After a refusal only the file name is asked again, not the kind: one E serves all five names
  // tried for the first distribution. Mode M asks for no target, increment or limits, and the same
  // file may be loaded twice.
  Scripted s("M\n2\nE\nZERO.DAT\nLONG.DAT\nLOWTOP.DAT\nADIR\nQV0001.DAT\nE\nQV0001.DAT\n");
  const BlendSetup setup = setup_dialogue(s.con);
  EXPECT_EQ(s.count("                          for dist # 1 : "), 5);
  EXPECT_NE(s.find("ZERO.DAT can't be loaded"), -1);
  EXPECT_NE(s.find("LONG.DAT can't be loaded"), -1);
  const int low = s.find("LOWTOP.DAT can't be loaded");
  ASSERT_NE(low, -1);
  // The refusal has to show the top percentage found, so that the user can tell what is wrong with
  // the file.
  EXPECT_NE(s.con.log()[low].find("95.00"), std::string::npos);
  EXPECT_EQ(setup.grid.npts, 8);
}

TEST_F(InScratchDirectory, UnreadableRowEndsTheRunNamingFileAndLine) {
  std::vector<std::string> lines = small_qv_file("BAD ROW", 1.0);
  // Index 4 is the file's fifth line, after the header, the count and two good rows; the error
  // counts lines from 1 and so reports 5.
  lines[4] = "    abc      12.00";
  write_file("BAD.DAT", lines);
  Scripted s("M\n2\nE\nBAD.DAT\n");
  // Unlike the refusals in the test above, a row that can't be read is not asked again: the
  // exception leaves the dialogue, and the script holds no further answer.
  try {
    setup_dialogue(s.con);
    FAIL() << "no error";
  } catch (const qv::FileFormatError& e) {
    EXPECT_EQ(e.file, "BAD.DAT");
    EXPECT_EQ(e.line, 5);
  }
}

TEST_F(InScratchDirectory, HandMadeFileWithoutShapeFactorGetsThePrompt) {
  write_file("HAND.DAT", {"HAND MADE", "    3", "  10.0  0.0", "  50.0  40.0", " 100.0 100.0"});
  write_file("QV0001.DAT", small_qv_file("GOOD", 1.5));
  std::vector<std::string> big = small_qv_file("BIG", 1.5);
  // The shape factor ends the header line. Replacing five characters by five keeps the other
  // columns in place, and 1E+10 reads as a number far above the limit of 20.
  big[0].replace(big[0].size() - 5, 5, "1E+10");  // a hand-edited header
  write_file("BIG.DAT", big);
  Scripted s("M\n3\nE\nHAND.DAT\n30\n1.2\nE\nQV0001.DAT\nE\nBIG.DAT\n2\n");
  const BlendSetup setup = setup_dialogue(s.con);
  // HAND.DAT takes two prompts, since 30 is refused before 1.2, and BIG.DAT one; the 1.5 in
  // QV0001.DAT is used without asking.
  EXPECT_EQ(s.count("           Enter appropriate Shape Factor for this distribution : "), 3);
  EXPECT_EQ(s.count(" The shape factor in BIG.DAT is 10000000000.00; it must lie between 0.5 and 20."), 1);
  EXPECT_FLOAT_EQ(setup.grid.shape_factor[1], 1.2f);
  EXPECT_FLOAT_EQ(setup.grid.shape_factor[2], 1.5f);
  EXPECT_FLOAT_EQ(setup.grid.shape_factor[3], 2.0f);
}

// Both distributions must be placed and the span widened for each before fix_blend_span, which
// settles the range they share. The shape factors 1 and 2 differ so that a 50/50 blend shows a
// distinct average of 1.50.
BlendGrid zentra_volm_pair() {
  BlendGrid grid = new_blend_grid(2);
  widen_span(grid, *place_zentra_volm(grid, 1, 100.0f, 1.0f, 0.37f));
  widen_span(grid, *place_zentra_volm(grid, 2, 20.0f, 0.5f, 0.6f));
  grid.shape_factor[1] = 1.0f;
  grid.shape_factor[2] = 2.0f;
  fix_blend_span(grid);
  return grid;
}

TEST(MixingLoop, RemainderShownAndTableOnScreen) {
  // "q" is refused, Y asks for a mixture and N declines to store it; -1 and 140 are out of range,
  // 40 is taken and n ends the loop. The mixture question is thus asked three times, and the
  // second share is 100 - 40 = 60.
  Scripted s("q\nY\nN\n-1\n140\n40\nn\n");
  mixing_loop(s.con, zentra_volm_pair());
  EXPECT_EQ(s.count(" Do you want the particle size distribution of any mixtures? "), 3);
  EXPECT_EQ(s.count(" Enter the percentage of distribution # 1 (0.0 TO 100.0): "), 3);
  EXPECT_EQ(s.count("           Percentage of distribution # 2 (0.0 TO 100.0):  60.0"), 1);
  EXPECT_EQ(s.count("   Size (um)  CPFT     % in   Surf.Area  Cume SA Calc.Poros  # in    Cume #"), 1);
  EXPECT_EQ(s.find("stored in file"), -1);
}

// Z-V distributions DL = 100/k, Ds = 1, n = 0.37, k = 1 to n, all SF 1.
BlendGrid zentra_volm_set(int n) {
  BlendGrid grid = new_blend_grid(n);
  for (int k = 1; k <= n; ++k) {
    widen_span(grid, *place_zentra_volm(grid, k, 100.0f / static_cast<float>(k), 1.0f, 0.37f));
    grid.shape_factor[k] = 1.0f;
  }
  fix_blend_span(grid);
  return grid;
}

// A percentage that takes those typed before it above 100 is refused with the
// total and what is left, and asked again; sets that make 100 as typed pass
// although single-precision sums of them come out a little above 100.
TEST(MixingLoop, PercentagesTotallingMoreThan100AreRefused) {
  struct Case {
    int n;
    const char* percentages;  // one answer a line
    const char* refusal;      // the one refusal expected, or nullptr for none
    int asked_again;          // distribution whose question the refusal repeats
    const char* remainder;    // distribution n's share as shown
  };
  // In the first case 80 + 80 makes 160, leaving 20 for distribution # 2; the 20 typed next is
  // accepted and the last share is 0. Only the offending percentage is asked again; those before
  // it stand.
  for (const Case& c : {
           Case{3, "80\n80\n20\n", "These percentages total 160.00; distribution # 2 can take 20.00 at most.", 2,
                "  0.0"},
           Case{3, "100\n0.01\n0\n", "These percentages total 100.01; distribution # 2 can take 0.00 at most.", 2,
                "  0.0"},
           Case{4, "60\n30\n20\n10\n", "These percentages total 110.00; distribution # 3 can take 10.00 at most.",
                3, "  0.0"},
           Case{3, "33.33\n66.68\n66.67\n",
                "These percentages total 100.01; distribution # 2 can take 66.67 at most.", 2, "  0.0"},
           Case{3, "33.3\n33.3\n", nullptr, 0, " 33.4"},
           Case{3, "50\n50\n", nullptr, 0, "  0.0"},
           Case{4, "33.3\n33.3\n33.4\n", nullptr, 0, "  0.0"},
           // In single precision these come to 100.0000034 and 100.0000031.
           Case{3, "0.02\n99.98\n", nullptr, 0, "  0.0"},
           Case{4, "1.1\n1.1\n97.8\n", nullptr, 0, "  0.0"},
       }) {
    Scripted s(std::string("Y\nN\n") + c.percentages + "N\n");
    mixing_loop(s.con, zentra_volm_set(c.n));
    const std::string refusal = c.refusal ? std::string(" ") + c.refusal : std::string();
    if (c.refusal) {
      EXPECT_EQ(s.count(refusal), 1) << c.percentages;
      EXPECT_LE(refusal.size(), 80u);
    }
    // The first refusal in the log must be the one expected, figures included; with nullptr, find
    // has to return -1, meaning no refusal at all.
    EXPECT_EQ(s.find("These percentages total"), c.refusal ? s.find(refusal) : -1) << c.percentages;
    // Distribution n is never asked, as it takes the remainder. An asked_again of 0 matches no k,
    // so each prompt is then expected once.
    for (int k = 1; k < c.n; ++k) {
      const std::string prompt = " Enter the percentage of distribution #" + qv::record("I2", k) + " (0.0 TO 100.0): ";
      EXPECT_EQ(s.count(prompt), k == c.asked_again ? 2 : 1) << c.percentages << " distribution " << k;
    }
    EXPECT_EQ(s.count("           Percentage of distribution #" + qv::record("I2", c.n) +
                      " (0.0 TO 100.0): " + c.remainder),
              1)
        << c.percentages;
  }
}

TEST_F(InScratchDirectory, StoredBlendAsksFileAndLabelBeforeThePercentages) {
  // QVNAME.DAT holds the name the next stored blend will get; storing uses QV0007.DAT and moves
  // the counter on to QV0008.DAT.
  write_file("QVNAME.DAT", {"QV0007.DAT"});
  Scripted s("Y\nY\nHALF AND HALF LABEL\n50\nN\n");
  mixing_loop(s.con, zentra_volm_pair());
  const int message = s.find(" *******  This blend has been stored in file: QV0007.DAT");
  const int label = s.find(" Enter a 12-character short label for this blend: ");
  const int percent = s.find(" Enter the percentage of distribution # 1");
  ASSERT_NE(message, -1);
  EXPECT_LT(message, label);
  EXPECT_LT(label, percent);

  const auto lines = qv::read_text_lines("QV0007.DAT");
  ASSERT_TRUE(lines && lines->size() > 3);
  // The label typed is longer than 12 characters and is cut to fit the header's label field.
  EXPECT_EQ(lines->front().substr(0, 12), "HALF AND HAL");
  EXPECT_EQ(lines->front().substr(54, 11), "AveSF= 1.50");
  const auto counter = qv::read_text_lines("QVNAME.DAT");
  ASSERT_TRUE(counter);
  EXPECT_EQ(qv::trim_name(counter->front()), "QV0008.DAT");
}

TEST_F(InScratchDirectory, ExistingBlendFileIsNotOverwritten) {
  write_file("QVNAME.DAT", {"QV0007.DAT"});
  write_file("QV0007.DAT", {"KEEP ME"});
  Scripted s("Y\nY\nLABEL\n50\nN\n");
  // The counter names a file that already exists. The run must end with an error instead of
  // replacing it, and the file's single line is then read back to show that it is untouched.
  EXPECT_THROW(mixing_loop(s.con, zentra_volm_pair()), qv::FatalError);
  const auto lines = qv::read_text_lines("QV0007.DAT");
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, std::vector<std::string>{"KEEP ME"});
}

}  // namespace
}  // namespace traven
