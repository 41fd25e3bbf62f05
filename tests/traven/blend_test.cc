// The blend table: remainder, blend CPFT, shape factors, porosity column and
// the blend file's lines.
#include "traven/blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/fields.h"
#include "common/qvfile.h"

namespace traven {
namespace {

constexpr qv::QvLayout kBlendLayout{.short_row_porosity = true, .sf_text = "AveSF="};

// Two Z-V distributions on the grid, re-indexed to their span.
BlendGrid two_zentra_volm(float sf1, float sf2, float dl2 = 100.0f, float ds2 = 1.0f, float n2 = 0.37f) {
  BlendGrid grid = new_blend_grid(2);
  widen_span(grid, *place_zentra_volm(grid, 1, 100.0f, 1.0f, 0.37f));
  widen_span(grid, *place_zentra_volm(grid, 2, dl2, ds2, n2));
  grid.shape_factor[1] = sf1;
  grid.shape_factor[2] = sf2;
  fix_blend_span(grid);
  return grid;
}

Fractions fractions(std::vector<float> typed, int n) {
  std::array<float, kMaxDistributions + 1> percent{};
  for (size_t k = 0; k < typed.size(); ++k) percent[k + 1] = typed[k];
  return blend_fractions(percent, n);
}

TEST(Remainder, LastDistributionTakesWhatIsLeft) {
  struct Case {
    std::vector<float> typed;
    int n;
    const char* shown;  // 100*PCT(N) as F5.1
  };
  for (const Case& c : {Case{{40}, 2, " 60.0"}, Case{{60, 60}, 3, "-20.0"}, Case{{100}, 2, "  0.0"},
                        Case{{33.3f, 33.3f}, 3, " 33.4"}}) {
    const Fractions f = fractions(c.typed, c.n);
    EXPECT_EQ(qv::format_f(100 * static_cast<double>(f[c.n]), 5, 1), c.shown);
  }
}

TEST(BlendTable, EachComponentKeepsItsShapeFactor) {
  // The same distribution twice, with SF 1.0 and SF 2.0: at 50/50 every
  // class's surface area is 1.5 times that of the SF 1.0 distribution alone.
  const BlendGrid grid = two_zentra_volm(1.0f, 2.0f);
  const BlendTable alone = compute_blend(grid, fractions({100}, 2));
  const BlendTable half = compute_blend(grid, fractions({50}, 2));
  EXPECT_FLOAT_EQ(half.average_shape_factor, 1.5f);
  EXPECT_FLOAT_EQ(alone.average_shape_factor, 1.0f);
  for (int i = 1; i < grid.npts; ++i) {
    EXPECT_NEAR(half.table.sa[i], 1.5 * alone.table.sa[i], 1e-5 * alone.table.sa[i] + 1e-7) << i;
    EXPECT_NEAR(half.table.num[i], alone.table.num[i], 1e-5 * alone.table.num[i]) << i;
  }
  // Z-V 100/1/0.37 with SF 1: SSA about 0.7417, ZRX about 6.033E+10.
  EXPECT_NEAR(alone.table.ssa, 0.7417, 0.0005);
  EXPECT_NEAR(alone.table.zrx / 6.033e10, 1.0, 0.001);
  EXPECT_NEAR(half.table.ssa, 1.5 * 0.7417, 0.001);

  const std::vector<std::string> lines = qv::qv_file_lines("HALF HALF", half.average_shape_factor,
                                                           half.table, kBlendLayout);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].substr(54, 11), "AveSF= 1.50");
  EXPECT_EQ(lines[0].substr(0, 27), "HALF HALF             SSA= ");
}

TEST(BlendTable, PorosityFromTheFinest100PercentRow) {
  // A 50/50 blend of Z-V 100/1/0.37 and Z-V 20/0.5/0.6: 100 % down to
  // 104.555 um (index 1 after re-indexing).
  const BlendGrid grid = two_zentra_volm(1.0f, 1.0f, 20.0f, 0.5f, 0.6f);
  const BlendTable blend = compute_blend(grid, fractions({50}, 2));
  ASSERT_EQ(blend.t0, 1);
  EXPECT_EQ(blend.table.cpft[1], 100.0f);
  EXPECT_LT(blend.table.cpft[2], 100.0f);

  const std::vector<std::string> lines =
      qv::qv_file_lines("BLEND", blend.average_shape_factor, blend.table, kBlendLayout);
  ASSERT_GE(lines.size(), 4u);
  const int count = std::stoi(lines[1]);
  ASSERT_EQ(static_cast<int>(lines.size()), count + 2);
  // The last row, the finest 100 % size, carries 40.00; the one below it
  // the porosity of all material in one grid class, 37.51.
  EXPECT_EQ(lines.back().substr(0, 19), "   104.555   100.00");
  EXPECT_EQ(lines.back().substr(47, 9), "    40.00");
  EXPECT_EQ(lines[lines.size() - 2].substr(47, 9), "    37.51");
  // The blend ends at 0.964 um, where both are 0 (held at 0.00001): the
  // first row is the short row with its porosity.
  EXPECT_EQ(lines[2].size(), 56u);
  EXPECT_EQ(lines[2].substr(10, 9), "     0.00");
}

TEST(BlendTable, RowsAboveTheFinest100PercentRowAre40) {
  // Z-V with DL = 20 alone: the blend span starts at 104.555 um, and the
  // rows down to the grid size just above 20 um are all 100 %.
  const BlendGrid grid = two_zentra_volm(1.0f, 1.0f, 20.0f, 0.5f, 0.6f);
  const BlendTable blend = compute_blend(grid, fractions({0}, 2));
  ASSERT_GT(blend.t0, 1);
  EXPECT_GT(grid.size[blend.t0], 20.0f);
  EXPECT_LT(grid.size[blend.t0 + 1], 20.0f);
  for (int i = 1; i <= blend.t0; ++i) EXPECT_FLOAT_EQ(blend.table.poros[i], 40.0f) << i;
  EXPECT_NEAR(blend.table.poros[blend.t0 + 1], 37.51, 0.005);
  // Only the finest 100 % row is written.
  const std::vector<std::string> lines = qv::qv_file_lines("DL20", 1.0, blend.table, kBlendLayout);
  EXPECT_EQ(lines.back().substr(10, 9), "   100.00");
  EXPECT_NE(lines[lines.size() - 2].substr(10, 9), "   100.00");
}

TEST(BlendTable, NegativeRemainderStillGivesNumbers) {
  BlendGrid grid = new_blend_grid(3);
  for (int k = 1; k <= 3; ++k) {
    widen_span(grid, *place_zentra_volm(grid, k, 100.0f / static_cast<float>(k), 1.0f, 0.37f));
    grid.shape_factor[k] = 1.0f;
  }
  fix_blend_span(grid);
  const BlendTable blend = compute_blend(grid, fractions({60, 60}, 3));
  for (int i = 1; i <= grid.npts; ++i) {
    ASSERT_TRUE(std::isfinite(blend.table.cpft[i]) && std::isfinite(blend.table.poros[i])) << i;
    ASSERT_GE(blend.table.cpft[i], 0.00001f) << i;
  }
  EXPECT_TRUE(std::isfinite(blend.table.ssa));
}

}  // namespace
}  // namespace traven
