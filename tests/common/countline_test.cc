#include "common/countline.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

const std::string kFitted = "   28       LEAST SQS DL=    93.000 Ds=0.997 n=0.3900 SUM SQS= 0.66093053D-03";
// Numbers in the fit's columns without FITRON's mark: a hand-edited line.
const std::string kUnmarked = "   28                    93.000    0.997   0.3900         0.66093053D-03";
// The DL field (columns 26-35) holds no number.
const std::string kBadDlMarked = "   28       LEAST SQS DL=    xx.000 Ds=0.997 n=0.3900 SUM SQS= 0.1D-03";
const std::string kBadDlUnmarked = "   28                        xx.000";

// The one reader of the fitted count line, as ZRX and FITRON's check of its
// own writing take it (any line, 4-byte values) and as the whole-table
// reader takes it (only a line marked "LEAST SQS", the digits whole).
TEST(FittedCountLine, TheMarkDecidesWhetherALineCarriesAFit) {
  const struct Case {
    const char* what;
    const std::string* line;
    FitMark mark;
    double dl_um;  // 0: no fit read
    int bad_column;  // 0: nothing refused
  } cases[] = {
      {"FITRON's line, any line read", &kFitted, FitMark::NotNeeded, 93, 0},
      {"FITRON's line, mark needed", &kFitted, FitMark::Needed, 93, 0},
      {"unmarked, any line read", &kUnmarked, FitMark::NotNeeded, 93, 0},
      {"unmarked, mark needed: no fit", &kUnmarked, FitMark::Needed, 0, 0},
      {"the count alone, blank fields read as 0", nullptr, FitMark::NotNeeded, 0, 0},
      {"unreadable DL, marked", &kBadDlMarked, FitMark::Needed, 0, 26},
      {"unreadable DL, any line read", &kBadDlUnmarked, FitMark::NotNeeded, 0, 26},
      {"unreadable DL, unmarked, mark needed: no fit, nothing refused", &kBadDlUnmarked, FitMark::Needed, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string line = c.line ? *c.line : "   28";
    FittedValues<double> v;
    v.dl_um = -1;  // overwritten whatever the line holds
    const auto bad = read_fitted_count_line(line, v, c.mark);
    if (c.bad_column == 0) {
      EXPECT_FALSE(bad) << c.what;
    } else {
      ASSERT_TRUE(bad) << c.what;
      EXPECT_EQ(bad->column, c.bad_column) << c.what;
      EXPECT_EQ(bad->text, "    xx.000") << c.what;
    }
    EXPECT_EQ(v.dl_um, c.dl_um) << c.what;
  }
}

TEST(FittedCountLine, ValuesAreReadStraightIntoTheirPrecision) {
  FittedValues<float> single;
  ASSERT_FALSE(read_fitted_count_line(kFitted, single, FitMark::NotNeeded));
  EXPECT_EQ(single.count, 28);
  EXPECT_EQ(single.dl_um, 93.0f);
  EXPECT_EQ(single.ds_um, 0.997f);
  EXPECT_EQ(single.n, 0.39f);
  EXPECT_EQ(single.sum_of_squares, 0.66093053e-3);

  FittedValues<double> whole;
  ASSERT_FALSE(read_fitted_count_line(kFitted, whole, FitMark::Needed));
  EXPECT_EQ(whole.ds_um, 0.997);
  EXPECT_EQ(whole.n, 0.39);
}

}  // namespace
}  // namespace qv
