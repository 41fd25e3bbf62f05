// Loading distributions onto the blend grid: grid sizes, Z-V placement, QV
// data file placement, refusals, limits and the blend span.
#include "traven/load.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/fields.h"
#include "common/qvfile.h"

namespace traven {
namespace {

// The refusal's words, "" when the parameters are taken.
std::string refusal_of(float dl, float ds, float n, int& refusals) {
  // The caller owns the refusal count, and it carries over between calls. A fresh 0 asks as if for
  // the first time, while reusing the count lets the same parameters get a different answer.
  const qv::Checked<void> taken = check_zentra_volm(dl, ds, n, refusals);
  return taken ? "" : taken.refusal().message;
}

// A QV data file's points from rows typed smallest size first.
qv::QvPoints points_from_rows(const std::vector<std::pair<double, double>>& rows, float sf = 1.0f) {
  // Builds the text of a file and reads it back instead of filling the points directly, so sizes
  // reach a test with the decimals a written row keeps.
  std::vector<std::string> lines;
  lines.push_back(qv::header_line("TEST FILE", 0.5, 1.0e10, sf));
  // The count comes from the rows themselves, so the header always agrees with the rows that
  // follow.
  lines.push_back(qv::count_line(static_cast<int>(rows.size())));
  for (const auto& [size, cpft] : rows) lines.push_back(qv::short_row(size, cpft));
  return qv::read_qv_points("TEST.DAT", lines);
}

TEST(BlendGrid, SizesOfTheSinglePrecisionGrid) {
  const qv::Column size = blend_grid_sizes();
  struct Case {
    int index;
    double size_um;
    // Half a unit in the last decimal quoted, so 0.0005 for three decimals. The 0 on index 1
    // demands exactly 4760.
    double tolerance;
  };
  for (const Case& c : {Case{1, 4760.0, 0}, Case{2, 4001.581, 0.0005}, Case{3, 3364.001, 0.0005},
                        Case{11, 839.174, 0.0005}, Case{23, 104.555, 0.0005},
                        Case{50, 0.964, 0.0005}, Case{100, 0.000164, 0.0000005}}) {
    EXPECT_NEAR(size[c.index], c.size_um, c.tolerance) << "SIZE(" << c.index << ")";
  }
  // Strictly falling, so no two indices share a size. The loop stops one short because it reads i
  // + 1.
  for (int i = 1; i < qv::kMaxPoints; ++i) ASSERT_GT(size[i], size[i + 1]);
}

TEST(BlendGrid, ZentraVolm100_1_037PlacedAtIndices23To50) {
  BlendGrid grid = new_blend_grid(2);
  const qv::Checked<Placement> placed = place_zentra_volm(grid, 1, 100.0f, 1.0f, 0.37f);
  ASSERT_TRUE(placed.ok()) << placed.refusal().message;
  EXPECT_EQ(placed->start, 23);  // 104.555 um, the grid size just above DL
  EXPECT_EQ(placed->end, 50);    // 0.964 um, the first grid size below Ds
  for (int i = 1; i <= 23; ++i) EXPECT_EQ(grid.cpft[1][i], 100.0f) << i;
  // From 100 (D^n - Ds^n) / (DL^n - Ds^n): 87.896^0.37 = 5.239 and 100^0.37 = 5.495, so 100 *
  // 4.239 / 4.495 = 94.30.
  EXPECT_NEAR(grid.cpft[1][24], 94.30, 0.005);  // 87.896 um
  EXPECT_EQ(grid.cpft[1][50], 0.0f);
  for (int i = 1; i <= qv::kMaxPoints; ++i) EXPECT_EQ(grid.cpft[2][i], 100.0f);  // untouched
}

TEST(BlendGrid, QvFileOnGridSizesKeepsItsValues) {
  // Rows on the grid sizes from 147.944 um (grid index 21) down to
  // 31.025 um (index 30), as a writer puts them with F10.3.
  const std::vector<double> cpft_coarse_first = {100.00, 86.30, 71.90, 58.20, 45.00,
                                                 31.70,  20.00, 12.40, 5.10};
  const qv::Column grid_sizes = blend_grid_sizes();
  // A finest row at 0 % closes the distribution there; one at 2.50 % leaves material below the
  // last row, so the placement has to go one grid point further.
  for (const double finest : {0.00, 2.50}) {
    std::vector<std::pair<double, double>> rows;
    rows.emplace_back(grid_sizes[30], finest);
    // Counts the index down because rows go in smallest size first, while the CPFT list runs
    // coarse to fine: index 21 takes 100.00 and index 29 takes 5.10.
    for (int i = 29; i >= 21; --i) rows.emplace_back(grid_sizes[i], cpft_coarse_first[i - 21]);
    ASSERT_EQ(qv::short_row(grid_sizes[21], 100).substr(0, 10), "   147.944");

    BlendGrid grid = new_blend_grid(2);
    const qv::QvPoints points = points_from_rows(rows);
    const qv::Checked<Placement> placed = place_points(grid, 1, points);
    ASSERT_TRUE(placed.ok()) << placed.refusal().message;
    SCOPED_TRACE(finest);
    // 147.944 is the grid size 147.943985 as written: read back as that
    // grid size, the file starts on its own row.
    EXPECT_EQ(placed->start, 21);
    for (int i = 1; i <= 21; ++i) EXPECT_EQ(grid.cpft[1][i], 100.0f) << i;
    for (int i = 21; i <= 29; ++i) EXPECT_NEAR(grid.cpft[1][i], cpft_coarse_first[i - 21], 1e-4) << i;
    EXPECT_NEAR(grid.cpft[1][30], finest, 1e-4);
    if (finest == 0.0) {
      EXPECT_EQ(placed->end, 30);
      EXPECT_EQ(grid.cpft[1][31], 0.0f);
    } else {
      // One more grid point, extrapolated log-log from the two finest rows.
      EXPECT_EQ(placed->end, 31);
      // Position on the log size scale, 0 at index 30 and 1 at index 29. Grid steps are equal in
      // log size, so index 31 lies at about -1 and the expected CPFT is near 2.50 * 2.50 / 5.10 =
      // 1.23.
      const double t = (std::log10(grid_sizes[31]) - std::log10(grid_sizes[30])) /
                       (std::log10(grid_sizes[29]) - std::log10(grid_sizes[30]));
      const double expected = std::pow(10.0, std::log10(2.50) + t * (std::log10(5.10) - std::log10(2.50)));
      EXPECT_NEAR(grid.cpft[1][31], expected, 0.01);
      EXPECT_LT(grid.cpft[1][31], 2.50f);
      EXPECT_EQ(grid.cpft[1][32], 0.0f);
    }
  }
}

TEST(BlendGrid, HandMadeFileIsInterpolatedOntoTheGrid) {
  BlendGrid grid = new_blend_grid(2);
  const qv::Checked<Placement> placed =
      place_points(grid, 1, points_from_rows({{10.0, 0.0}, {50.0, 40.0}, {100.0, 100.0}}));
  ASSERT_TRUE(placed.ok()) << placed.refusal().message;
  EXPECT_EQ(placed->start, 23);  // 104.555 um, just above 100 um
  EXPECT_EQ(grid.cpft[1][23], 100.0f);
  // The last pair compared is end - 1 and end; CPFT may stay level toward finer sizes but not
  // rise.
  for (int i = placed->start; i < placed->end; ++i) EXPECT_GE(grid.cpft[1][i], grid.cpft[1][i + 1]);
  EXPECT_GT(grid.cpft[1][26], 40.0f);  // 62.15 um, between the 50 and 100 um points
  EXPECT_LT(grid.cpft[1][26], 100.0f);
}

TEST(BlendGrid, FilesThatCantBePlacedAreRefusedAndLeaveTheGridAlone) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> rows;
  };
  // The two range cases lie outside the grid's ends: 0.0001 and 0.00015 um are finer than its last
  // size, 0.000164 um, and 6000 um is coarser than its first, 4760 um.
  const std::vector<Case> cases = {
      {"largest size below 100 %", {{10.0, 5.0}, {100.0, 95.0}}},
      {"one row", {{100.0, 100.0}}},
      {"sizes not rising", {{100.0, 20.0}, {50.0, 100.0}}},
      {"CPFT above 100", {{10.0, 120.0}, {100.0, 100.0}}},
      {"finest sizes below the grid", {{0.0001, 50.0}, {0.00015, 100.0}}},
      {"top above the grid", {{100.0, 20.0}, {6000.0, 100.0}}},
      {"CPFT rising toward finer sizes", {{10.0, 60.0}, {50.0, 40.0}, {100.0, 100.0}}},
  };
  for (const Case& c : cases) {
    BlendGrid grid = new_blend_grid(2);
    const qv::Checked<Placement> placed = place_points(grid, 1, points_from_rows(c.rows));
    EXPECT_FALSE(placed.ok()) << c.what;
    // A new grid holds 100 in every row, so any other value here means a refused file was partly
    // written before the refusal.
    for (int i = 1; i <= qv::kMaxPoints; ++i) ASSERT_EQ(grid.cpft[1][i], 100.0f) << c.what;
  }
  BlendGrid grid = new_blend_grid(2);
  // Relies on the rising-CPFT case staying last in the list. Rows are numbered from 1 at the
  // smallest size: 10 um holds 60.00 and 50 um holds 40.00.
  EXPECT_EQ(place_points(grid, 1, points_from_rows(cases.back().rows)).refusal().message,
            "its CPFT must not rise toward finer sizes (row 1 holds 60.00, row 2 40.00).");
}

