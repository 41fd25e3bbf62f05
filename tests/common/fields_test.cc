#include "common/fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv {
namespace {

struct FCase {
  double value;
  int w, d;
  const char* expected;
  const char* why;
};

TEST(FixedField, WritesAsTheEditRulesSay) {
  const FCase cases[] = {
      {0.5, 5, 2, " 0.50", "plain"},
      {-1.5, 6, 2, " -1.50", "negative"},
      {0.125, 4, 2, "0.12", "an exact binary tie rounds to even"},
      {0.375, 4, 2, "0.38", "an exact binary tie rounds to even"},
      {-0.004, 5, 2, " 0.00", "a value that rounds to zero is unsigned"},
      {-0.0, 9, 2, "     0.00", "negative zero is unsigned"},
      {0.5, 3, 2, ".50", "the leading zero gives way when the width is short"},
      {123.456, 8, 5, "123.4560", "too wide: fewer decimals in the same width (fine-powder SSA)"},
      {20.0, 5, 3, "20.00", "Ds of 20 um in F5.3 keeps the file readable"},
      {1234.5, 5, 3, "1234.", "down to no decimals"},
      {12345.6, 5, 3, "*****", "asterisks only when even that doesn't fit"},
      {100.0, 9, 2, "   100.00", "CPFT"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_f(c.value, c.w, c.d), c.expected) << c.why;
}

struct ECase {
  double value;
  int w, d;
  char letter;
  const char* expected;
};

TEST(ExponentField, ShowsDSignificantDigitsAsZeroPointDdd) {
  const ECase cases[] = {
      {6.033e10, 10, 3, 'E', " 0.603E+11"},
      {6.033e10, 12, 5, 'E', " 0.60330E+11"},
      {1.25e15, 9, 4, 'E', ".1250E+16"},  // no room for the leading zero
      {0.0, 10, 3, 'E', " 0.000E+00"},
      {-0.0, 10, 3, 'E', " 0.000E+00"},
      {0.000164, 10, 3, 'E', " 0.164E-03"},
      {-2.5e-3, 10, 3, 'E', "-0.250E-02"},
      {0.012345678, 15, 8, 'D', " 0.12345678D-01"},
      {1.5e-120, 10, 3, 'E', " 0.150-119"},  // a three-digit exponent drops its letter
      {9.9996e10, 10, 3, 'E', " 0.100E+12"},  // rounding carries into the exponent
  };
  for (const auto& c : cases) EXPECT_EQ(format_e(c.value, c.w, c.d, c.letter), c.expected) << c.value;
}

// Near the largest double, rounding up would write a value beyond it
// (0.17977+309) that the readers refuse: the digits are cut instead, and
// what is written reads back.
TEST(ExponentField, TheLargestDoublesAreWrittenInAFormTheReadersTake) {
  const double largest = std::numeric_limits<double>::max();  // 1.7976931348623157E308
  const ECase cases[] = {
      {largest, 12, 5, 'E', " 0.17976+309"},
      {-largest, 12, 5, 'E', "-0.17976+309"},
      {largest, 10, 3, 'D', " 0.179+309"},
      {1.5e308, 10, 3, 'E', " 0.150+309"},  // rounding leaves it below: as before
  };
  for (const auto& c : cases) {
    const std::string written = format_e(c.value, c.w, c.d, c.letter);
    EXPECT_EQ(written, c.expected) << c.value;
    double back = 0;
    EXPECT_TRUE(parse_number(written, back)) << written;
    EXPECT_TRUE(std::isfinite(back)) << written;
  }
}

TEST(IntegerAndTextFields, PadAndCut) {
  EXPECT_EQ(format_i(42, 5), "   42");
  EXPECT_EQ(format_i(7, 4, 4), "0007");
  EXPECT_EQ(format_i(-5, 3), " -5");
  EXPECT_EQ(format_i(123456, 5), "*****");
  EXPECT_EQ(format_a("ab", 4), "ab  ");
  EXPECT_EQ(format_a("abcdef", 4), "abcd");
}

TEST(RecordNotation, LaysOutRecordsAsWritten) {
  EXPECT_EQ(record("A12,10X,\"SSA= \",F8.5,\"  ZRX= \",E12.5,\"  SF= \",F5.2", "ZV TEST", 0.7417, 6.033e10, 1.0),
            "ZV TEST               SSA=  0.74170  ZRX=  0.60330E+11  SF=  1.00");
  // Repeat counts and groups.
  EXPECT_EQ(record("2F5.1,2(I2,1X)", 1.0, 2.0, 3, 4), "  1.0  2.0 3  4");
  // A trailing nX writes nothing; text keeps its blanks.
  EXPECT_EQ(record("A2,3X", "ab"), "ab");
  EXPECT_EQ(record("A2,\"   \"", "ab"), "ab   ");
  // Output stops at the first data field without an argument: the legend
  // record ends after its last label.
  EXPECT_EQ(record("13X,6(A12,3X)", "first", "second"),
            std::string(13, ' ') + "first       " + "   " + "second      ");
  EXPECT_EQ(record("\"     Line #\",I1,\" labeled: \",A12", 3), "     Line #3 labeled: ");
}

TEST(RecordNotation, SlashesEndRecordsAndBackslashMakesAPrompt) {
  Records r = records("//\" a\"/5X,I3", 7);
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0], "");
  EXPECT_EQ(r.lines[2], " a");
  EXPECT_EQ(r.lines[3], "       7");
  EXPECT_FALSE(r.prompt);
  Records p = records("/,/,10X,\" Enter : \",\\");
  EXPECT_TRUE(p.prompt);
  EXPECT_EQ(p.lines.back(), std::string(10, ' ') + " Enter : ");
  // A trailing slash writes an empty record.
  EXPECT_EQ(records("\" x\"/").lines.size(), 2u);
}

