// The closest-blend search against the plain nested loops, and the
// continuous optimum against its optimality conditions and known answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "tests/traven/search_inputs.h"
#include "tests/traven/closest_reference.h"
#include "traven/closest.h"
#include "traven/search_engine.h"

namespace traven {
namespace {

using traven_reference::literal_closest;

// A made-up distribution on the grid: 100 % down to a top size, then falling
// to 0 or to a small remainder at the finest size.
void fill_column(qv::Column& column, int npts, std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  float c = 100;
  const int top = static_cast<int>(unit(rng) * npts / 3);
  for (int i = 1; i <= npts; ++i) {
    if (i > top + 1) c = static_cast<float>(std::max(0.0, c - unit(rng) * 2.5 * c / std::max(1, npts - i + 1) - unit(rng) * 4));
    at(column, i) = c;
  }
  if (unit(rng) < 0.5) at(column, npts) = 0;
}

ClosestInput random_input(std::mt19937& rng, double max_compositions) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto [n, increment] = traven_test::random_size(rng, max_compositions);
  ClosestInput in = traven_test::closest_full_range(n, increment);
  for (int k = 1; k <= in.n; ++k) {
    if (unit(rng) < 0.35) {
      int a = static_cast<int>(unit(rng) * 101), b = static_cast<int>(unit(rng) * 101);
      if (a > b) std::swap(a, b);
      at(in.lo, k) = a / in.increment * in.increment;
      at(in.hi, k) = b / in.increment * in.increment;
    }
  }
  in.npts = 3 + static_cast<int>(unit(rng) * 40);
  for (int k = 1; k <= in.n; ++k) fill_column(at(in.cpft, k), in.npts, rng);
  if (unit(rng) < 0.3) at(in.cpft, 2) = at(in.cpft, 1);  // one file loaded twice
  const double pick = unit(rng);
  if (pick < 0.3) {
    in.target = at(in.cpft, 1 + static_cast<int>(unit(rng) * in.n));  // a target equal to a distribution
  } else if (pick < 0.5) {
    for (int i = 1; i <= in.npts; ++i)
      at(in.target, i) = static_cast<float>(0.3 * at(at(in.cpft, 1), i) + 0.7 * at(at(in.cpft, in.n), i));
  } else {
    fill_column(in.target, in.npts, rng);
  }
  return in;
}

std::string describe(const ClosestInput& in) {
  std::ostringstream s;
  s << "n " << in.n << " inc " << in.increment << " npts " << in.npts << " limits";
  for (int k = 1; k <= in.n; ++k) s << ' ' << at(in.lo, k) << '-' << at(in.hi, k);
  return s.str();
}

void expect_same_list(const SearchResult& fast, const SearchResult& literal, const std::string& what) {
  ASSERT_EQ(fast.evaluated, literal.evaluated) << what;
  for (int slot = 1; slot <= 20; ++slot) {
    ASSERT_EQ(at(fast.slots, slot).value, at(literal.slots, slot).value) << what << " slot " << slot;
    for (int k = 1; k <= kMaxDistributions; ++k)
      ASSERT_EQ(at(at(fast.slots, slot).fraction, k), at(at(literal.slots, slot).fraction, k))
          << what << " slot " << slot << " distribution " << k;
  }
}

TEST(ClosestAgainstLiteral, RandomCases) {
  std::mt19937 rng(1616);
  for (int round = 0; round < 300; ++round) {
    const ClosestInput in = random_input(rng, 40000);
    const int threads = 1 + round % 3;
    expect_same_list(closest_search(in, {}, threads), literal_closest(in),
                     describe(in) + " threads " + std::to_string(threads));
  }
}

// Larger lattices, where the cut branches matter: ten distributions at 10 %,
// five at 2 %, and identical distributions, whose compositions all tie but
// for the rounding of their fractions.
TEST(ClosestAgainstLiteral, LargerCasesAndTies) {
  std::mt19937 rng(9);
  struct Case {
    int n, increment;
    bool identical;
  };
  for (const Case c : {Case{10, 10, false}, Case{5, 2, false}, Case{4, 5, true}, Case{6, 10, true}}) {
    ClosestInput in;
    in.n = c.n;
    in.increment = c.increment;
    in.npts = 30;
    for (int k = 1; k <= in.n; ++k) {
      at(in.lo, k) = 0;
      at(in.hi, k) = 100;
      fill_column(at(in.cpft, k), in.npts, rng);
      if (c.identical) at(in.cpft, k) = at(in.cpft, 1);
    }
    in.target = c.identical ? at(in.cpft, 1) : at(in.cpft, 3);
    expect_same_list(closest_search(in, {}, 2), literal_closest(in), describe(in));
  }
}

// The optimality conditions of the continuous optimum, checked with a
// gradient formed here from the CPFT table: with g(k) the derivative of the
// sum of squares by f(k), some multiplier m makes g(k) + m zero for every
// share strictly inside its limits, at least 0 for those at their lower
// limit and at most 0 for those at their upper limit. Tolerance: what a
// shift of 1e-9 in the fractions makes of g, 1e-9 times the largest sum of
// squares of one distribution's CPFT column; shares within 1e-9 of a limit
// count as at it.
void expect_optimal(const ClosestInput& in, const ContinuousOptimum& best) {
  ASSERT_TRUE(best.feasible) << describe(in);
  double total = 0;
  double g[kMaxDistributions + 1] = {};
  double largest = 0;
  for (int k = 1; k <= in.n; ++k) {
    double column = 0;
    for (int i = 1; i <= in.npts; ++i) column += static_cast<double>(at(at(in.cpft, k), i)) * at(at(in.cpft, k), i);
    largest = std::max(largest, column);
    total += best.fraction[k];
    EXPECT_GE(100 * best.fraction[k], at(in.lo, k) - 1e-7) << describe(in);
    EXPECT_LE(100 * best.fraction[k], at(in.hi, k) + 1e-7) << describe(in);
    for (int i = 1; i <= in.npts; ++i) {
      double b = -static_cast<double>(at(in.target, i));
      for (int j = 1; j <= in.n; ++j) b += best.fraction[j] * at(at(in.cpft, j), i);
      g[k] += 2 * b * at(at(in.cpft, k), i);
    }
  }
  EXPECT_NEAR(total, 1.0, 1e-12) << describe(in);
  const double tol = 1e-9 * largest;
  // The multiplier's range allowed by each share.
  double low = -1e300, high = 1e300;
  for (int k = 1; k <= in.n; ++k) {
    const bool at_lower = best.fraction[k] <= at(in.lo, k) / 100.0 + 1e-9;
    const bool at_upper = best.fraction[k] >= at(in.hi, k) / 100.0 - 1e-9;
    if (at_lower && at_upper) continue;
    if (!at_lower) high = std::min(high, -g[k] + tol);  // g + m <= 0 allowed when not at the lower limit
    if (!at_upper) low = std::max(low, -g[k] - tol);    // g + m >= 0 allowed when not at the upper limit
  }
  EXPECT_LE(low, high) << describe(in) << " the optimality conditions fail";
}

TEST(ContinuousOptimum, OptimalityConditionsAndAtMostTheBestListed) {
  std::mt19937 rng(31);
  int checked = 0;
  for (int round = 0; round < 200; ++round) {
    const ClosestInput in = random_input(rng, 20000);
    const ContinuousOptimum best = continuous_optimum(in);
    int lo_sum = 0, hi_sum = 0;
    bool ordered = true;
    for (int k = 1; k <= in.n; ++k) {
      lo_sum += at(in.lo, k);
      hi_sum += at(in.hi, k);
      ordered = ordered && at(in.lo, k) <= at(in.hi, k);
    }
    const bool feasible = ordered && lo_sum <= 100 && hi_sum >= 100;
    ASSERT_EQ(best.feasible, feasible) << describe(in);
    if (!feasible) continue;
    ++checked;
    expect_optimal(in, best);
    // No lattice composition within every limit does better.
    const SearchResult list = literal_closest(in);
    for (int slot = 1; slot <= 20; ++slot) {
      const KeptSlot& s = at(list.slots, slot);
      if (at(s.fraction, 1) > 1.1f) break;
      bool within = true;
      for (int k = 1; k <= in.n; ++k) {
        const double p = std::round(100 * static_cast<double>(at(s.fraction, k)));
        within = within && p >= at(in.lo, k) && p <= at(in.hi, k);
      }
      if (!within) continue;
      // The listed deviation is that of 4-byte fractions, which may land a
      // few units of the seventh digit from the real percentages.
      EXPECT_LE(best.rms, s.value * (1 + 1e-6) + 1e-6) << describe(in);
      break;
    }
  }
  EXPECT_GT(checked, 100);
}

// The target made as a 30/70 blend of two of the distributions: the optimum
// is that blend, deviation 0, whatever else is loaded beside them.
TEST(ContinuousOptimum, ThirtySeventyBlendIsFoundExactly) {
  std::mt19937 rng(3070);
  for (int n : {2, 3, 5}) {
    ClosestInput in;
    in.n = n;
    in.increment = 10;
    in.npts = 40;
    for (int k = 1; k <= n; ++k) {
      at(in.lo, k) = 0;
      at(in.hi, k) = 100;
      fill_column(at(in.cpft, k), in.npts, rng);
    }
    // Two clearly different distributions: a coarse and a fine Z-V-like one.
    for (int i = 1; i <= in.npts; ++i) {
      at(at(in.cpft, 1), i) = static_cast<float>(100 * std::pow(0.85, i - 1));
      at(at(in.cpft, 2), i) = static_cast<float>(i < 10 ? 100 : 100 * std::pow(0.7, i - 10));
    }
    std::array<double, kMaxDistributions + 1> f{};
    f[1] = 0.3;
    f[2] = 0.7;
    for (int i = 1; i <= in.npts; ++i) at(in.target, i) = static_cast<float>(0.3 * at(at(in.cpft, 1), i) + 0.7 * at(at(in.cpft, 2), i));
    const ContinuousOptimum best = continuous_optimum(in);
    ASSERT_TRUE(best.feasible);
    EXPECT_NEAR(100 * best.fraction[1], 30.0, 1e-4) << n;
    EXPECT_NEAR(100 * best.fraction[2], 70.0, 1e-4) << n;
    for (int k = 3; k <= n; ++k) EXPECT_NEAR(best.fraction[k], 0.0, 1e-6) << n;
    EXPECT_LT(best.rms, 1e-5) << n;
    expect_optimal(in, best);
    // On the lattice too: 30/70 first, its deviation that of 4-byte fractions.
    const SearchResult list = closest_search(in);
    EXPECT_FLOAT_EQ(at(list.slots, 1).fraction[1], 0.3f);
    EXPECT_FLOAT_EQ(at(list.slots, 1).fraction[2], 0.7f);
    EXPECT_LT(at(list.slots, 1).value, 1e-4);
  }
}

TEST(ContinuousOptimum, LimitsNoRealCompositionMeets) {
  ClosestInput in;
  in.n = 3;
  in.increment = 10;
  in.npts = 5;
  for (int i = 1; i <= 5; ++i) at(at(in.cpft, 1), i) = at(at(in.cpft, 2), i) = at(at(in.cpft, 3), i) = static_cast<float>(100 - 20 * (i - 1));
  in.target = at(in.cpft, 1);
  struct Case {
    int lo1, hi1, lo2, hi2, lo3, hi3;
  };
  for (const Case c : {Case{50, 60, 40, 50, 20, 30},    // the lower limits total 110
                       Case{0, 20, 0, 30, 0, 40},       // the upper limits total 90
                       Case{0, -10, 0, 100, 0, 100}}) {  // an upper limit below the lower
    at(in.lo, 1) = c.lo1, at(in.hi, 1) = c.hi1, at(in.lo, 2) = c.lo2, at(in.hi, 2) = c.hi2, at(in.lo, 3) = c.lo3, at(in.hi, 3) = c.hi3;
    EXPECT_FALSE(continuous_optimum(in).feasible) << describe(in);
  }
}

// A target equal to one of the distributions: 100 % of it, deviation 0.
TEST(ClosestSearch, TargetEqualToADistribution) {
  std::mt19937 rng(4);
  ClosestInput in;
  in.n = 4;
  in.increment = 5;
  in.npts = 35;
  for (int k = 1; k <= in.n; ++k) {
    at(in.lo, k) = 0;
    at(in.hi, k) = 100;
    fill_column(at(in.cpft, k), in.npts, rng);
  }
  in.target = at(in.cpft, 3);
  const SearchResult list = closest_search(in);
  EXPECT_EQ(at(list.slots, 1).value, 0.0);
  EXPECT_EQ(at(list.slots, 1).fraction[3], 1.0f);
  const ContinuousOptimum best = continuous_optimum(in);
  EXPECT_NEAR(best.fraction[3], 1.0, 1e-9);
  EXPECT_LT(best.rms, 1e-6);
}

}  // namespace
}  // namespace traven
