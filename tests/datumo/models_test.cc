// The model distributions against the worked figures: Z-V 100/1/0.37 with
// its table, log-normal 10/2, Andreasen from 4500 um, and the models' edges.
#include "datumo/models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/disttable.h"
#include "common/fields.h"
#include "common/qvfile.h"

namespace datumo {
namespace {

std::string size_text(float v) { return qv::format_f(v, 10, 3); }
std::string cpft_text(float v) { return qv::format_f(v, 9, 2); }

qv::Distribution zv(float dl, float ds, float n) {
  auto cm = zv_values(dl, ds, n);
  EXPECT_TRUE(cm.has_value());
  const int first = first_index(dl);
  return take_points(*cm, first, zv_last_index(first, ds));
}

TEST(ModelGrid, RunsFrom4760DownTo0000164) {
  const qv::Column& g = model_grid();
  EXPECT_FLOAT_EQ(g[1], 4760.0f);
  EXPECT_EQ(size_text(g[3]), "  3364.000");
  EXPECT_NEAR(g[100], 0.000164, 0.0000005);
}

// Z-V DL=100, Ds=1, n=0.37, SF=1: 28 points from 104.555 um to 0.964 um.
TEST(ZentraVolm, Example100_1_037PointsAndTable) {
  const qv::Distribution d = zv(100, 1, 0.37f);
  ASSERT_EQ(d.count, 28);
  EXPECT_EQ(size_text(d.size[1]), "   104.555");
  EXPECT_EQ(d.cpft[1], 100.0f);
  EXPECT_EQ(size_text(d.size[2]), "    87.896");
  EXPECT_EQ(cpft_text(d.cpft[2]), "    94.30");
  EXPECT_EQ(size_text(d.size[28]), "     0.964");
  EXPECT_EQ(d.cpft[28], 0.0f);

  const qv::DistTable t = qv::compute_table(d.size, d.cpft, d.count, 1.0f);
  EXPECT_NEAR(t.ssa, 0.7417, 0.00005);
  EXPECT_NEAR(t.zrx / 6.033E10, 1.0, 0.0001);
  EXPECT_EQ(qv::format_f(t.poros[1], 9, 2), "    40.00");
  EXPECT_EQ(qv::format_f(t.poros[2], 9, 2), "    37.51");
  ASSERT_EQ(size_text(t.size[27]), "     1.147");
  EXPECT_EQ(qv::format_f(t.poros[27], 9, 2), "     7.66");

  // The file: 28 rows, the 0.964 um row first as the short row.
  const auto lines = qv::qv_file_lines("ZV 100/1/.37", 1.0, t);
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[1], "   28");
  EXPECT_EQ(lines[2], "     0.964     0.00");
  EXPECT_EQ(lines[29].substr(0, 19), "   104.555   100.00");
}

TEST(ZentraVolm, NegativeModulusGivesAFallingCurve) {
  const qv::Distribution d = zv(100, 1, -0.2f);
  ASSERT_EQ(d.count, 28);
  EXPECT_EQ(d.cpft[1], 100.0f);
  EXPECT_EQ(d.cpft[d.count], 0.0f);
  for (int i = 2; i <= d.count; ++i) EXPECT_LE(d.cpft[i], d.cpft[i - 1]) << "row " << i;
}

TEST(ZentraVolm, ModuliBeyondDoublePowersStillGiveACurve) {
  // 4760^300 overflows: the scaled form of the same fraction takes over.
  for (float n : {300.0f, -300.0f}) {
    auto cm = zv_values(100, 1, n);
    ASSERT_TRUE(cm.has_value()) << n;
    for (int k = 1; k <= 100; ++k) {
      EXPECT_TRUE((*cm)[k] >= 0 && (*cm)[k] <= 100) << "n " << n << " k " << k;
    }
    EXPECT_EQ((*cm)[first_index(100)], 100.0f);
  }
  // A modulus this close to 0 leaves DL^n - Ds^n at 0: no curve.
  EXPECT_FALSE(zv_values(100, 1, 1e-20f).has_value());
}

TEST(ZentraVolm, DsBelowTheFinestGridSizeRunsToTheGridEnd) {
  const int first = first_index(1);
  EXPECT_EQ(zv_last_index(first, 0.0001f), 100);
}

// Andreasen from 4500 um (above the second grid size 4001.58) starts at 4760.
TEST(Andreasen, DL4500StartsAt4760) {
  const ModelValues cm = andreasen_values(4500, 0.37f);
  const int first = first_index(4500);
  ASSERT_EQ(first, 1);
  const qv::Distribution d = take_points(cm, first, andreasen_last_index(first));
  EXPECT_EQ(size_text(d.size[1]), "  4760.000");
  EXPECT_EQ(d.cpft[1], 100.0f);
  // Filled from the model below the top: 100 (4001.58/4500)^0.37.
  EXPECT_NEAR(d.cpft[2], 100 * std::pow(4001.58 / 4500, 0.37), 0.001);
  // Ends at the first grid size below 0.01 um.
  EXPECT_LT(d.size[d.count], 0.01f);
  EXPECT_GE(d.size[d.count - 1], 0.01f);
}

TEST(Andreasen, DLBelowTheFinestGridSizeLeavesOnePoint) {
  const int first = first_index(0.0001f);
  EXPECT_EQ(first, 100);
  EXPECT_LT(take_points(andreasen_values(0.0001f, 0.37f), first, andreasen_last_index(first)).count, 2);
}

TEST(NormalTable, EndsOfTheTable) {
  const auto& t = normal_table();
  EXPECT_EQ(t[1], 0.0f);
  EXPECT_EQ(t[51], 34.13f);     // z = 1.00
  EXPECT_EQ(t[66], 40.32f);     // z = 1.30, the last with two decimals
  EXPECT_EQ(t[67], 40.658f);    // z = 1.32
  EXPECT_EQ(t[118], 49.0358f);  // z = 2.34
}

// Log-normal D99=10, D50=2: S = 0.300374, GSD = 1.99698.
TEST(LogNormal, Example10And2) {
  const LogNormal p = complete_log_normal(10, -1, 2);
  EXPECT_NEAR(p.s, 0.300374, 0.0000005);
  EXPECT_NEAR(p.gsd, 1.99698, 0.000005);
  EXPECT_EQ(p.d99_um, 10.0f);

  const ModelValues cm = log_normal_values(p);
  const int first = first_index(p.d99_um);
  const int last = log_normal_last_index(first, cm);
  const qv::Distribution d = take_points(cm, first, last);
  ASSERT_GE(d.count, 2);
  // Starts at the grid size just above 10 um, with 100 %.
  EXPECT_EQ(size_text(d.size[1]), "    10.951");
  EXPECT_EQ(d.cpft[1], 100.0f);
  // Ends at the last grid size whose CPFT exceeds 1: the next one is at 1.
  EXPECT_GT(d.cpft[d.count], 1.0f);
  EXPECT_EQ(cm[last + 1], 1.0f);
  // 50 % at 2 um: the grid sizes around it bracket 50.
  for (int i = 2; i <= d.count; ++i) {
    if (d.size[i] < 2 && d.size[i - 1] >= 2) {
      EXPECT_LT(d.cpft[i], 50.0f);
      EXPECT_GE(d.cpft[i - 1], 50.0f);
    }
  }
}

TEST(LogNormal, MissingParameterFollowsFromTheOtherTwo) {
  // D99 from GSD and D50, and D50 from D99 and GSD, give back the example.
  const LogNormal from_gsd_d50 = complete_log_normal(-1, 1.99698f, 2);
  EXPECT_NEAR(from_gsd_d50.d99_um, 10, 0.001);
  const LogNormal from_d99_gsd = complete_log_normal(10, 1.99698f, -1);
  EXPECT_NEAR(from_d99_gsd.d50_um, 2, 0.0005);
}

TEST(LogNormal, BroadDistributionRunsToTheGridEnd) {
  // GSD 30 from 1000 um: no grid size up to index 99 reaches the 1 % floor.
  const LogNormal p = complete_log_normal(1000, 30, -1);
  const ModelValues cm = log_normal_values(p);
  const int first = first_index(p.d99_um);
  EXPECT_EQ(log_normal_last_index(first, cm), 100);
}

TEST(LogNormal, NarrowDistributionLeavesOnePoint) {
  const LogNormal p = complete_log_normal(-1, 1.01f, 5);
  const ModelValues cm = log_normal_values(p);
  const int first = first_index(p.d99_um);
  EXPECT_LT(take_points(cm, first, log_normal_last_index(first, cm)).count, 2);
}

}  // namespace
}  // namespace datumo
