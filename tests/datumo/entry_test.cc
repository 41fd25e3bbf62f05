// Typed distributions: conversion onto the grid (the worked examples), the
// order repair and the refusal of points that can't be tabulated.
#include "datumo/entry.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "common/fields.h"

namespace datumo {
namespace {

struct Typed {
  int n = 0;
  qv::Column size{}, cpft{};
};

Typed typed(std::initializer_list<std::pair<float, float>> points) {
  Typed t;
  for (auto [s, c] : points) {
    ++t.n;
    t.size[t.n] = s;
    t.cpft[t.n] = c;
  }
  return t;
}

// The grid row holding a size (as printed, F10.3), or 0.
int row_of(const qv::Distribution& d, const std::string& size) {
  for (int i = 1; i <= d.count; ++i)
    if (qv::format_f(d.size[i], 10, 3) == size) return i;
  return 0;
}

struct GridFigure {
  std::string size;  // F10.3
  std::string cpft;  // F9.2
};

void expect_figures(const qv::Distribution& d, std::initializer_list<GridFigure> figures) {
  for (const GridFigure& f : figures) {
    const int i = row_of(d, f.size);
    ASSERT_NE(i, 0) << "no grid row at" << f.size;
    EXPECT_EQ(qv::format_f(d.cpft[i], 9, 2), f.cpft) << "at" << f.size;
  }
}

// 1000 um 100 %, 100 um 50 %, 10 um 10 %: 29 grid points, the last
// extrapolated below 10 um.
TEST(Conversion, ThreePointsFrom1000um) {
  Typed t = typed({{1000, 100}, {100, 50}, {10, 10}});
  const qv::Distribution d = convert_to_grid(t.n, t.size, t.cpft);
  ASSERT_EQ(d.count, 29);
  EXPECT_EQ(row_of(d, "  1187.417"), 1);
  EXPECT_EQ(row_of(d, "     9.206"), 29);
  expect_figures(d, {{"  1187.417", "   100.00"},
                     {"   998.223", "    99.95"},
                     {"   104.555", "    50.68"},
                     {"    87.896", "    45.69"},
                     {"    10.951", "    10.66"},
                     {"     9.206", "     9.44"}});
}

// A CPFT of 0 before the finest point: every grid size below that point is 0,
// though a finer point follows.
TEST(Conversion, ZeroBeforeTheFinestPointGivesZeroBelowIt) {
  Typed t = typed({{1000, 100}, {500, 60}, {100, 0}, {10, 0}});
  const qv::Distribution d = convert_to_grid(t.n, t.size, t.cpft);
  int below = 0;
  for (int i = 1; i <= d.count; ++i) {
    if (d.size[i] < 100) {
      ++below;
      EXPECT_EQ(d.cpft[i], 0.0f) << "at " << d.size[i];
    }
  }
  EXPECT_GE(below, 13);  // 87.896 down to 9.206 um
  EXPECT_EQ(row_of(d, "     9.206"), d.count);
  EXPECT_GT(d.cpft[row_of(d, "   104.555")], 0.0f);  // above the 0 % point: on the line from 1000 and 500 um
}

// 3364 um 100 %, 1000 um 40 %, 200 um 0 %: the grid starts on 3364.000, and
// below 1000 um follows the line through the two coarser points.
TEST(Conversion, ThreePointsFrom3364umEndingAtZero) {
  Typed t = typed({{3364, 100}, {1000, 40}, {200, 0}});
  const qv::Distribution d = convert_to_grid(t.n, t.size, t.cpft);
  ASSERT_EQ(d.count, 18);
  EXPECT_EQ(row_of(d, "  3364.000"), 1);
  EXPECT_EQ(row_of(d, "   175.984"), 18);
  expect_figures(d, {{"  3364.000", "   100.00"},
                     {"   998.223", "    39.95"},
                     {"   209.338", "    12.28"},
                     {"   175.984", "     0.00"}});
}

TEST(OrderRepair, SizesTypedFromTheSmallestAreTurnedRound) {
  Typed t = typed({{10, 100}, {100, 50}, {1000, 10}});
  repair_order(t.n, t.size);
  EXPECT_EQ(t.size[1], 1000.0f);
  EXPECT_EQ(t.size[3], 10.0f);
  EXPECT_EQ(t.cpft[1], 100.0f);  // CPFTs keep their order
  EXPECT_EQ(t.cpft[3], 10.0f);

  Typed falling = typed({{1000, 100}, {100, 50}});
  repair_order(falling.n, falling.size);
  EXPECT_EQ(falling.size[1], 1000.0f);
}

TEST(TabulationProblem, RefusesWhatTheGridCannotHold) {
  struct Case {
    const char* what;
    Typed points;
    const char* message_part;  // empty: accepted
  };
  const Case cases[] = {
      {"no points", typed({}), "no points"},
      {"one point", typed({{100, 100}}), "at least two points"},
      {"size 0 from a correction", typed({{100, 100}, {0, 50}}), "Point #2"},
      {"negative size from a correction", typed({{100, 100}, {-3, 50}}), "sizes must be positive"},
      {"size above the grid", typed({{4800, 100}, {10, 50}}), "4759 um"},
      {"CPFT below 0", typed({{100, 100}, {10, -1}}), "CPFT must be 0.0 to 100.0"},
      {"top not at 100", typed({{100, 90}, {10, 50}}), "CPFT 100"},
      {"sizes out of order", typed({{100, 100}, {10, 50}, {50, 20}}), "Point #3"},
      {"equal sizes", typed({{100, 100}, {100, 50}}), "not smaller"},
      {"CPFT rising", typed({{100, 100}, {50, 20}, {10, 60}}), "must not rise"},
      {"CPFT rising at the widest", typed({{4758.999f, 100}, {4758.99f, 99.99f}, {4758.98f, 100}}), "must not rise"},
      {"below the grid's finest size", typed({{4000, 100}, {0.00001f, 1}}),
       "Point #2 (0.00001000 um, 1.00 %): sizes must be at least 0.00016422 um."},
      {"every point at 100 %", typed({{100, 100}, {10, 100}}), "Every point has CPFT 100"},
      {"within one grid size", typed({{4.5983f, 100}, {4.5981f, 0}}), "all lie at one grid size"},
      // The finest point is continued one grid size further, off the grid.
      {"just below the grid's finest size", typed({{10, 100}, {1, 50}, {0.000164f, 0}}),
       "Point #3 (0.00016400 um, 0.00 %): sizes must be at least 0.00016422 um."},
      {"at the grid's finest size", typed({{10, 100}, {1, 50}, {0.00016422f, 5}}),
       "Point #3 (0.00016422 um) lies on the grid's finest size: its CPFT must be 0."},
      {"typed from the smallest, at the grid's finest size", typed({{0.00016422f, 100}, {1, 50}, {10, 5}}),
       "Point #1 (0.00016422 um) lies on"},
      {"at the grid's finest size with CPFT 0", typed({{10, 100}, {1, 50}, {0.00016422f, 0}}), ""},
      {"one grid size above its finest", typed({{10, 100}, {1, 50}, {0.000195f, 5}}), ""},
      // Sizes typed from the smallest up are named by the numbers they were
      // typed under (the ones the corrections menu lists), not by their
      // places after the turn.
      {"typed from the smallest, out of order", typed({{10, 100}, {100, 50}, {80, 10}}),
       "Point #3 (80.000 um) is not larger than point #2 (100.000 um)."},
      {"typed from the smallest, a negative size", typed({{10, 100}, {100, 50}, {-5, 10}, {1000, 5}}),
       "Point #3 (-5.000 um, 10.00 %): sizes must be positive."},
      {"typed from the smallest, first not at 100", typed({{10, 90}, {100, 50}, {1000, 10}}),
       "Point #1 (10.000 um): the first point typed must have CPFT 100."},
      {"typed from the smallest", typed({{10, 100}, {100, 50}, {1000, 10}}), ""},
      {"ordinary", typed({{1000, 100}, {100, 50}, {10, 10}}), ""},
      {"two 100 % points", typed({{1000, 100}, {500, 100}, {10, 0}}), ""},
  };
  for (const Case& c : cases) {
    const qv::Checked<qv::Distribution> tabulated = tabulate(c.points.n, c.points.size, c.points.cpft);
    if (std::string(c.message_part).empty()) {
      EXPECT_TRUE(tabulated) << c.what << ": " << (tabulated ? "" : tabulated.refusal().message);
    } else {
      ASSERT_FALSE(tabulated) << c.what;
      const std::string& problem = tabulated.refusal().message;
      EXPECT_NE(problem.find(c.message_part), std::string::npos) << c.what << ": " << problem;
      // Shown after one blank, the message fits the 80-column screen.
      EXPECT_LE(problem.size() + 1, 80u) << c.what << ": " << problem;
    }
  }
}

}  // namespace
}  // namespace datumo
