// The Ds field of a fitted count line: written by the fitting program in
// five columns with at least two significant digits, read by ZRX, and
// written by ZRX into its output unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/countline.h"
#include "common/fields.h"
#include "zrx/dialogue.h"
#include "zrx/outfile.h"

namespace {

struct DsCase {
  double ds_um;
  const char* field;  // columns 40-44
};

TEST(CountLineDs, IsWrittenReadAndCopiedUnchangedFrom1E8To9999) {
  const DsCase cases[] = {
      {1e-8, "10E-9"},      {1.5e-8, "15E-9"},    {9.9e-8, "99E-9"},     {2.345e-6, "23E-7"}, {3.5e-4, "35E-5"},
      {4.96e-4, "50E-5"},   {0.0123, "12E-3"},    {0.0996, "10E-2"},    {0.1, "0.100"},     {0.5, "0.500"},
      {0.997, "0.997"},     {1.2345, "1.234"},    {9.999, "9.999"},
      // Below the smallest Ds the fit keeps: held at 1E-8 um.
      {3e-9, "10E-9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string line = qv::fitted_count_line(3, 120.5, c.ds_um, 0.3697, 8.9e-7);
    ASSERT_EQ(line.size(), 77u);
    EXPECT_EQ(line.substr(39, 5), c.field) << line;
    EXPECT_EQ(line.substr(35, 4), " Ds=");
    EXPECT_EQ(line.substr(44, 3), " n=");

    const std::vector<std::string> file = {"LABEL                 SSA=  1.00000  ZRX=  0.10000E+12  SF=  1.00", line,
                                           "     1.000     0.00", "    10.000    50.00", "   100.000   100.00"};
    const zrx::FittedFile read = zrx::read_fitted_file("QV0001.DAT", file);
    // The reader takes the field as it stands: no implied decimal point.
    double as_written = 0;
    ASSERT_TRUE(qv::parse_number(c.field, as_written));
    EXPECT_NEAR(read.fit.ds_um, as_written, 0.01 * as_written);
    EXPECT_FLOAT_EQ(read.fit.dl_um, 120.5f);
    EXPECT_EQ(zrx::output_count_line(3, read.fit), line);
  }
}

TEST(CountLineDs, OlderF53FilesReadAndGoBackAsBefore) {
  const char* const lines[] = {
      "    3       LEAST SQS DL=    93.000 Ds=0.997 n=0.3900 SUM SQS= 0.66093053D-03",
      "    3       LEAST SQS DL=     3.000 Ds=0.035 n=0.6300 SUM SQS= 0.55130000D-01",
      "    3       LEAST SQS DL=    20.000 Ds=0.000 n=0.6000 SUM SQS= 0.32080000D-04",
  };
  const float ds[] = {0.997f, 0.035f, 0};
  for (int i = 0; i < 3; ++i) {
    const std::vector<std::string> file = {"OLD", lines[i], "     1.000     0.00", "    10.000    50.00",
                                           "   100.000   100.00"};
    const zrx::FittedFile read = zrx::read_fitted_file("OLD.DAT", file);
    EXPECT_FLOAT_EQ(read.fit.ds_um, ds[i]) << lines[i];
    EXPECT_EQ(zrx::output_count_line(3, read.fit), lines[i]);
  }
}

}  // namespace
