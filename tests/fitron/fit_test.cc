// The least-squares fit of DL, Ds and n: reference rows, start values, the
// pattern search and the inputs it refuses.
#include "fitron/fit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "zv_files.h"

namespace {

using fitron::FitRange;
using fitron::Progress;
using fitron::Rows;
using fitron::ZvPoint;
using fitron_test::rows_of;
using fitron_test::zv_rows;

struct ReferenceCase {
  const char* what;
  Rows rows;
  int i1, j25, i2;
  float limit;
};

TEST(ReferenceRows, FollowTheCpftLimits) {
  const ReferenceCase cases[] = {
      {"every row at 25 % or more: j25 at the finest row", rows_of({{10, 30}, {50, 60}, {100, 100}}), 1, 1, 2, 90},
      {"every row below 25 %: j25 at the last row", rows_of({{10, 5}, {50, 10}, {100, 20}}), 1, 3, 3, 75},
      {"a 0.00 short row below 30 %: j25 on the first row above 0",
       rows_of({{5, 0}, {10, 30}, {50, 60}, {100, 100}}), 2, 2, 3, 75},
      {"a typical file", rows_of({{0.9f, 0}, {1.2f, 0.5f}, {2, 3}, {10, 20}, {50, 70}, {80, 80}, {100, 100}}), 3, 4, 5,
       75},
      {"finest row above 25 %: limit 90", rows_of({{10, 30}, {50, 85}, {100, 100}}), 1, 1, 2, 90},
      {"largest size at most 40 um: limit 90", rows_of({{5, 10}, {20, 85}, {40, 100}}), 1, 1, 2, 90},
      {"no row at 1 % or more: i1 is the last row", rows_of({{5, 0}, {20, 0.5f}}), 2, 2, 2, 90},
  };
  for (const auto& c : cases) {
    const auto r = fitron::reference_rows(c.rows);
    EXPECT_EQ(r.i1, c.i1) << c.what;
    EXPECT_EQ(r.j25, c.j25) << c.what;
    EXPECT_EQ(r.i2, c.i2) << c.what;
    EXPECT_EQ(r.limit, c.limit) << c.what;
  }
}

TEST(RangeFromLimits, TakesTheRowJustBelowTheLowerLimit) {
  const Rows rows = rows_of({{1, 0}, {2, 10}, {4, 30}, {8, 60}, {16, 100}});
  struct Case {
    float lower, upper;
    FitRange expected;
    const char* what;
  } cases[] = {
      {3, 10, {2, 4}, "from the row below 3 um to the last row below 10 um"},
      {10, 3, {2, 4}, "limits in the wrong order give the same range"},
      {0.1f, 0.5f, {1, 2}, "both limits below the finest size: rows 1..2"},
      {0.5f, 3, {1, 2}, "lower limit below the finest size"},
      {5, 100, {3, 5}, "upper limit above every size"},
      {2, 8, {1, 3}, "a limit on a size excludes that row"},
  };
  for (const auto& c : cases) EXPECT_EQ(fitron::range_from_limits(rows, c.lower, c.upper), c.expected) << c.what;
  EXPECT_EQ(fitron::range_from_limits(rows_of({{10, 100}}), 1, 2), (FitRange{1, 1})) << "one row only";
}

TEST(StartValues, DlIsAMultipleOfTenPlusTwenty) {
  struct Case {
    double estimate;
    float dl;
  } cases[] = {{63.7, 80}, {60.0, 80}, {69.99, 80}, {70.0, 90}, {5.2, 20}, {1234.5, 1250}};
  for (const auto& c : cases) EXPECT_EQ(fitron::start_dl(c.estimate), c.dl) << c.estimate;
}

// Rows on the line CPFT = 100 * D / 63.7 um between rows j25 and i2.
Rows line_to_63_7() {
  return rows_of({{5, 0}, {10, static_cast<float>(1000 / 63.7)}, {40, static_cast<float>(4000 / 63.7)}, {100, 100}});
}

TEST(StartValues, TheSearchStartsFromTheLineThroughJ25AndI2) {
  const Rows rows = line_to_63_7();
  const auto estimate = fitron::line_estimate(rows, 2, 3);
  ASSERT_TRUE(estimate.has_value());
  EXPECT_NEAR(*estimate, 63.7, 1e-3);

  // The first sum of the run is taken at the start DL.
  std::vector<fitron::Evaluation> seen;
  Progress progress;
  progress.trace = [&](const fitron::Evaluation& e) { seen.push_back(e); };
  fitron::StartValues start;
  fitron::start_search(rows, fitron::reference_rows(rows), progress, start);
  EXPECT_FALSE(start.rounds_ran_out);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().stage, 0);
  EXPECT_EQ(seen.front().point.dl_um, 80.0f);
  EXPECT_FLOAT_EQ(seen.front().point.ds_um, 9.9f);  // X(i1) - 0.1
}

