// A QV data file written by the suite goes back onto the blend grid exactly:
// the fine sizes, written with three decimals, are the grid sizes they stand
// for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/qvfile.h"
#include "traven/load.h"

namespace traven {
namespace {

TEST(Reload, ZentraVolmFileFromTheDataEntryTableKeepsEveryRow) {
  // Z-V DL=100, Ds=1, n=0.37 as the data-entry program tabulates it: 28 rows
  // from 104.555 um down to 0.964 um (CPFT 0).
  qv::Column size{}, cpft{};
  int n = 0;
  for (int k = 0; k < 100; ++k) {
    const float g = qv::grid_size(k);
    if (g > 104.6f) continue;
    const double v = (std::pow(static_cast<double>(g), 0.37f) - 1.0) * 100.0 / (std::pow(100.0, 0.37f) - 1.0);
    size[++n] = g;
    cpft[n] = static_cast<float>(std::clamp(v, 0.0, 100.0));
    if (g < 1) break;
  }
  const qv::DistTable table = qv::compute_table(size, cpft, n, 1.0f);
  const qv::QvPoints points = qv::read_qv_points("QV0001.DAT", qv::qv_file_lines("ZV", 1.0, table));

  BlendGrid grid = new_blend_grid(2);
  const Placement placed = place_points(grid, 1, points);
  ASSERT_TRUE(placed.ok()) << placed.refusal;
  EXPECT_EQ(placed.start, 23);  // 104.555 um
  EXPECT_EQ(placed.end, 50);    // 0.964 um, still the last row with its 0 %
  for (int i = 23; i <= 50; ++i)
    EXPECT_EQ(qv::format_f(grid.cpft[1][i], 9, 2), qv::format_f(table.cpft[i - 22], 9, 2)) << i;
  EXPECT_EQ(grid.cpft[1][50], 0.0f);
}

}  // namespace
}  // namespace traven
