/*
 * Checks which DL, Ds and n are taken, and the percent computed from them, 100 (d^n - Ds^n) /
 * (DL^n - Ds^n). The refusal tests go through refusal_of, whose counter belongs to the caller and
 * lives on between calls, so the order of calls within a test matters. The curve tests build the
 * terms from DL, Ds and n, then combine them with the power of a size d. That direct form is the
 * yardstick for the relative forms; the terms themselves are compared in single precision.
 */
#include "common/zentra_volm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qv {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The refusal's words, "" when the parameters are taken.
std::string refusal_of(float dl, float ds, float n, int& nonpositive_n, ZentraVolmModulusRule rule) {
  const Checked<void> taken = check_zentra_volm(dl, ds, n, nonpositive_n, rule);
  return taken ? "" : taken.refusal().message;
}

// One row per case: DL, Ds, n and the refusal the screen shows first.
struct CheckCase {
  float dl, ds, n;
  const char* refusal;
};

// The case 4760, 5000, 0 breaks all three conditions and must show the DL message. NaN compares
// false with every bound, so a check that only looks for values outside the range would let it
// through.
TEST(ZentraVolmCheck, RefusesDlDsAndNInThatOrder) {
  const CheckCase cases[] = {
      {100, 1, 0.37f, ""},
      {4759, 1, 0.37f, ""},                                       // just under the grid's top
      {4760, 1, 0.37f, " DL must be between Ds and 3360 um."},    // the grid's top
      {0, 1, 0.37f, " DL must be between Ds and 3360 um."},
      {kNaN, 1, 0.37f, " DL must be between Ds and 3360 um."},
      {100, 100, 0.37f, " Ds must be < DL and positive."},        // Ds = DL
      {100, 0, 0.37f, " Ds must be < DL and positive."},
      {100, kNaN, 0.37f, " Ds must be < DL and positive."},
      {4760, 5000, 0, " DL must be between Ds and 3360 um."},     // DL is refused first
      {100, 1, 0, " n must be positive."},
  };
  for (ZentraVolmModulusRule rule : {ZentraVolmModulusRule::SecondTryTaken, ZentraVolmModulusRule::SecondTryTakenIfFinite}) {
    for (const CheckCase& c : cases) {
      // A fresh counter makes each case a first try, independent of the cases before it.
      int nonpositive_n = 0;
      EXPECT_EQ(refusal_of(c.dl, c.ds, c.n, nonpositive_n, rule), c.refusal) << c.dl << "," << c.ds << "," << c.n;
    }
  }
}

// The second call differs from the first only in what nonpositive_n holds by then. Zero stays
// refused because DL^0 - Ds^0 = 1 - 1 would make the denominator 0.
TEST(ZentraVolmCheck, ANegativeNIsTakenWhenTypedAgainAndZeroNever) {
  for (ZentraVolmModulusRule rule : {ZentraVolmModulusRule::SecondTryTaken, ZentraVolmModulusRule::SecondTryTakenIfFinite}) {
    int nonpositive_n = 0;
    EXPECT_EQ(refusal_of(100, 1, -0.2f, nonpositive_n, rule), " n must be positive.");
    EXPECT_EQ(refusal_of(100, 1, -0.2f, nonpositive_n, rule), "");
    EXPECT_EQ(refusal_of(100, 1, 0, nonpositive_n, rule), " n must be positive.");
  }
}

TEST(ZentraVolmCheck, AnNThatIsNotFiniteIsTakenOnTheSecondTryOnlyByTheFirstRule) {
  // Infinity is above 0, so its refusal rests on not being finite rather than on its sign.
  for (float n : {kNaN, kInf}) {
    int typed = 0;
    EXPECT_EQ(refusal_of(100, 1, n, typed, ZentraVolmModulusRule::SecondTryTakenIfFinite), " n must be positive.");
    EXPECT_EQ(refusal_of(100, 1, n, typed, ZentraVolmModulusRule::SecondTryTakenIfFinite), " n must be positive.");
  }
  int typed = 0;
  EXPECT_EQ(refusal_of(100, 1, kNaN, typed, ZentraVolmModulusRule::SecondTryTaken), " n must be positive.");
  EXPECT_EQ(refusal_of(100, 1, kNaN, typed, ZentraVolmModulusRule::SecondTryTaken), "");
}

TEST(ZentraVolm, CurveEndsAtHundredAtDlAndZeroAtDs) {
  const ZentraVolmTerms<double> t = zentra_volm_terms<double>(100, 1, 0.37);
  EXPECT_DOUBLE_EQ(zentra_volm_percent(zentra_volm_power<double>(100, 0.37), t), 100);
  // Comparing with 0 leaves practically no tolerance: the power of Ds must equal the stored ds_n,
  // here 1 both times.
  EXPECT_DOUBLE_EQ(zentra_volm_percent(zentra_volm_power<double>(1, 0.37), t), 0);
  // 10 um: (10^0.37 - 1) / (100^0.37 - 1) = 1.3442 / 4.4954.
  EXPECT_NEAR(zentra_volm_percent(zentra_volm_power<double>(10, 0.37), t), 29.902, 1e-3);
}

TEST(ZentraVolm, TheFormsRelativeToDlAndDsGiveTheSamePercent) {
  const double d = 10, dl = 100, ds = 1;
  // With n = -0.5 numerator and denominator are both negative, (0.3162 - 1) / (0.1 - 1), and the
  // percent is still positive, 75.97.
  for (double n : {0.37, -0.5}) {
    const double direct = zentra_volm_percent(zentra_volm_power<double>(d, n), zentra_volm_terms<double>(dl, ds, n));
    EXPECT_NEAR(zentra_volm_percent_relative_to_dl(d, dl, ds, n), direct, 1e-9) << n;
    EXPECT_NEAR(zentra_volm_percent_relative_to_ds(d, dl, ds, n), direct, 1e-9) << n;
  }
}

TEST(ZentraVolm, SinglePrecisionTermsRoundEachPowerAsItIsFormed) {
  // Ds is 1.5 because 1^0.37 is exactly 1 in either precision and would hide the rounding.
  const ZentraVolmTerms<float> single = zentra_volm_terms<float>(100, 1.5, 0.37);
  const float ds_n = static_cast<float>(std::pow(1.5, 0.37));
  EXPECT_EQ(single.ds_n, ds_n);
  EXPECT_EQ(single.denominator, static_cast<float>(std::pow(100.0, 0.37) - ds_n));
  const ZentraVolmTerms<float> rounded = rounded_to_4_bytes(zentra_volm_terms<double>(100, 1.5, 0.37));
  EXPECT_EQ(rounded.ds_n, ds_n);
  // Here both powers stay double until their difference is rounded, whereas the single-precision
  // terms subtract a ds_n already rounded; the two denominators may therefore differ.
  EXPECT_EQ(rounded.denominator, static_cast<float>(std::pow(100.0, 0.37) - std::pow(1.5, 0.37)));
}

}  // namespace
}  // namespace qv