TEST(StartValues, OneReferenceRowFallsBackToTheLastCpft) {
  // j25 and i2 are the same row: no line, DL starts at 10*trunc(100/10)+20.
  const Rows rows = rows_of({{1, 0}, {2, 10}, {5, 100}});
  EXPECT_FALSE(fitron::line_estimate(rows, 2, 2).has_value());
  std::vector<fitron::Evaluation> seen;
  Progress progress;
  progress.trace = [&](const fitron::Evaluation& e) { seen.push_back(e); };
  fitron::StartValues start;
  fitron::start_search(rows, fitron::reference_rows(rows), progress, start);
  EXPECT_FALSE(start.rounds_ran_out);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().point.dl_um, 120.0f);
}

struct ZvCase {
  double dl, ds, n;
};

// Distributions of the Z-V model, written as a data file holds them (sizes
// F10.3, CPFT F9.2), fit back close to their own parameters.
TEST(Fit, ZvDistributionsFitBackToTheirParameters) {
  const ZvCase cases[] = {
      {100, 1, 0.37}, {50, 0.5, 0.5}, {20, 0.2, 0.8}, {10, 0.1, 1.2},
      {200, 2, 0.25}, {500, 5, 1.0},  {1000, 10, 0.3}, {3000, 20, 0.6},
  };
  for (const auto& c : cases) {
    const Rows rows = zv_rows(c.dl, c.ds, c.n);
    Progress progress;
    const auto outcome = fitron::fit(rows, std::nullopt, progress);
    ASSERT_TRUE(outcome.pattern.ok()) << c.dl << " " << outcome.pattern.refusal().message;
    const auto& r = *outcome.pattern;
    SCOPED_TRACE(testing::Message() << "Z-V " << c.dl << "/" << c.ds << "/" << c.n << " fitted " << r.point.dl_um
                                    << "/" << r.point.ds_um << "/" << r.point.n);
    EXPECT_NEAR(r.point.dl_um, c.dl, 0.08 * c.dl);
    EXPECT_NEAR(r.point.ds_um, c.ds, 0.02 + 0.01 * c.ds);
    EXPECT_NEAR(r.point.n, c.n, 0.04);
    EXPECT_LT(r.sum_of_squares, 2e-3);
    EXPECT_EQ(r.regime, r.start.point.dl_um > 100 ? 2 : 1);
    EXPECT_EQ(r.point.dl_um, std::trunc(r.point.dl_um)) << "DL moves in whole um";
    // The sum returned is the one at the returned point.
    EXPECT_EQ(r.sum_of_squares, fitron::sum_of_squares(rows, r.range, r.point));
  }
}

// Collects the evaluated points by stage.
struct Trace {
  std::vector<fitron::Evaluation> all;
  Progress progress;
  Trace() {
    progress.trace = [this](const fitron::Evaluation& e) { all.push_back(e); };
  }
  std::set<float> dl_in_stage(int stage) const {
    std::set<float> s;
    for (const auto& e : all)
      if (e.stage == stage) s.insert(e.point.dl_um);
    return s;
  }
};

