// KOLVER's numbers: grid placement and its own table, against the figures of
// the conversion examples and the Z-V 100/1/0.37 distribution.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/disttable.h"
#include "common/fields.h"
#include "common/qvfile.h"
#include "kolver/input.h"
#include "kolver/table.h"

namespace {

using Rows = std::vector<std::pair<float, float>>;  // size um, CPFT; smallest first as in a file

struct Input {
  int n = 0;
  qv::Column size{}, cpft{};
};

Input from_file_order(const Rows& rows) {
  Input in;
  in.n = static_cast<int>(rows.size());
  for (int r = 1; r <= in.n; ++r) {
    in.size[in.n + 1 - r] = rows[r - 1].first;
    in.cpft[in.n + 1 - r] = rows[r - 1].second;
  }
  return in;
}

kolver::GridDistribution grid_of(const Rows& rows, bool qv_named) {
  const Input in = from_file_order(rows);
  return kolver::put_on_grid(in.size, in.cpft, in.n, qv_named);
}

// Sizes and CPFTs as the file shows them (F10.3, F9.2).
std::string shown(float size, float cpft) { return qv::short_row(size, cpft); }

TEST(KolverGrid, GridSizesCountFromOneAtTheTop) {
  EXPECT_FLOAT_EQ(kolver::grid_size_from_one(1), 4760.0f);
  EXPECT_EQ(qv::format_f(kolver::grid_size_from_one(3), 10, 3), "  3364.000");
  EXPECT_EQ(kolver::grid_index_within_2_percent(104.555f), 23);
  EXPECT_EQ(kolver::grid_index_within_2_percent(106.6f), 23);   // 1.96 % above
  EXPECT_EQ(kolver::grid_index_within_2_percent(107.0f), std::nullopt);  // 2.3 % above
}

// Typed points 1000/100, 100/50, 10/10: 29 grid points, 1187.417 (100.00)
// through 998.223 (99.95), 104.555 (50.68), 87.896 (45.69), 10.951 (10.66)
// down to 9.206 (9.44), the last extrapolated below 10 um; the finest input
// size is off the grid, so the table keeps that point.
TEST(KolverGrid, OffGridInputIsInterpolatedAndKeepsThePointBelow) {
  const auto grid = grid_of({{10, 10}, {100, 50}, {1000, 100}}, false);
  ASSERT_EQ(grid.count, 29);
  EXPECT_TRUE(grid.interpolated);
  EXPECT_FALSE(grid.finest_extrapolated);
  const qv::DistTable t = kolver::kolver_table(grid, 1.0f);
  ASSERT_EQ(t.n, 29);
  EXPECT_EQ(shown(t.size[1], t.cpft[1]), "  1187.417   100.00");
  EXPECT_EQ(shown(t.size[2], t.cpft[2]), "   998.223    99.95");
  EXPECT_EQ(shown(t.size[15], t.cpft[15]), "   104.555    50.68");
  EXPECT_EQ(shown(t.size[16], t.cpft[16]), "    87.896    45.69");
  EXPECT_EQ(shown(t.size[28], t.cpft[28]), "    10.951    10.66");
  EXPECT_EQ(shown(t.size[29], t.cpft[29]), "     9.206     9.44");
}

// Typed points 3364/100, 1000/40, 200/0: 18 grid points from 3364.000, 998.223
// at 39.95, 209.338 at 12.28, ending at 175.984 with 0, which the table
// carries as 0.00001 and the file shows as 0.00.
TEST(KolverTable, CpftOfZeroIsCarriedAsTheFloorAndWrittenAsZero) {
  const auto grid = grid_of({{200, 0}, {1000, 40}, {3364, 100}}, false);
  const qv::DistTable t = kolver::kolver_table(grid, 1.0f);
  ASSERT_EQ(t.n, 18);
  EXPECT_EQ(shown(t.size[1], t.cpft[1]), "  3364.000   100.00");
  EXPECT_EQ(shown(t.size[8], t.cpft[8]), "   998.223    39.95");
  EXPECT_EQ(shown(t.size[17], t.cpft[17]), "   209.338    12.28");
  EXPECT_EQ(t.cpft[18], 0.00001f);
  const auto lines = qv::qv_file_lines("floor", 1.0, t, qv::QvLayout{.short_row_porosity = true});
  EXPECT_THAT(lines[2], testing::StartsWith("   175.984     0.00"));
}

// Where the table ends: the grid point below the input's finest size is left
// out when, and only when, it was extrapolated below a finest size that is a
// grid size.
struct EndCase {
  const char* what;
  Rows rows;
  bool qv_named;
  int table_rows;
  const char* finest;  // the table's last row, size and CPFT
};

class KolverTableEnd : public testing::TestWithParam<EndCase> {};

TEST_P(KolverTableEnd, EndsWhereTheMaterialEnds) {
  const EndCase& c = GetParam();
  const qv::DistTable t = kolver::kolver_table(grid_of(c.rows, c.qv_named), 1.0f);
  ASSERT_EQ(t.n, c.table_rows) << c.what;
  EXPECT_EQ(shown(t.size[t.n], t.cpft[t.n]), c.finest) << c.what;
  EXPECT_EQ(t.ssa, t.csa[t.n - 1]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KolverTableEnd,
    testing::Values(
        // On the grid, top 104.555 just below the grid size: the grid starts
        // there, and the extrapolated 73.892 point is dropped.
        EndCase{"on grid, top kept", {{87.896f, 20}, {104.555f, 100}}, false, 2, "    87.896    20.00"},
        // Top 124.372 is F10.3 rounded up from 124.3718: read back as its
        // grid size, it starts the grid itself; the extrapolated point goes.
        EndCase{"on grid, top rounded up",
                {{87.896f, 20}, {104.555f, 50}, {124.372f, 100}},
                false,
                3,
                "    87.896    20.00"},
        // A QV-named copy keeps its rows: nothing was extrapolated.
        EndCase{"QV-named on grid", {{87.896f, 20}, {104.555f, 50}, {124.372f, 100}}, true, 3,
                "    87.896    20.00"},
        // Off the grid with Nin + 1 grid points: the 705.467 point is real
        // material's lower end and stays (ends at 0.00, not at 839.174).
        EndCase{"off grid, 800/0 900/50 1000/100", {{800, 0}, {900, 50}, {1000, 100}}, false, 4,
                "   705.467     0.00"}));

// Points that all lie at one grid size leave the file a single row: 4.5981
// and 4.5983 um both read as the grid size 4.598, and sizes within PORCALC's
// 0.01 % of one grid size take the CPFT of the coarsest of them, 100.
struct OneSizeCase {
  const char* what;
  Rows rows;
  bool qv_named;
  const char* size;  // the grid size named, nullptr when the table has two rows or more
};

class KolverTableRows : public testing::TestWithParam<OneSizeCase> {};

TEST_P(KolverTableRows, FewerThanTwoRowsAreNamed) {
  const OneSizeCase& c = GetParam();
  const Input in = from_file_order(c.rows);
  ASSERT_TRUE(kolver::check_grid(in.size, in.cpft, in.n)) << c.what;
  const auto grid = kolver::put_on_grid(in.size, in.cpft, in.n, c.qv_named);
  const qv::Checked<void> table = kolver::check_table(grid);
  if (!c.size) {
    EXPECT_TRUE(table) << c.what;
    const qv::DistTable t = kolver::kolver_table(grid, 1.0f);
    EXPECT_GE(qv::rows_to_write(t.cpft, t.n).size(), 2u) << c.what;
    return;
  }
  ASSERT_FALSE(table) << c.what;
  EXPECT_EQ(table.refusal().message, std::string("its points all lie at one grid size (") + c.size +
                          " um), leaving fewer than the two rows a distribution needs")
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KolverTableRows,
    testing::Values(
        OneSizeCase{"both written as 4.598", {{4.5981f, 0}, {4.5983f, 100}}, false, "4.598"},
        OneSizeCase{"three written as 4.598", {{4.5979f, 0}, {4.5981f, 50}, {4.5983f, 100}}, false, "4.598"},
        OneSizeCase{"QV-named, both written as 4.598", {{4.5981f, 0}, {4.5983f, 100}}, true, "4.598"},
        OneSizeCase{"104.556 within 0.01 % of 104.555", {{104.555f, 0}, {104.556f, 100}}, false, "104.555"},
        OneSizeCase{"at the top of the grid", {{4760, 0}, {4760.1f, 100}}, false, "4760.000"},
        OneSizeCase{"at the finest size of the grid",
                    {{qv::grid_size(99), 0}, {qv::grid_size(99) * 1.00005f, 100}},
                    false,
                    "0.164E-03"},
        OneSizeCase{"4.598 and 4.6, two grid sizes", {{4.598f, 0}, {4.6f, 100}}, false, nullptr},
        OneSizeCase{"104.5 and 104.6, two grid sizes", {{104.5f, 0}, {104.6f, 100}}, false, nullptr},
        OneSizeCase{"on two grid sizes", {{87.896f, 20}, {104.555f, 100}}, false, nullptr}));

// 800/0, 900/50, 1000/100: the class from 839.174 um (31.55 %) down to
// 705.467 um enters the SSA.
TEST(KolverTable, FinestRealClassEntersTheSurfaceArea) {
  const qv::DistTable t = kolver::kolver_table(grid_of({{800, 0}, {900, 50}, {1000, 100}}, false), 1.0f);
  ASSERT_EQ(t.n, 4);
  EXPECT_EQ(shown(t.size[3], t.cpft[3]), "   839.174    31.55");
  EXPECT_NEAR(t.pct[3], 31.55, 0.005);
  EXPECT_GT(t.sa[3], 0);
  EXPECT_FLOAT_EQ(t.ssa, t.csa[3]);
}

// A QV-named file whose rows are not on consecutive grid sizes: 10, 50 and
// 104.555 um are interpolated onto the grid (104.555 down to 9.206, 15
// points), not given the sizes 73.892, 87.896 and 104.555.
TEST(KolverGrid, QvNamedRowsOffTheGridAreInterpolated) {
  const Rows rows{{10, 20}, {50, 60}, {104.555f, 100}};
  const auto named = grid_of(rows, true);
  EXPECT_TRUE(named.interpolated);
  ASSERT_EQ(named.count, 15);
  EXPECT_EQ(qv::format_f(named.size[2], 10, 3), "    87.896");
  EXPECT_EQ(qv::format_f(named.size[15], 10, 3), "     9.206");
  const auto plain = grid_of(rows, false);
  ASSERT_EQ(plain.count, named.count);
  for (int i = 1; i <= plain.count; ++i) EXPECT_EQ(plain.cpft[i], named.cpft[i]) << i;
}

TEST(KolverGrid, QvNamedRowsWithin2PercentTakeTheExactGridSizes) {
  // 3364.000 written as 3360 (0.1 % off), 2828.007 as 2850 (0.8 %) and
  // 2377.415 as 2400 (0.95 %).
  const auto grid = grid_of({{2400, 10}, {2850, 60}, {3360, 100}}, true);
  EXPECT_FALSE(grid.interpolated);
  ASSERT_EQ(grid.count, 3);
  EXPECT_EQ(grid.size[1], qv::grid_size(2));
  EXPECT_EQ(grid.size[2], qv::grid_size(3));
  EXPECT_EQ(grid.size[3], qv::grid_size(4));
  // 2000 for 2377.415 is 16 % off: the rows are interpolated instead.
  EXPECT_TRUE(grid_of({{2000, 10}, {2850, 60}, {3360, 100}}, true).interpolated);
}

// Porosity column from T0, the finest 100 % point: the rows above it carry
// 40.00; below, all material in one grid class gives 37.51.
TEST(KolverTable, PorosityColumnStartsAtTheFinest100PercentPoint) {
  const qv::DistTable t =
      kolver::kolver_table(grid_of({{87.896f, 0}, {104.555f, 100}, {124.372f, 100}}, true), 1.0f);
  ASSERT_EQ(t.n, 3);
  EXPECT_EQ(qv::format_f(t.poros[1], 9, 2), "    40.00");
  EXPECT_EQ(qv::format_f(t.poros[2], 9, 2), "    40.00");
  EXPECT_EQ(qv::format_f(t.poros[3], 9, 2), "    37.51");
  EXPECT_EQ(t.pct[1], 0);
}

// Z-V DL = 100, Ds = 1, n = 0.37, SF = 1 on the grid (28 points, 104.555 to
// 0.964 um), as a QV-named file: SSA about 0.7417, ZRX about 6.033E+10,
// porosity 40.00 on 104.555, 37.51 on 87.896, about 7.66 on 1.147.
TEST(KolverTable, ZentraVolmDistributionOnTheGrid) {
  Input in;
  in.n = 28;
  const double dl = std::pow(100.0, 0.37f), ds = 1.0;
  for (int j = 1; j <= 28; ++j) {
    const float g = qv::grid_size(21 + j);
    double cm = (std::pow(static_cast<double>(g), 0.37f) - ds) * 100 / (dl - ds);
    cm = std::clamp(cm, 0.0, 100.0);
    in.size[j] = g;
    in.cpft[j] = static_cast<float>(cm);
  }
  const auto grid = kolver::put_on_grid(in.size, in.cpft, in.n, true);
  ASSERT_FALSE(grid.interpolated);
  const qv::DistTable t = kolver::kolver_table(grid, 1.0f);
  ASSERT_EQ(t.n, 28);
  EXPECT_EQ(shown(t.size[1], t.cpft[1]), "   104.555   100.00");
  EXPECT_EQ(shown(t.size[2], t.cpft[2]), "    87.896    94.30");
  EXPECT_EQ(qv::format_f(t.size[28], 10, 3), "     0.964");
  EXPECT_NEAR(t.ssa, 0.7417, 0.00005);
  EXPECT_NEAR(t.zrx / 6.033e10, 1.0, 0.0001);
  EXPECT_EQ(qv::format_f(t.poros[1], 9, 2), "    40.00");
  EXPECT_EQ(qv::format_f(t.poros[2], 9, 2), "    37.51");
  EXPECT_EQ(qv::format_f(t.size[27], 10, 3), "     1.147");
  EXPECT_NEAR(t.poros[27], 7.66, 0.01);
}

// 100 rows on the grid sizes 4760 down to 0.000164 um as a file holds them
// (F10.3, E10.3 below 0.025 um), the finest still with material below it:
// the grid point below the finest is the extrapolated one the table leaves
// out, so the 100 rows fit and all of them are tabulated.
TEST(KolverGrid, HundredRowsOnTheWholeGridAreTabulated) {
  std::vector<std::string> lines{"Whole grid", "  100"};
  for (int k = 99; k >= 0; --k) {
    const float g = qv::grid_size(k);
    lines.push_back(qv::short_row(g, 100 * std::pow(g / 4760.0, 0.1)));
  }
  const auto read = kolver::read_size_cpft(lines);
  ASSERT_TRUE(read.ok());
  const auto& f = *read;
  EXPECT_TRUE(kolver::check_grid(f.size, f.cpft, f.count));
  const auto grid = kolver::put_on_grid(f.size, f.cpft, f.count, false);
  ASSERT_EQ(grid.count, 100);
  EXPECT_FALSE(grid.finest_extrapolated);
  const qv::DistTable t = kolver::kolver_table(grid, 1.0f);
  ASSERT_EQ(t.n, 100);
  EXPECT_EQ(shown(t.size[1], t.cpft[1]), "  4760.000   100.00");
  EXPECT_THAT(shown(t.size[100], t.cpft[100]), testing::StartsWith(" 0.164E-03"));
  EXPECT_EQ(shown(t.size[100], t.cpft[100]), lines[2]);  // the finest row as the file gives it
}

TEST(KolverGrid, InputsTheGridCannotHoldAreNamed) {
  // A refusal's line is the row at fault, 1 the largest.
  Input above = from_file_order({{3000, 50}, {5000, 100}});
  const qv::Checked<void> above_grid = kolver::check_grid(above.size, above.cpft, above.n);
  ASSERT_FALSE(above_grid);
  EXPECT_EQ(above_grid.refusal().line, 1);
  Input top = from_file_order({{3000, 50}, {4760, 100}, {6000, 100}});
  EXPECT_TRUE(kolver::check_grid(top.size, top.cpft, top.n));
  // Finer than the grid's last size: nothing there to hold the material.
  Input wide = from_file_order({{0.00001f, 5}, {4000, 100}});
  const qv::Checked<void> too_wide = kolver::check_grid(wide.size, wide.cpft, wide.n);
  ASSERT_FALSE(too_wide);
  EXPECT_EQ(too_wide.refusal().line, 2);
  Input fine = from_file_order({{1e-6f, 10}, {1e-5f, 50}, {1e-4f, 100}});
  const qv::Checked<void> too_fine = kolver::check_grid(fine.size, fine.cpft, fine.n);
  ASSERT_FALSE(too_fine);
  EXPECT_EQ(too_fine.refusal().message, "the finest size lies below 0.000164 um, the finest size of the grid");
  EXPECT_EQ(too_fine.refusal().line, 3);
  // The finest grid size as written (0.164E-03) stands for that grid size
  // only in a file laid out on the grid; typed with 0.001 um it lies 0.13 %
  // below the grid's finest size.
  Input last = from_file_order({{0.000164f, 0}, {qv::grid_size(90), 100}});
  EXPECT_TRUE(kolver::check_grid(last.size, last.cpft, last.n));
  Input typed = from_file_order({{0.000164f, 0}, {0.001f, 100}});
  const qv::Checked<void> typed_grid = kolver::check_grid(typed.size, typed.cpft, typed.n);
  ASSERT_FALSE(typed_grid);
  EXPECT_EQ(typed_grid.refusal().message, "the finest size lies below 0.000164 um, the finest size of the grid");
}

}  // namespace