TEST(ZentraVolmChecks, MessagesAndTheSecondNegativeModulus) {
  struct Case {
    float dl, ds, n;
    const char* message;  // "" when accepted
  };
  // The pair 4759 and 4760 pins the upper edge: a distribution starts at the grid size just above
  // DL, and nothing on the grid is above 4760 um.
  const Case single[] = {
      {100, 1, 0.37f, ""},
      {4759, 1, 0.37f, ""},
      {4760, 1, 0.37f, " DL must be between Ds and 3360 um."},
      {0, 1, 0.37f, " DL must be between Ds and 3360 um."},
      {100, 100, 0.37f, " Ds must be < DL and positive."},
      {100, 0, 0.37f, " Ds must be < DL and positive."},
      {100, 0.0001f, 0.37f, "Ds must be above 0.000164 um, the finest grid size."},
  };
  for (const Case& c : single) {
    // A new count for each case, so no case is judged by the refusals before it.
    int refusals = 0;
    EXPECT_EQ(refusal_of(c.dl, c.ds, c.n, refusals), c.message) << c.dl << "," << c.ds;
  }
  // n = -0.2 refused once, accepted when typed again; n = 0 refused always.
  int refusals = 0;
  // These four calls share one count and their order matters: the first refusal is what lets the
  // second -0.2 through, and the zeros then show that earlier refusals never admit n = 0.
  EXPECT_EQ(refusal_of(100, 1, -0.2f, refusals), " n must be positive.");
  EXPECT_EQ(refusal_of(100, 1, -0.2f, refusals), "");
  EXPECT_EQ(refusal_of(100, 1, 0.0f, refusals), " n must be positive.");
  EXPECT_EQ(refusal_of(100, 1, 0.0f, refusals), " n must be positive.");

  // The accepted negative modulus gives a valid curve: 100 above DL, 0 below Ds.
  BlendGrid grid = new_blend_grid(2);
  // With n below 0 both differences in the Z-V formula turn negative and their ratio stays
  // positive: at 10 um, (0.631 - 1) / (0.398 - 1) gives about 61 %.
  const qv::Checked<Placement> placed = place_zentra_volm(grid, 1, 100, 1, -0.2f);
  ASSERT_TRUE(placed.ok());
  for (int i = 1; i <= qv::kMaxPoints; ++i) {
    ASSERT_TRUE(grid.cpft[1][i] >= 0 && grid.cpft[1][i] <= 100) << i;
    if (i > placed->start) {
      ASSERT_LE(grid.cpft[1][i], grid.cpft[1][i - 1]) << i;
    }
  }
  EXPECT_EQ(grid.cpft[1][50], 0.0f);
}