TEST(Fit, AboveOneHundredMicronsDlHoldsStillInFiveStages) {
  const Rows rows = zv_rows(1000, 10, 0.3);
  Trace trace;
  const auto outcome = fitron::fit(rows, std::nullopt, trace.progress);
  ASSERT_TRUE(outcome.pattern.ok());
  EXPECT_EQ(outcome.pattern->regime, 2);
  for (int stage : {1, 2, 5, 8, 9}) EXPECT_EQ(trace.dl_in_stage(stage).size(), 1u) << "stage " << stage;
  for (int stage : {3, 4, 6, 7, 10, 11}) {
    const auto dl = trace.dl_in_stage(stage);
    ASSERT_GE(dl.size(), 2u) << "stage " << stage;
    for (auto it = std::next(dl.begin()); it != dl.end(); ++it)
      EXPECT_FLOAT_EQ(*it - *std::prev(it), 1.0f) << "stage " << stage;
  }
}

TEST(PatternSearch, NeverEvaluatesAPointWithDsAtOrAboveDl) {
  // DL 2 um with a step of 1 um and Ds 1 um with 0.1 um: the grid holds
  // points with Ds >= DL (DL 1 um with Ds 1 and 1.1 um).
  const Rows rows = zv_rows(10, 0.1, 1.2);
  Trace trace;
  const auto searched = fitron::pattern_search(rows, {1, rows.count}, ZvPoint{2, 1, 0.5f}, 1, trace.progress);
  ASSERT_TRUE(searched.ok()) << searched.refusal().message;
  ASSERT_FALSE(trace.all.empty());
  for (const auto& e : trace.all) EXPECT_LT(e.point.ds_um, e.point.dl_um) << e.stage;
  EXPECT_LT(searched->point.ds_um, searched->point.dl_um);
}

TEST(PatternSearch, RefusesWhenNoPointHasDsBelowDl) {
  const Rows rows = zv_rows(10, 0.1, 1.2);
  Progress progress;
  const auto searched = fitron::pattern_search(rows, {1, rows.count}, ZvPoint{0.5f, 3, 0.5f}, 1, progress);
  EXPECT_FALSE(searched.ok());
  EXPECT_EQ(progress.evaluations, 0);
}

TEST(PatternSearch, OnTiesTheEarlierPointStaysBest) {
  // A row below every Ds of the grid: every point sums to the same penalty,
  // so each stage moves once, to its first point (every parameter one step
  // down), and ends there.
  const Rows rows = rows_of({{0.05f, 10}, {100, 100}});
  struct Case {
    int regime;
    ZvPoint start, end;
  } cases[] = {
      {1, {50, 5, 1}, {42, 4.76f, 0.44f}},     // steps summed: 8 um, 0.24 um, 0.56
      {2, {500, 5, 1}, {494, 4.47f, 0.849f}},  // 6 um, 0.53 um, 0.151
  };
  for (const auto& c : cases) {
    Progress progress;
    const auto end = fitron::pattern_search_end(rows, {1, 1}, c.start, c.regime, progress);
    EXPECT_EQ(end.point.dl_um, c.end.dl_um) << c.regime;
    EXPECT_NEAR(end.point.ds_um, c.end.ds_um, 1e-5) << c.regime;
    EXPECT_NEAR(end.point.n, c.end.n, 1e-5) << c.regime;
    EXPECT_EQ(end.sum_of_squares, 100.0f);
    // A result where a fitted row takes the penalty is not a fit.
    EXPECT_FALSE(fitron::pattern_search(rows, {1, 1}, c.start, c.regime, progress).ok());
  }
}