// A format written in the code is checked when it is compiled: each of these,
// written as a literal, does not build. Formats made while the program runs
// are checked when they are used.
TEST(RecordNotation, ProgrammingErrorsAreCaught) {
  EXPECT_THROW(record(runtime_format("I5"), "text"), std::logic_error);
  EXPECT_THROW(record(runtime_format("F5"), 1.0), std::logic_error);
  EXPECT_THROW(record(runtime_format("I5"), 1, 2), std::logic_error);
  EXPECT_THROW(record(runtime_format("\"open")), std::logic_error);
}

TEST(RecordNotation, TheCompileTimeCheckReadsTheWholeNotation) {
  static_assert(detail::FormatCheck("A12,10X,\"SSA= \",F8.5,2(I2,1X),/,\\", nullptr, 0).run() == nullptr);
  static constexpr detail::ArgKind text_then_real[] = {detail::ArgKind::Text, detail::ArgKind::Real};
  static_assert(detail::FormatCheck("13X,6(A12,3X)", text_then_real, 1).run() == nullptr);
  static_assert(detail::FormatCheck("A12,F8.5", text_then_real, 2).run() == nullptr);
  static_assert(detail::FormatCheck("F8.5,A12", text_then_real, 2).run() != nullptr);
  static_assert(detail::FormatCheck("A12", text_then_real, 2).run() != nullptr);
  static_assert(detail::FormatCheck("2(A3", nullptr, 0).run() != nullptr);
  static_assert(detail::FormatCheck("F8", nullptr, 0).run() != nullptr);
  SUCCEED();
}

// The reading check is the writing check's notation read the other way: a
// reading format holds one record, an int is read by an I field alone, a
// real by any numeric field.
TEST(RecordNotation, TheCompileTimeCheckReadsReadingFormatsToo) {
  using detail::ArgKind;
  using detail::Direction;
  using detail::FormatCheck;
  static constexpr ArgKind integer_then_real[] = {ArgKind::Integer, ArgKind::Real};
  static constexpr ArgKind real_then_real[] = {ArgKind::Real, ArgKind::Real};
  static constexpr ArgKind text_then_real[] = {ArgKind::Text, ArgKind::Real};
  static_assert(FormatCheck("I5,20X,F10.3,4X,F5.3", integer_then_real, 2, Direction::Reading).run() == nullptr);
  static_assert(FormatCheck("I5,F5.3", real_then_real, 2, Direction::Reading).run() == nullptr);
  static_assert(FormatCheck("A12,15X,F8.5,7X,E12.5", text_then_real, 2, Direction::Reading).run() == nullptr);
  static_assert(FormatCheck("F5.3,F5.3", integer_then_real, 2, Direction::Reading).run() != nullptr);
  static_assert(FormatCheck("F5.3,A12", real_then_real, 2, Direction::Reading).run() != nullptr);
  static_assert(FormatCheck("I5/F5.3", integer_then_real, 2, Direction::Reading).run() != nullptr);
  static_assert(FormatCheck("I5,F5.3,\\", integer_then_real, 2, Direction::Reading).run() != nullptr);
  // Writing a real into an I field, or anything after the prompt's "\\", is refused.
  static_assert(FormatCheck("I5", real_then_real, 1).run() != nullptr);
  static_assert(FormatCheck("\" Enter : \",\\,/", nullptr, 0).run() != nullptr);
  SUCCEED();
}

