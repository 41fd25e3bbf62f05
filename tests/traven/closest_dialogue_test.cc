// The closest-blend mode's questions and printout, driven by scripted
// answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "common/console.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"
#include "traven/closest_dialogue.h"
#include "traven/dialogue.h"
#include "traven/load.h"
#include "traven/target_curve.h"

namespace traven {
namespace {

using Scripted = qv_test::ScriptedConsole;

// The three lines must be consecutive records. The answer is typed in lower case, so this also
// checks that "c" is taken like the (C) shown.
TEST(ClosestModeQuestion, RecordStandsBeforeTheMixOnlyPrompt) {
  Scripted s("c\n");
  EXPECT_EQ(ask_mode(s.con), Mode::ClosestCurve);
  const int densest = s.index_of("             or for the densest packing distribution?      (D)");
  const int closest = s.index_of("             or for the blend closest to a target curve?   (C)");
  const int mix = s.index_of("             or do you only want to mix distributions?     (M) : ");
  ASSERT_GE(densest, 0);
  EXPECT_EQ(closest, densest + 1);
  EXPECT_EQ(mix, closest + 1);
}

// Z-V 100/1/0.37 at 104.555 um, 87.896 um and 0.964 um; the Andreasen curve
// (D/100)**0.37 at 87.896 um.
TEST(ClosestTarget, ZentraVolmAndAndreasenCurves) {
  // Index 24 is 87.896 um: (87.896^0.37 - 1) / (100^0.37 - 1) = 4.239 / 4.495, or 94.30 %. With Ds
  // = 0 the subtracted terms vanish, which gives 95.34 % there, and the curve stays above 0 down
  // to index 100. With Ds = 1 it is exactly 0 at index 50, because 0.964 um lies below Ds.
  const qv::Column size = blend_grid_sizes();
  const qv::Column zv = target_zentra_volm(size, 100, 1, 0.37f);
  EXPECT_EQ(zv[22], 100.0f);  // 124.4 um, above DL
  EXPECT_NEAR(zv[24], 94.30, 0.005);
  EXPECT_EQ(zv[50], 0.0f);
  const qv::Column andreasen = target_zentra_volm(size, 100, 0, 0.37f);
  EXPECT_NEAR(andreasen[24], 100 * std::pow(87.896 / 100, 0.37), 0.005);
  EXPECT_GT(andreasen[100], 0.0f);
}

// Each case is checked twice with one counter, so the second call knows of the first refusal. Of
// these cases only the negative modulus with Ds above 0 is accepted when repeated; with Ds = 0 the
// same modulus stays refused.
TEST(ClosestTarget, RefusalsOfTypedParameters) {
  struct Case {
    float dl, ds, n;
    bool twice_refused;  // refused when typed a second time too
  };
  for (const Case& c : {Case{100, 0, 0, true}, Case{100, 0, -0.5f, true}, Case{0, 0, 0.37f, true},
                        Case{5000, 0, 0.37f, true}, Case{100, 1, -0.5f, false}, Case{100, 200, 0.37f, true}}) {
    int refusals = 0;
    EXPECT_FALSE(check_target_zentra_volm(c.dl, c.ds, c.n, refusals)) << c.dl << ' ' << c.ds << ' ' << c.n;
    EXPECT_EQ(!check_target_zentra_volm(c.dl, c.ds, c.n, refusals), c.twice_refused)
        << c.dl << ' ' << c.ds << ' ' << c.n;
  }
  // A fresh counter shows that these are accepted the first time, without an earlier refusal.
  int refusals = 0;
  EXPECT_TRUE(check_target_zentra_volm(100, 0, 0.37f, refusals));
  EXPECT_TRUE(check_target_zentra_volm(100, 0.5f, 0.37f, refusals));
}

// "x" is no curve type, so the first question is asked twice. 100,0,0 is refused both times, as
// repeating it doesn't help when Ds = 0, so the parameters are asked for three times before
// 100,0,0.37 gives the curve.
TEST(ClosestTarget, AskedUntilTheParametersGiveACurve) {
  Scripted s("x\nz\n100,0,0\n100,0,0\n100,0,0.37\n");
  const qv::Column target = ask_target_curve(s.con);
  EXPECT_EQ(s.count(" Will the target curve be experimental (E) OR Z-V (Z) ? "), 2);
  EXPECT_EQ(s.count(" Enter DL,Ds,n for the Z-V target curve (Ds = 0: Andreasen) : "), 3);
  EXPECT_NEAR(at(target, 24), 100 * std::pow(87.896 / 100, 0.37), 0.005);
}

TEST(ClosestTarget, QvDataFileOnTheGridWithoutWideningTheSpan) {
  qv_test::ScratchDir dir;
  // Rows on grid sizes 147.944 to 31.025 um; the target file is placed as a
  // distribution is, its coarser cells at 100 and finer ones at 0.
  dir.write_lines("T.DAT", {"TARGET                SSA=  0.00000  ZRX=  0.00000E+00  SF=  1.00", "    4",
                            "    31.025     0.00", "    36.906    30.00", "    43.901    60.00",
                            "   147.944   100.00"});
  // File names are read in 30 columns: the file is named from its folder.
  const std::filesystem::path here = std::filesystem::current_path();
  // The folder is current only while the question is answered, and the old one is restored before
  // the checks.
  std::filesystem::current_path(dir.path());
  Scripted s("e\nT.DAT\n");
  const qv::Column target = ask_target_curve(s.con);
  std::filesystem::current_path(here);
  EXPECT_GE(s.index_of(" The target curve is labeled: TARGET      "), 0);
  const qv::Column size = blend_grid_sizes();
  // The file's sizes have three decimals, so the row at 36.906 um is found within a tolerance. The
  // bounds 148 and 31 lie just outside the file's end rows, 147.944 and 31.025 um.
  for (int i = 1; i <= 100; ++i) {
    if (std::fabs(at(size, i) - 36.906f) < 0.01f) {
      EXPECT_FLOAT_EQ(at(target, i), 30.0f);
    }
    if (at(size, i) > 148) {
      EXPECT_EQ(at(target, i), 100.0f);
    }
    if (at(size, i) < 31) {
      EXPECT_EQ(at(target, i), 0.0f);
    }
  }
  // On a span the curve is indexed from 1 again: for a span starting at grid index 20, element 1
  // is the value at index 20.
  EXPECT_EQ(target_on_span(target, 20, 5)[1], at(target, 20));
}

// Two distributions at 50 %: three compositions, lowest deviation first;
// the target a 30/70 blend, met exactly by the continuous optimum.
TEST(ClosestPrintout, HeadingListAndOptimum) {
  BlendGrid grid = new_blend_grid(2);
  grid.npts = 4;
  // Element 0 is a filler, as the curves are indexed from 1. The target 0.3 coarse + 0.7 fine
  // comes to 100, 94, 75 and 35.
  const float coarse[] = {0, 100, 80, 40, 0}, fine[] = {0, 100, 100, 90, 50};
  ClosestInput in;
  in.n = 2;
  in.increment = 50;
  at(in.hi, 1) = at(in.hi, 2) = 100;
  in.npts = 4;
  for (int i = 1; i <= 4; ++i) {
    at(at(grid.cpft, 1), i) = at(at(in.cpft, 1), i) = coarse[i];
    at(at(grid.cpft, 2), i) = at(at(in.cpft, 2), i) = fine[i];
    at(in.target, i) = 0.3f * coarse[i] + 0.7f * fine[i];
  }
  // The surface areas mix by share: 50/50 gives 0.5 * 0.5 + 0.5 * 1.5 = 1.0, and 30/70 gives 0.15
  // + 1.05 = 1.2, the two SSA values expected at the end.
  grid.ssa[1] = 0.5f;
  grid.ssa[2] = 1.5f;
  Scripted s("");
  closest_dialogue(s.con, in, grid, {});
  const int heading = s.index_of("  DEVIATION %");
  ASSERT_GE(heading, 0);
  EXPECT_EQ(s.con.log()[static_cast<size_t>(heading + 1)], " RMS CPFT %DST 1 %DST 2 ");
  // 50/50 is 20 points of the coarse share off, 0/100 30; 100/0 70.
  const int first = s.index_of(" " + qv::record("F9.5,2F7.1", std::sqrt((0.04 * (0 + 400 + 2500 + 2500)) / 4), 50.0, 50.0));
  ASSERT_GT(first, heading);
  // The curves differ by 0, 20, 50 and 50 points, whose squares add up to 5400, or 1350 a row. A
  // coarse share off by 0.2 gives sqrt(0.04 * 1350) = 7.348, by 0.3 gives 11.023 and by 0.7 gives
  // 25.720, hence the order 50/50, 0/100, 100/0.
  EXPECT_EQ(s.index_of(" " + qv::record("F9.5,2F7.1", std::sqrt((0.09 * (0 + 400 + 2500 + 2500)) / 4), 0.0, 100.0)),
            first + 1);
  EXPECT_EQ(s.index_of(" " + qv::record("F9.5,2F7.1", std::sqrt((0.49 * (0 + 400 + 2500 + 2500)) / 4), 100.0, 0.0)),
            first + 2);
  EXPECT_EQ(s.index_of(" Continuous optimum (real percentages within the limits):"), first + 4);
  // The target is itself a mixture of the two curves, so the deviation at the optimum is zero, not
  // merely small.
  EXPECT_EQ(s.con.log()[static_cast<size_t>(first + 5)].substr(0, 24), "   0.00000   30.0   70.0");
  EXPECT_EQ(s.con.log()[static_cast<size_t>(first + 7)].substr(0, 36), " Best listed blend:  SSA =   1.00000");
  EXPECT_EQ(s.con.log()[static_cast<size_t>(first + 8)].substr(0, 36), " Continuous optimum: SSA =   1.20000");
}

// With each share limited to 40 %, the two can reach at most 80 % and never the 100 % a
// composition needs. All curves are alike and equal the target, so only the limits stand in the
// way.
TEST(ClosestPrintout, NoRealCompositionMeetsTheLimits) {
  BlendGrid grid = new_blend_grid(2);
  grid.npts = 2;
  ClosestInput in;
  in.n = 2;
  in.increment = 10;
  at(in.hi, 1) = at(in.hi, 2) = 40;
  in.npts = 2;
  for (int i = 1; i <= 2; ++i) at(at(grid.cpft, 1), i) = at(at(grid.cpft, 2), i) = at(at(in.cpft, 1), i) = at(at(in.cpft, 2), i) = at(in.target, i) = 100;
  Scripted s("");
  closest_dialogue(s.con, in, grid, {});
  EXPECT_GE(s.index_of(" No real composition meets the limits."), 0);
  EXPECT_EQ(s.index_of(" Best listed blend:"), -1);
}

}  // namespace
}  // namespace traven