// The pattern search as literally as it can be put: all 27 sums computed
// afresh in every round, the best the earliest strictly smallest, starting
// from the center's sum after a move.
fitron::FitResult literal_pattern_search(const Rows& rows, FitRange range, ZvPoint center, int regime) {
  const auto down = [](float v, float step, float floor) {
    const float r = static_cast<float>(static_cast<double>(v) - step);
    return r <= 0 ? floor : r;
  };
  const auto up = [](float v, float step) { return static_cast<float>(static_cast<double>(v) + step); };
  float center_sum = 0;
  for (int stage = 1; stage <= 11; ++stage) {
    const auto h = fitron::stage_steps(regime, stage);
    for (bool first_round = true;; first_round = false) {
      const float dl[3] = {down(center.dl_um, h.dl_um, 0.5f), center.dl_um, up(center.dl_um, h.dl_um)};
      const float ds[3] = {down(center.ds_um, h.ds_um, 0.1f), center.ds_um, up(center.ds_um, h.ds_um)};
      const float n[3] = {static_cast<float>(static_cast<double>(center.n) - h.n), center.n, up(center.n, h.n)};
      bool have_best = !first_round;
      bool best_is_center = true;
      ZvPoint best = center;
      float best_sum = center_sum;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          for (int k = 0; k < 3; ++k) {
            if (ds[j] >= dl[i]) continue;
            const ZvPoint p{dl[i], ds[j], n[k]};
            const float s = fitron::sum_of_squares(rows, range, p);
            if (!have_best || s < best_sum) {
              have_best = true;
              best_is_center = i == 1 && j == 1 && k == 1;
              best = p;
              best_sum = s;
            }
          }
      center = best;
      center_sum = best_sum;
      if (best_is_center) break;
    }
  }
  fitron::FitResult r;
  r.point = center;
  r.sum_of_squares = center_sum;
  return r;
}

TEST(PatternSearch, AgreesWithTheLiteralSearch) {
  // Z-V rows, each searched from points around the truth.
  const ZvCase truths[] = {{100, 1, 0.37}, {30, 0.4, 0.9}, {800, 8, 0.45}, {2500, 30, 0.7}};
  unsigned seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) & 0xffff) / 65535.0;
  };
  for (const auto& t : truths) {
    const Rows rows = zv_rows(t.dl, t.ds, t.n);
    const auto ref = fitron::reference_rows(rows);
    for (int trial = 0; trial < 4; ++trial) {
      const ZvPoint start{std::trunc(static_cast<float>(t.dl * (0.8 + 0.4 * next()))),
                          static_cast<float>(t.ds * (0.7 + 0.6 * next())), static_cast<float>(t.n * (0.7 + 0.6 * next()))};
      const int regime = start.dl_um > 100 ? 2 : 1;
      const FitRange range{ref.i1, ref.i2};
      Progress progress;
      const auto fast = fitron::pattern_search(rows, range, start, regime, progress);
      ASSERT_TRUE(fast.ok()) << fast.refusal().message;
      const auto literal = literal_pattern_search(rows, range, start, regime);
      EXPECT_EQ(fast->point, literal.point) << t.dl << " trial " << trial;
      EXPECT_EQ(fast->sum_of_squares, literal.sum_of_squares) << t.dl << " trial " << trial;
    }
  }
}

TEST(SumOfSquares, PenalisesAModelAtOrBelowZeroAndSkipsUnmeasuredRows) {
  const Rows rows = rows_of({{1, 0}, {2, 10}, {4, 30}, {8, 100}});
  const ZvPoint p{8, 1, 1};
  const double at2 = std::log10(100.0 * (2 - 1) / 7) - 1;
  const double at4 = std::log10(100.0 * (4 - 1) / 7) - std::log10(30.0);
  // Row 1 (CPFT 0) has no logarithm and takes no part.
  EXPECT_FLOAT_EQ(fitron::sum_of_squares(rows, {1, 3}, p), static_cast<float>(at2 * at2 + at4 * at4));
  // Ds at 3 um: the model at 2 um is below 0 and adds 100.
  const ZvPoint above{8, 3, 1};
  const double at4b = std::log10(100.0 * (4 - 3) / 5) - std::log10(30.0);
  EXPECT_FLOAT_EQ(fitron::sum_of_squares(rows, {2, 3}, above), static_cast<float>(100 + at4b * at4b));
  EXPECT_EQ(fitron::sum_of_squares(rows, {3, 2}, p), 0.0f) << "an empty range";
  // n = 0 leaves the model without a value: the penalty, never NaN.
  EXPECT_EQ(fitron::sum_of_squares(rows, {2, 3}, ZvPoint{8, 1, 0}), 200.0f);
}

