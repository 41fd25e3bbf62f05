#include "common/message_numbers.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Each form of a number in a message, by the rule it follows: the F field's
// editing, the files' size cells, the shortest text that reads back to the
// same 4-byte value, and six significant digits as a calculator shows them.
TEST(MessageNumbers, EachFormWritesAsItsRuleSays) {
  struct FixedCase {
    double value;
    int width, decimals;
    const char* expected;
  } fixed[] = {
      {0.5, 9, 2, "0.50"},        {-1.5, 9, 2, "-1.50"},        {-0.004, 9, 2, "0.00"},  // never "-0.00"
      {1234.5, 5, 3, "1234."},    {12345.6, 5, 3, "*****"},     {100.0, 9, 2, "100.00"},
  };
  for (const auto& c : fixed) EXPECT_EQ(fixed_for_message(c.value, c.width, c.decimals), c.expected) << c.value;

  struct SizeCase {
    double size_um;
    const char* expected;
  } sizes[] = {
      {104.555, "104.555"}, {0.025, "0.025"}, {0.0249, "0.249E-01"}, {0.000164, "0.164E-03"}, {4760.0, "4760.000"},
  };
  for (const auto& c : sizes) EXPECT_EQ(size_for_message(c.size_um), c.expected) << c.size_um;

  struct TypedCase {
    float value;
    const char* expected;
  } typed[] = {
      {0.1f, "0.1"}, {99.99f, "99.99"}, {1e12f, "1e+12"}, {-2.0f, "-2"}, {104.555f, "104.555"},
  };
  for (const auto& c : typed) EXPECT_EQ(as_typed_for_message(c.value), c.expected) << c.expected;

  struct GeneralCase {
    double value;
    const char* expected;
  } general[] = {
      {0.5, "0.5"},         {1e9, "1e+09"},       {6.033e10, "6.033e+10"}, {123456789.0, "1.23457e+08"},
      {999999.0, "999999"}, {0.0001, "0.0001"},   {0.00001, "1e-05"},      {-2.5, "-2.5"},
  };
  for (const auto& c : general) EXPECT_EQ(general_for_message(c.value), c.expected) << c.expected;
}

}  // namespace
}  // namespace qv