TEST(Limits, NormalisedToTheIncrement) {
  struct Case {
    int lower, upper, increment, want_lower, want_upper;
  };
  // Limits typed the wrong way round are swapped, then cut to multiples of the increment: 35,10 by
  // 10 becomes 10,35 and then 10,30. In the last case -15 is cut toward zero to -10 and stays
  // below the lower limit of 0, which leaves an empty range.
  for (const Case& c : {Case{35, 10, 10, 10, 30}, Case{-5, 120, 10, 0, 100}, Case{35, 35, 1, 35, 35},
                        Case{10, 35, 25, 0, 25}, Case{-25, -15, 10, 0, -10}}) {
    const Limits got = normalise_limits(c.lower, c.upper, c.increment);
    EXPECT_EQ(got.lower, c.want_lower) << c.lower << "," << c.upper << " by " << c.increment;
    EXPECT_EQ(got.upper, c.want_upper) << c.lower << "," << c.upper << " by " << c.increment;
  }
}

TEST(BlendSpan, ReindexedToTheFirstUsedSize) {
  BlendGrid grid = new_blend_grid(2);
  const qv::Checked<Placement> zv = place_zentra_volm(grid, 1, 100.0f, 1.0f, 0.37f);  // 23..50
  // Each placement has to widen the span before it is fixed: the first index comes from the
  // coarser distribution, the last from the finer one.
  widen_span(grid, *zv);
  const qv::Checked<Placement> fine = place_zentra_volm(grid, 2, 10.0f, 0.1f, 0.5f);
  widen_span(grid, *fine);
  ASSERT_EQ(grid.first, 23);
  ASSERT_GT(grid.last, 50);
  // Read before the span is fixed, because that step moves the rows within the same grid.
  const float cpft_2_at_30 = grid.cpft[2][30];
  fix_blend_span(grid);
  // Both ends count, hence the + 1. Old index i becomes i - 22, so 23 moves to 1 and 50 to 28.
  EXPECT_EQ(grid.npts, fine->end - 23 + 1);
  EXPECT_NEAR(grid.size[1], 104.555, 0.0005);
  EXPECT_EQ(grid.cpft[1][1], 100.0f);
  EXPECT_EQ(grid.cpft[1][50 - 22], 0.0f);
  EXPECT_EQ(grid.cpft[2][30 - 22], cpft_2_at_30);
}

}  // namespace
}  // namespace traven