// The sum of squares written out plainly, one row after another: Ds^n and
// DL^n - Ds^n rounded to 4 bytes, each D^n and model value rounded to 4
// bytes, the squares summed in double and the sum rounded to 4 bytes.
float plain_sum(const Rows& rows, FitRange range, const ZvPoint& p) {
  const double n = p.n;
  const float ds_n = static_cast<float>(std::pow(static_cast<double>(p.ds_um), n));
  const float denominator = static_cast<float>(std::pow(static_cast<double>(p.dl_um), n) - ds_n);
  double total = 0;
  for (int r = std::max(range.first, 1); r <= std::min(range.last, rows.count); ++r) {
    if (!(rows.cpft[r] > 0)) continue;
    const float d_n = static_cast<float>(std::pow(static_cast<double>(rows.size_um[r]), n));
    const float m = denominator == 0 ? NAN : static_cast<float>(100.0 * (static_cast<double>(d_n) - ds_n) / denominator);
    if (std::isfinite(m) && m > 0) {
      const double dev = std::log10(static_cast<double>(m)) - std::log10(static_cast<double>(rows.cpft[r]));
      total += dev * dev;
    } else {
      total += 100;
    }
  }
  return static_cast<float>(total);
}

TEST(RangeSums, EachSumIsThePlainSumAndTheBoundNeverPassesIt) {
  // Points with n and Ds from small sets (so the kept terms are found
  // again and replaced), n near 0 and below, Ds near DL and above sizes.
  unsigned seed = 2024;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) & 0xffff) / 65535.0;
  };
  const float ns[] = {-0.5f, -1e-3f, -1e-7f, -0.0f, 0.0f, 1e-7f, 1e-3f, 0.01f, 0.235f, 0.37f, 0.6f, 1.5f, 4.0f, 9.0f};
  const Rows files[] = {zv_rows(100, 1, 0.37), zv_rows(2500, 30, 0.7), zv_rows(5, 0.05, 1.2),
                        rows_of({{1, 0}, {2, 10}, {4, 30}, {8, 100}})};
  long bounded = 0, points = 0;
  for (const Rows& rows : files) {
    const FitRange range{1, rows.count};
    fitron::RangeSums sums(rows, range);
    std::vector<float> dss;
    for (int i = 0; i < 12; ++i) dss.push_back(static_cast<float>(rows.size_um[1] * std::pow(10.0, 1 - 5 * next())));
    for (int trial = 0; trial < 3000; ++trial) {
      const float n = ns[static_cast<size_t>(next() * 13.999)];
      const float ds = dss[static_cast<size_t>(next() * 11.999)];
      // DL from just above Ds (within 1E-6 of it) to 10^4 times it, and below it.
      const double spread = next();
      const float dl = static_cast<float>(ds * (spread < 0.2   ? 1 + 1e-6 * next()
                                                : spread < 0.3 ? 0.5 + 0.5 * next()
                                                               : std::pow(10.0, 4 * next())));
      const ZvPoint p{dl, ds, n};
      const float s = sums.sum(p);
      ASSERT_EQ(std::bit_cast<std::uint32_t>(s), std::bit_cast<std::uint32_t>(plain_sum(rows, range, p)))
          << "DL " << dl << " Ds " << ds << " n " << n;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(s), std::bit_cast<std::uint32_t>(fitron::sum_of_squares(rows, range, p)));
      ++points;
      const float inf = INFINITY;
      const float below = std::nextafter(s, -inf);
      for (const float bound : {s, std::nextafter(s, inf), below, std::nextafter(below, -inf),
                                static_cast<float>(s * (1 + 1e-6)), static_cast<float>(s * (1 - 1e-6)),
                                static_cast<float>(s * 0.5)}) {
        if (sums.not_below(p, bound)) {
          EXPECT_GE(s, bound) << "DL " << dl << " Ds " << ds << " n " << n;
          if (bound == static_cast<float>(s * 0.5)) ++bounded;
        }
      }
    }
  }
  // The bound tells most points apart from a best at half their sum.
  EXPECT_GT(bounded, points / 4);
}

