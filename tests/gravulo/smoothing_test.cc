// The smoothing of the sedimentation record: least-squares values, the
// untouched ends of the filter, passes, refusals, and agreement with the
// literal normal equations where those are sound.
#include "gravulo/smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

#include "literal_smoothing.h"

namespace gravulo {
namespace {

// A noisy falling mass curve, 100 % down to a few percent, as a sedimentation
// record looks before smoothing.
Readings noisy_mass_curve(unsigned seed) {
  std::mt19937 gen(seed);
  Readings y{};
  for (int i = 1; i <= kReadings; ++i) {
    const double noise = (static_cast<double>(gen()) / 4294967296.0 - 0.5) * 1.5;
    y[i] = static_cast<float>(100.0 / (1.0 + std::exp((i - 120.0) / 30.0)) + noise);
  }
  return y;
}

// A record that is exactly a polynomial of the given degree in the reading
// number (up to the rounding of each value to 4 bytes).
Readings polynomial_record(int degree) {
  Readings y{};
  for (int i = 1; i <= kReadings; ++i) {
    const double u = (i - 125.5) / 124.5;
    double v = 0, term = 1;
    for (int k = 0; k <= degree; ++k, term *= u) v += (k % 2 ? -20.0 : 30.0) / (k + 1) * term;
    y[i] = static_cast<float>(50.0 + v);
  }
  return y;
}

double max_difference(const Readings& a, const Readings& b) {
  double d = 0;
  for (int i = 1; i <= kReadings; ++i) d = std::max(d, std::fabs(double(a[i]) - b[i]));
  return d;
}

TEST(Smoothing, PolynomialRecordIsReturnedUnchangedByBothSmoothers) {
  struct Case { int degree, points; };
  for (Case c : {Case{1, 5}, Case{3, 5}, Case{3, 15}, Case{6, 21}, Case{10, 21}, Case{12, 71}, Case{22, 23}}) {
    const Readings y = polynomial_record(c.degree);
    Readings fitted = y, filtered = y;
    ASSERT_TRUE(fit_whole_range(fitted, c.degree));
    ASSERT_TRUE(filter_moving(filtered, 2, c.degree, c.points));
    EXPECT_LT(max_difference(fitted, y), 2e-5) << "whole range, degree " << c.degree;
    EXPECT_LT(max_difference(filtered, y), 2e-5) << "filter, degree " << c.degree << ", " << c.points << " points";
  }
  // The highest whole-range degree, 24, on a polynomial of degree 24.
  const Readings y = polynomial_record(24);
  Readings fitted = y;
  ASSERT_TRUE(fit_whole_range(fitted, 24));
  EXPECT_LT(max_difference(fitted, y), 2e-5);
}

TEST(Smoothing, WholeRangeDegreeZeroGivesTheMean) {
  Readings y = noisy_mass_curve(7);
  double sum = 0;
  for (int i = 1; i <= kReadings; ++i) sum += y[i];
  ASSERT_TRUE(fit_whole_range(y, 0));
  for (int i = 1; i <= kReadings; ++i) EXPECT_FLOAT_EQ(y[i], static_cast<float>(sum / kReadings)) << i;
}

TEST(Smoothing, HighDegreeFitLeavesResidualsOrthogonalToEveryPower) {
  // The least-squares property itself: the residuals are orthogonal to the
  // powers 0..d of the (centred) reading number, at degrees where the normal
  // equations over raw reading numbers go wrong.
  for (int degree : {11, 18, 24}) {
    const Readings y = noisy_mass_curve(11);
    Readings fitted = y;
    ASSERT_TRUE(fit_whole_range(fitted, degree));
    for (int k = 0; k <= degree; ++k) {
      double residual_moment = 0, scale = 0;
      for (int i = 1; i <= kReadings; ++i) {
        const double p = std::pow((i - 125.5) / 124.5, k);
        residual_moment += (double(y[i]) - fitted[i]) * p;
        scale += std::fabs(double(y[i]) * p);
      }
      EXPECT_LT(std::fabs(residual_moment) / scale, 1e-6) << "degree " << degree << ", power " << k;
    }
  }
}

TEST(Smoothing, FilterWithFivePointsChangesReadings3To248Only) {
  const Readings y = noisy_mass_curve(3);
  Readings f = y;
  ASSERT_TRUE(filter_moving(f, 1, 2, 5));
  for (int i : {1, 2, 249, 250}) EXPECT_EQ(f[i], y[i]) << i;
  for (int i = 3; i <= 248; ++i) EXPECT_NE(f[i], y[i]) << i;
}

TEST(Smoothing, DefaultFilterLeavesTheFirstAndLastSevenReadings) {
  const Readings y = noisy_mass_curve(5);
  Readings f = y;
  ASSERT_TRUE(filter_moving(f, 1, 3, 15));
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(f[i], y[i]) << i;
  for (int i = 244; i <= 250; ++i) EXPECT_EQ(f[i], y[i]) << i;
  EXPECT_NE(f[8], y[8]);
  EXPECT_NE(f[243], y[243]);
}

TEST(Smoothing, SecondPassStartsFromTheFirstPassOutput) {
  const Readings y = noisy_mass_curve(9);
  Readings once = y, twice = y;
  ASSERT_TRUE(filter_moving(once, 1, 3, 9));
  ASSERT_TRUE(filter_moving(once, 1, 3, 9));
  ASSERT_TRUE(filter_moving(twice, 2, 3, 9));
  EXPECT_EQ(once, twice);
  Readings single = y;
  ASSERT_TRUE(filter_moving(single, 1, 3, 9));
  EXPECT_NE(single, twice);
}

TEST(Smoothing, ImpossibleSettingsAreRefusedAndLeaveTheRecord) {
  struct Case { int passes, degree, points; std::optional<SmoothingRefusal> expected; };  // none: taken
  const Case filter_cases[] = {
      {1, 5, 5, SmoothingRefusal::degree_not_below_points},   // a singular window
      {1, 23, 21, SmoothingRefusal::degree_not_below_points},
      {1, 4, 5, std::nullopt},                                // g - 1: the window's own values
      {1, 3, 4, SmoothingRefusal::points_out_of_range},       // even
      {1, 3, 251, SmoothingRefusal::points_out_of_range},
      {1, -1, 5, SmoothingRefusal::degree_out_of_range},
      {-1, 3, 15, SmoothingRefusal::passes_out_of_range},
  };
  const Readings y = noisy_mass_curve(1);
  for (const Case& c : filter_cases) {
    Readings f = y;
    const qv::Checked<void, SmoothingRefusal> filtered = filter_moving(f, c.passes, c.degree, c.points);
    EXPECT_EQ(filtered ? std::nullopt : std::optional(filtered.refusal()), c.expected) << c.degree << "/" << c.points;
    if (c.expected) {
      EXPECT_EQ(f, y);
    } else {
      EXPECT_LT(max_difference(f, y), 1e-4);
    }
  }
  for (int degree : {-1, 25, 1000}) {
    Readings f = y;
    const qv::Checked<void, SmoothingRefusal> fitted = fit_whole_range(f, degree);
    ASSERT_FALSE(fitted) << degree;
    EXPECT_EQ(fitted.refusal(), SmoothingRefusal::degree_out_of_range) << degree;
    EXPECT_EQ(f, y);
  }
}

TEST(Smoothing, AgreesWithTheLiteralNormalEquationsWhereTheyAreSound) {
  for (unsigned seed : {21u, 22u, 23u}) {
    const Readings y = noisy_mass_curve(seed);
    for (int degree = 0; degree <= 6; ++degree) {
      Readings sound = y, literal = y;
      ASSERT_TRUE(fit_whole_range(sound, degree));
      testing::literal_fit_whole_range(literal, degree);
      EXPECT_LT(max_difference(sound, literal), 2e-5) << "whole range, degree " << degree;
    }
    for (int degree = 1; degree <= 3; ++degree) {
      for (int points : {5, 7, 15, 21, 71}) {
        if (degree >= points) continue;
        Readings sound = y, literal = y;
        ASSERT_TRUE(filter_moving(sound, 3, degree, points));
        testing::literal_filter_moving(literal, 3, degree, points);
        // Narrow windows far out (5 points near reading 250, cubic) already
        // cost the normal equations a few digits: within 0.0002 %, far
        // below the 0.01 % a file shows.
        EXPECT_LT(max_difference(sound, literal), 2e-4) << "filter, degree " << degree << ", " << points;
      }
    }
  }
}

TEST(Smoothing, CentreWeightsAreTheSmoothingWeightsOfTheClassicTables) {
  // Quadratic over 5 points: (-3, 12, 17, 12, -3)/35; over 7: (-2, 3, 6, 7, 6, 3, -2)/21.
  const std::vector<double> five = centre_weights(2, 5);
  const double five_expected[] = {-3, 12, 17, 12, -3};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(five[i], five_expected[i] / 35, 1e-15);
  // A cubic gives the quadratic's centre weights.
  const std::vector<double> five_cubic = centre_weights(3, 5);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(five_cubic[i], five_expected[i] / 35, 1e-15);
  const std::vector<double> seven = centre_weights(3, 7);
  const double seven_expected[] = {-2, 3, 6, 7, 6, 3, -2};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(seven[i], seven_expected[i] / 21, 1e-15);
}

}  // namespace
}  // namespace gravulo