// The columns of a format's fields, as the readers check a row by them.
TEST(ColumnSpans, FollowTheFieldsAcrossBlanksTextsAndGroups) {
  // A distribution table row: widths 10, 9, 9, 10, 9, 9, 10, 10, 76 columns in all.
  constexpr auto row = field_spans<8>("F10.3,F9.2,F9.2,F10.5,F9.2,F9.2,F10.3,F10.3");
  constexpr size_t row_first[] = {0, 10, 19, 28, 38, 47, 56, 66};
  for (size_t f = 0; f < row.size(); ++f) EXPECT_EQ(row[f].first, row_first[f]) << "field " << f + 1;
  EXPECT_EQ(row[7].first + row[7].width, 76u);
  // The IPS table: an IPS of seven digits starts in column 11, the three
  // solids fields eleven columns apart.
  constexpr auto ips = field_spans<4>("10X,F10.0,3X,F8.2,3X,F8.2,3X,F8.2");
  EXPECT_EQ(ips[0].first, 10u);
  EXPECT_EQ(ips[0].width, 10u);
  EXPECT_EQ(ips[1].first, 23u);
  EXPECT_EQ(ips[3].first, 45u);
  // A text takes its own length; a group repeats its fields.
  constexpr auto header = field_spans<2>("A12,10X,\"SSA= \",F8.5");
  EXPECT_EQ(header[1].first, 27u);
  constexpr auto pairs = field_spans<4>("2(I2,1X),2F5.1");
  EXPECT_EQ(pairs[1].first, 3u);
  EXPECT_EQ(pairs[3].first, 11u);
}

TEST(SizeCells, FineSizesKeepTheirDigitsInExponentForm) {
  EXPECT_EQ(record("F10.3", Size{0.000164}), " 0.164E-03");
  EXPECT_EQ(record("F10.3", Size{0.0249}), " 0.249E-01");
  EXPECT_EQ(record("F10.3", Size{0.025}), "     0.025");
  EXPECT_EQ(record("F10.3", Size{104.555}), "   104.555");
  EXPECT_EQ(record("F10.3", 0.000164), "     0.000");  // a plain F cell is not a size
}