TEST(PatternSearch, TakesTheSameStepsWhetherEverySumIsTracedOrNot) {
  // With a trace every sum is taken in full; without, sums that can't be
  // the best are bounded instead. The searches and results are the same.
  const Rows files[] = {zv_rows(100, 1, 0.37), zv_rows(2500, 30, 0.7), zv_rows(5, 0.05, 1.2), zv_rows(20, 0.1, -0.2),
                        zv_rows(3000, 0.001, 0.3), rows_of({{1, 0}, {2, 20}, {2000, 24}, {4000, 100}})};
  for (const Rows& rows : files) {
    Progress plain, traced;
    long long sums = 0;
    traced.trace = [&sums](const fitron::Evaluation&) { ++sums; };
    const auto a = fitron::fit(rows, std::nullopt, plain);
    const auto b = fitron::fit(rows, std::nullopt, traced);
    EXPECT_EQ(plain.evaluations, traced.evaluations);
    EXPECT_EQ(sums, traced.evaluations);
    ASSERT_EQ(a.pattern.ok(), b.pattern.ok());
    if (!a.pattern) {
      EXPECT_EQ(a.pattern.refusal(), b.pattern.refusal());
    }
    if (a.pattern) {
      EXPECT_EQ(a.pattern->point, b.pattern->point);
      EXPECT_EQ(a.pattern->sum_of_squares, b.pattern->sum_of_squares);
    }
    ASSERT_EQ(a.result.ok(), b.result.ok());
    if (a.result) {
      EXPECT_EQ(a.result->point, b.result->point);
      EXPECT_EQ(a.result->sum_of_squares, b.result->sum_of_squares);
    }
  }
}

TEST(Progress, ReportsAfterTheFirstAndEveryTenthEvaluation) {
  std::vector<long long> at;
  Progress progress;
  progress.notify = [&] { at.push_back(progress.evaluations); };
  for (int i = 0; i < 31; ++i) progress.count({});
  EXPECT_EQ(at, (std::vector<long long>{1, 11, 21, 31}));
}

struct RefusalCase {
  const char* what;
  Rows rows;
  std::optional<FitRange> range;
  const char* reason;  // part of the refusal the user reads
};

TEST(Fit, RefusesWhatCantBeFitted) {
  const RefusalCase cases[] = {
      {"no CPFT above 0", rows_of({{1, 0}, {2, 0}, {4, 0}}), std::nullopt, "no row has a CPFT above 0"},
      {"a typed range holding only a 0 % row", rows_of({{1, 0}, {2, 10}, {4, 30}, {8, 100}}), FitRange{1, 1},
       "the size range holds no row with a CPFT above 0"},
      {"start DL not above Ds: one reference row on coarse sizes", rows_of({{400, 0}, {500, 10}, {1000, 100}}),
       std::nullopt, "has Ds not below DL"},
      {"a start line so flat DL would lie beyond any particle size",
       rows_of({{1, 0}, {2, 20}, {2000, 30}, {4000, 100}}), std::nullopt, "has n at or below 0"},
      {"the start DL below the size of row j25: n has no end",
       rows_of({{1, 0}, {2, 20}, {2000, 24}, {4000, 100}}), std::nullopt, "leaves the model without a value at a fitted row"},
      {"rows no Z-V distribution with n above 0 follows", zv_rows(100, 1, -0.4), std::nullopt,
       "has n at or below 0"},
  };
  for (const auto& c : cases) {
    Progress progress;
    const auto outcome = fitron::fit(c.rows, c.range, progress);
    // The pattern search's own result (the refinement may still fit some).
    EXPECT_FALSE(outcome.pattern.ok()) << c.what;
    const std::string& why = outcome.pattern.refusal().message.empty() ? outcome.result.refusal().message
                                                                       : outcome.pattern.refusal().message;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
}

}  // namespace
