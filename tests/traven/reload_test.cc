// A QV data file written by the suite goes back onto the blend grid exactly:
// the fine sizes, written with three decimals, are the grid sizes they stand
// for.
#include <gtest/gtest.h>


#include "common/fields.h"
#include "common/qvfile.h"
#include "traven/load.h"
#include "tests/support/zentra_volm.h"

namespace traven {
namespace {

TEST(Reload, ZentraVolmFileFromTheDataEntryTableKeepsEveryRow) {
  // Z-V DL=100, Ds=1, n=0.37 as the data-entry program tabulates it: 28 rows
  // from 104.555 um down to 0.964 um (CPFT 0).
  const qv::QvPoints points =
      qv::read_qv_points("QV0001.DAT", qv_test::zentra_volm_file("ZV", 100, 1, 0.37f));

  BlendGrid grid = new_blend_grid(2);
  const qv::Checked<Placement> placed = place_points(grid, 1, points);
  ASSERT_TRUE(placed.ok()) << placed.refusal().message;
  EXPECT_EQ(placed->start, 23);  // 104.555 um
  EXPECT_EQ(placed->end, 50);    // 0.964 um, still the last row with its 0 %
  for (int i = 23; i <= 50; ++i)
    EXPECT_EQ(qv::format_f(grid.cpft[1][i], 9, 2), qv::format_f(points.cpft[i - 22], 9, 2)) << i;
  EXPECT_EQ(grid.cpft[1][50], 0.0f);
}

}  // namespace
}  // namespace traven
