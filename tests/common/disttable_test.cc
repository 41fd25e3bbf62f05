/*
 * Checks the size grid, the conversion of typed points onto it, the porosity routine and the
 * distribution table, against figures mostly compared as printed text. Typed sizes and cumulative
 * percents go into two parallel columns counted from row 1. The conversion overwrites both columns
 * and the point count with grid rows, so cases that convert again refill them first. The porosity
 * and table checks start from columns already laid out by row, either typed in or built by a test
 * helper.
 */
#include "common/disttable.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/fields.h"
#include "tests/support/zentra_volm.h"

namespace qv {
namespace {

// Rows count from 1: element 0 and the rows past the list stay zero.
Column column(std::initializer_list<float> v) {
  Column c{};
  int i = 1;
  for (float x : v) c[i++] = x;
  return c;
}

// Comparing the printed field makes a figure agree to its last shown decimal, leading blanks
// included.
std::string f(double v, int w, int d) { return format_f(v, w, d); }

// The two forms part in the last printed digit, 3364.000 against 3364.001 at index 2, so one can't
// stand in for the other where output must match.
TEST(Grid, BothFormsGiveTheirOwnFigures) {
  EXPECT_FLOAT_EQ(grid_step(), 0.07537548f);
  // 4760 * 10^(-k*s)
  EXPECT_EQ(f(grid_size(0), 9, 3), " 4760.000");
  EXPECT_EQ(f(grid_size(1), 8, 2), " 4001.58");
  EXPECT_EQ(f(grid_size(2), 9, 3), " 3364.000");
  EXPECT_EQ(f(grid_size(3), 9, 3), " 2828.007");
  // 10^(log10 4760 - k*s) with log10 4760 held in 4 bytes
  EXPECT_EQ(f(grid_size_log(1), 9, 3), " 4001.581");
  EXPECT_EQ(f(grid_size_log(2), 9, 3), " 3364.001");
  EXPECT_EQ(f(grid_size_log(10), 8, 3), " 839.174");
  EXPECT_EQ(f(grid_size_log(99), 9, 6), " 0.000164");
}

struct Expect {
  int index;
  const char* size;
  const char* cpft;
};

// The columns and n are taken by value because to_grid overwrites them; the rows are checked on
// these local copies.
void convert_and_check(Column size, Column cpft, int n, int m_expected, std::initializer_list<Expect> rows) {
  PORCALC::to_grid(n, size, cpft);
  ASSERT_EQ(n, m_expected);
  for (const auto& r : rows) {
    EXPECT_EQ(f(size[r.index], 10, 3), r.size) << r.index;
    EXPECT_EQ(f(cpft[r.index], 9, 2), r.cpft) << r.index;
  }
}

TEST(Conversion, TypedPointsOntoTheGrid) {
  // 1000 um 100 %, 100 um 50 %, 10 um 10 %: 29 grid points, the last one
  // extrapolated below 10 um.
  convert_and_check(column({1000, 100, 10}), column({100, 50, 10}), 3, 29,
                    {{1, "  1187.417", "   100.00"},
                     {2, "   998.223", "    99.95"},
                     {15, "   104.555", "    50.68"},
                     {16, "    87.896", "    45.69"},
                     {28, "    10.951", "    10.66"},
                     {29, "     9.206", "     9.44"}});
  // 3364 um 100 %, 1000 um 40 %, 200 um 0 %: starts on the grid size; below
  // 1000 um the line through the two coarser points goes on.
  convert_and_check(column({3364, 1000, 200}), column({100, 40, 0}), 3, 18,
                    {{1, "  3364.000", "   100.00"},
                     {8, "   998.223", "    39.95"},
                     {17, "   209.338", "    12.28"},
                     {18, "   175.984", "     0.00"}});
}

TEST(Conversion, WhereTheGridStartsAndEnds) {
  const float g = grid_size(8);  // 1187.417
  struct Case {
    float top;
    const char* first;
    const char* why;
  } cases[] = {
      {g, "  1187.417", "on a grid size"},
      {static_cast<float>(g * 0.99995), "  1187.417", "0.005 % below a grid size"},
      {static_cast<float>(g * 1.00005), "  1412.468", "above a grid size by any amount"},
  };
  for (const auto& c : cases) {
    Column s = column({c.top, 100}), p = column({100, 30});
    int n = 2;
    PORCALC::to_grid(n, s, p);
    EXPECT_EQ(f(s[1], 10, 3), c.first) << c.why;
    EXPECT_EQ(p[1], 100.0f) << c.why;
  }
  // On the grid and ending above 0: one extrapolated point below; ending at
  // 0: none.
  Column s = column({grid_size(10), grid_size(11), grid_size(12)});
  // Grid rows are evenly spaced in log size, so the extrapolated row repeats the last ratio: 30 *
  // (30 / 60) = 15. A last point of 0 has no logarithm to carry on from.
  Column p = column({100, 60, 30});
  int n = 3;
  PORCALC::to_grid(n, s, p);
  EXPECT_EQ(n, 4);
  EXPECT_NEAR(p[4], 100 * std::pow(10.0, std::log10(0.3) + (std::log10(0.3) - std::log10(0.6))), 0.01);
  s = column({grid_size(10), grid_size(11), grid_size(12)});
  p = column({100, 60, 0});
  n = 3;
  PORCALC::to_grid(n, s, p);
  EXPECT_EQ(n, 3);
  // A lower point at 0 % under the top point: flat at 100.
  s = column({1000, 500});
  p = column({100, 0});
  n = 2;
  PORCALC::to_grid(n, s, p);
  // Row 3 is 839.174 um, between the two typed sizes, after 1187.417 and 998.223.
  EXPECT_EQ(p[3], 100.0f);
}

TEST(Conversion, OptionOneLeavesTheArraysButReturnsTheGridCount) {
  Column s = column({1000, 100, 10}), p = column({100, 50, 10});
  int n = 3;
  // These are the points of the first conversion case, so the count must match the 29 rows to_grid
  // filled there.
  n = PORCALC::grid_count(n, s, p);
  EXPECT_EQ(n, 29);
  EXPECT_EQ(s[1], 1000.0f);
  EXPECT_EQ(p[2], 50.0f);
}

TEST(Conversion, SpanBeyondTheGridIsDetected) {
  EXPECT_TRUE(fits_on_grid(3, column({1000, 100, 10}), column({100, 50, 10})));
  // From 3000 um down to 1e-5 um is about 8.48 decades, or some 112 grid steps; the pair above
  // needs only about 27.
  EXPECT_FALSE(fits_on_grid(2, column({3000, 1e-5f}), column({100, 1})));
}

TEST(Porosity, FiguresOfTheRoutine) {
  float poros = 0;
  // The share of material lost in one grid step when the percent finer goes as size to the power
  // 0.37: 1 - 10^(-0.37 * 0.0753755), about 6.2 %.
  const float w = static_cast<float>((100.0 - std::pow(10.0, 2.0 - 0.37f * static_cast<double>(grid_step()))) / 100.0);
  EXPECT_EQ(format_f(w, 9, 7), "0.0621982");
  EXPECT_EQ(format_f(1.0 / w, 7, 4), "16.0776");
  // All material in one class: Smax = 1/w.
  Column s = column({10, 8}), p = column({100, 0});
  int n = 2;
  poros = PORCALC::porosity(PORCALC::Mode::OnGrid, n, s, p);
  EXPECT_EQ(f(poros, 6, 2), " 37.51");
  // One point, and nothing between top and bottom: 40.
  n = 1;
  poros = PORCALC::porosity(PORCALC::Mode::OnGrid, n, s, p);
  EXPECT_EQ(poros, 40.0f);
  Column both = column({100, 100});
  n = 2;
  poros = PORCALC::porosity(PORCALC::Mode::OnGrid, n, s, both);
  EXPECT_EQ(poros, 40.0f);
}

TEST(Table, ZentraVolmFigures) {
  Column size{}, cpft{};
  const int n = qv_test::zentra_volm_columns(100, 1, 0.37f, size, cpft);
  DistTable t = compute_table(size, cpft, n, 1.0f);
  EXPECT_EQ(f(t.ssa, 6, 4), "0.7417");
  EXPECT_EQ(format_e(t.zrx, 10, 4), "0.6033E+11");
  EXPECT_EQ(f(t.poros[1], 6, 2), " 40.00");
  EXPECT_EQ(f(t.poros[2], 6, 2), " 37.51");
  EXPECT_EQ(f(t.size[27], 6, 3), " 1.147");
  EXPECT_EQ(f(t.poros[27], 5, 2), " 7.66");
  // With SF 2 every surface area doubles; numbers don't change.
  DistTable t2 = compute_table(size, cpft, n, 2.0f);
  EXPECT_NEAR(t2.ssa, 2 * t.ssa, 1e-6);
  EXPECT_DOUBLE_EQ(t2.zrx, t.zrx);
}

// The percents split into 40, 40 and 20. The running sums csa and cnum take in the last 20 at row
// 3, while the totals stop at row 2.
TEST(Table, TheClassBelowTheSmallestSizeIsLeftOut) {
  // 20 % finer than the smallest size: SSA and ZRX count classes 1..N-1.
  Column s = column({100, 50, 25}), p = column({100, 60, 20});
  DistTable t = compute_table(s, p, 3, 1.0f);
  EXPECT_FLOAT_EQ(t.ssa, t.csa[2]);
  EXPECT_DOUBLE_EQ(t.zrx, t.cnum[2]);
  EXPECT_GT(t.csa[3], t.csa[2]);
  EXPECT_FLOAT_EQ(static_cast<float>(t.pct[3]), 20.0f);
}

TEST(PorosityColumn, StartsAtTheFinest100Row) {
  Column s = column({grid_size(5), grid_size(6), grid_size(7), grid_size(8)});
  Column p = column({100, 100, 50, 10});
  Column por{};
  // The 2 is the last row still at 100 %. For row 3 the percents are rescaled by 100 - 50, which
  // turns 100 and 50 into 100 and 0, the single class that gives 37.51 in the porosity figures
  // too.
  porosity_column(PORCALC::Mode::OnGrid, s, p, 4, 2, por);
  EXPECT_EQ(por[1], 40.0f);
  EXPECT_EQ(por[2], 40.0f);
  // Row 3: the material from size 2 down to size 3 alone, one class.
  EXPECT_EQ(f(por[3], 6, 2), " 37.51");
  // A renormalisation by 100 - 100 gives 40.
  Column flat = column({100, 100, 100});
  // Starting at row 1 although row 2 is also at 100 % makes row 2 go through the rescaling with a
  // zero divisor.
  porosity_column(PORCALC::Mode::OnGrid, s, flat, 3, 1, por);
  EXPECT_EQ(por[2], 40.0f);
}

}  // namespace
}  // namespace qv