TEST(ReadingNumbers, TakesTheFormsTyped) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1.25D15", true, 1.25e15}, {"2E15", true, 2e15},    {"125", true, 125},     {"+3.5", true, 3.5},
      {"1.5d-3", true, 1.5e-3},   {" 7. ", true, 7},        {".5", true, 0.5},      {"-2", true, -2},
      {"nan", false, 0},          {"inf", false, 0},        {"1e", false, 0},       {"1.2.3", false, 0},
      {"--1", false, 0},          {"12a", false, 0},        {"", false, 0},
      // An exponent beyond 99 as the writer leaves it, without its letter;
      // a sign inside anything shorter is no exponent.
      {"0.150-119", true, 0.150e-119}, {".1500+120", true, 0.15e120}, {"1-2", false, 0}, {"10-20", false, 0},
  };
  for (const auto& c : cases) {
    double v = -99;
    EXPECT_EQ(parse_number(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  // Into a 4-byte variable: a value too small for it reads as its nearest
  // (the writer leaves such values in files the suite reads back); one too
  // large for it, or for any variable, has no value.
  struct FloatCase {
    const char* text;
    bool ok;
    float value;
  } float_cases[] = {
      {"0.151-119", true, 0.0f}, {"-1.0E-50", true, -0.0f}, {"1.0E-40", true, 1.0E-40f},
      {"1.0E+39", false, 0},     {"1E400", false, 0},       {"-1E-400", true, -0.0f},
  };
  for (const auto& c : float_cases) {
    float v = -99;
    EXPECT_EQ(parse_number(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  int i = 0;
  EXPECT_TRUE(parse_integer("42", i));
  EXPECT_EQ(i, 42);
  EXPECT_FALSE(parse_integer("3.", i));
  EXPECT_FALSE(parse_integer("1e2", i));
}

TEST(ReadingNumbers, FreeFormSplitsOnCommasBlanksAndTabs) {
  auto t = free_form_tokens(" 1, 2  3,\t4\r");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[3], "4");
}

TEST(FixedColumnReading, ReadsTheHeaderAndCountLines) {
  std::string label;
  float ssa = 0, sf = -1;
  double zrx = 0;
  const std::string header = "ZV TEST               SSA=  0.74167  ZRX=  0.60330E+11  SF=  1.37";
  EXPECT_FALSE(read_record(header, "A12,15X,F8.5,7X,E12.5,6X,F5.2", label, ssa, zrx, sf));
  EXPECT_EQ(label, "ZV TEST     ");
  EXPECT_FLOAT_EQ(ssa, 0.74167f);
  EXPECT_DOUBLE_EQ(zrx, 0.60330e11);
  EXPECT_FLOAT_EQ(sf, 1.37f);
  // A hand-made header: the label alone; blank fields read as zero.
  EXPECT_FALSE(read_record("MY POWDER", "A12,15X,F8.5,7X,E12.5,6X,F5.2", label, ssa, zrx, sf));
  EXPECT_EQ(sf, 0.0f);

  // The long count line, written and read back by its columns.
  const std::string count = record("I5,\"       LEAST SQS DL=\",F10.3,\" Ds=\",F5.3,\" n=\",F6.4,\" SUM SQS=\",D15.8",
                                   28, 104.5, 0.95, 0.3712, 0.0123456789);
  EXPECT_EQ(count.size(), 77u);
  int n = 0;
  float dl = 0, ds = 0, mod = 0;
  double sum = 0;
  EXPECT_FALSE(read_record(count, "I5,20X,F10.3,4X,F5.3,3X,F6.4,9X,D15.8", n, dl, ds, mod, sum));
  EXPECT_EQ(n, 28);
  EXPECT_FLOAT_EQ(dl, 104.5f);
  EXPECT_FLOAT_EQ(ds, 0.95f);
  EXPECT_FLOAT_EQ(mod, 0.3712f);
  EXPECT_NEAR(sum, 0.0123456789, 1e-10);
}

TEST(FixedColumnReading, NamesTheFieldThatFails) {
  int n = 0;
  float x = 0;
  auto err = read_record("   12  abc", "I5,F5.1", n, x);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->field, 2);
  EXPECT_EQ(err->column, 6);
  // An exponent form in an F field, and a fraction in an I field.
  EXPECT_FALSE(read_record(" 0.164E-03", "F10.3", x));
  EXPECT_FLOAT_EQ(x, 0.164e-3f);
  EXPECT_TRUE(read_record("  1.5", "I5", n));
}

// A record written by a format reads back by the same format: texts are
// passed over by their length, groups and repeat counts unrolled.
TEST(FixedColumnReading, ReadsBackWhatTheSameFormatWrote) {
  const std::string line = record("\"SSA= \",F8.5,\"  ZRX= \",E12.5,2(I3)", 0.7417, 6.033e10, 12, 7);
  EXPECT_EQ(line, "SSA=  0.74170  ZRX=  0.60330E+11 12  7");
  float ssa = 0;
  double zrx = 0;
  int a = 0, b = 0;
  EXPECT_FALSE(read_record(line, "\"SSA= \",F8.5,\"  ZRX= \",E12.5,2(I3)", ssa, zrx, a, b));
  EXPECT_FLOAT_EQ(ssa, 0.7417f);
  EXPECT_DOUBLE_EQ(zrx, 6.033e10);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 7);
  // Chosen while the program runs, a reading format is checked when used.
  const std::string counts = "   12   34";
  EXPECT_THROW(read_record(counts, runtime_format("I5/I5"), a, b), std::logic_error);
  EXPECT_THROW(read_record(counts, runtime_format("F5.1"), a), std::logic_error);
  EXPECT_THROW(read_record(counts, runtime_format("F8"), ssa), std::logic_error);
}

}  // namespace
}  // namespace qv
