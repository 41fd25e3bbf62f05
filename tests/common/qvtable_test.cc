// The whole-file reader: every column of every row, the short row's empty
// fields, FITRON's count line, and the files other applications write.
#include "common/qvtable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using testing::HasSubstr;

// A DATUMO file (Z-V 100/1/0.37, its three finest rows and its last), and
// the same rows as KOLVER writes them, the short row with its porosity.
const std::vector<std::string> kDatumo = {
    "ZV 100/1/.37          SSA=  0.74167  ZRX=  0.60330E+11  SF=  1.00",
    "    4",
    "     0.964     0.00",
    "     1.147     1.16     1.16   0.06608     0.74     7.66 0.190E+11 0.603E+11",
    "     1.364     2.71     1.55   0.07444     0.68     8.17 0.151E+11 0.413E+11",
    "   104.555   100.00     5.70   0.00357     0.00    40.00 0.124E+06 0.124E+06",
};

TEST(QvTable, ReadsEveryColumnAndKnowsTheShortRowsEmptyFields) {
  const QvTable t = read_qv_table("QV0001.DAT", kDatumo);
  EXPECT_EQ(t.header.label, "ZV 100/1/.37");
  EXPECT_FLOAT_EQ(t.header.ssa, 0.74167f);
  EXPECT_FALSE(t.ssa_blank || t.zrx_blank || t.shape_factor_blank || t.average_shape_factor);
  EXPECT_EQ(t.count_line.count, 4);
  EXPECT_FALSE(t.count_line.fit);
  ASSERT_EQ(t.rows.size(), 4u);
  EXPECT_EQ(t.rows[0].line, 3);
  EXPECT_TRUE(t.rows[0].has(0) && t.rows[0].has(1));
  for (int k = 2; k < kRowColumns; ++k) EXPECT_FALSE(t.rows[0].has(k)) << "column " << k;
  EXPECT_DOUBLE_EQ(t.rows[1].value[5], 7.66);
  EXPECT_DOUBLE_EQ(t.rows[1].value[7], 0.603E+11);
  // The field's text is kept as the file writes it, less the padding blanks, beside the parsed
  // value; printing the number again need not give 0.190E+11.
  EXPECT_EQ(t.rows[1].text[6], "0.190E+11");
  EXPECT_EQ(t.rows[3].text[0], "104.555");
}

TEST(QvTable, KolverAndTravenShortRowCarriesItsPorosity) {
  std::vector<std::string> lines = kDatumo;
  // Offsets 54 to 59 hold "  SF= ", six characters, so the swap keeps the line's length and leaves
  // 1.00 in its columns.
  lines[0].replace(54, 6, "AveSF=");
  lines[2] = "     0.964     0.00                                7.12";
  const QvTable t = read_qv_table("QV0010.DAT", lines);
  EXPECT_TRUE(t.average_shape_factor);
  EXPECT_FLOAT_EQ(t.header.shape_factor, 1.0f);
  // Column 2 is empty although column 5 is filled: each field is judged by itself, not by where
  // the row stops.
  EXPECT_FALSE(t.rows[0].has(2));
  ASSERT_TRUE(t.rows[0].has(5));
  EXPECT_DOUBLE_EQ(t.rows[0].value[5], 7.12);
}

TEST(QvTable, FitronsCountLine) {
  struct Case {
    const char* line;
    double dl, ds, n, sum;
  };
  const Case cases[] = {
      {"   28       LEAST SQS DL=    93.000 Ds=0.997 n=0.3900 SUM SQS= 0.66093053D-03", 93, 0.997, 0.39, 0.66093053e-3},
      // A small Ds in its five columns in exponent form without a point.
      {"   28       LEAST SQS DL=    20.000 Ds=35E-5 n=0.5000 SUM SQS= 0.12345678D-01", 20, 3.5e-4, 0.5, 0.12345678e-1},
  };
  for (const Case& c : cases) {
    const auto count = parse_count_line(c.line);
    // Both the result and its fit are dereferenced below, so the test must stop here when either
    // is empty.
    ASSERT_TRUE(count && count->fit) << c.line;
    EXPECT_EQ(count->count, 28);
    EXPECT_TRUE(count->plain);
    EXPECT_NEAR(count->fit->dl_um, c.dl, 1e-9);
    EXPECT_NEAR(count->fit->ds_um, c.ds, 1e-12);
    EXPECT_NEAR(count->fit->n, c.n, 1e-12);
    // The last digit of 0.66093053D-03 stands for 1e-11, so a tolerance of 1e-15 fails if a digit
    // is lost or the D exponent is misread.
    EXPECT_NEAR(count->fit->sum_of_squares, c.sum, 1e-15);
  }
  const auto alone = parse_count_line("   28");
  ASSERT_TRUE(alone);
  EXPECT_FALSE(alone->fit);
  EXPECT_TRUE(alone->plain);
  // A plot file's line of numbers starts with an integer but is no count line.
  const auto numbers = parse_count_line("    2    15.000    20.000");
  // The line still parses, so a caller must look at plain as well as at the result before taking
  // it for a count.
  ASSERT_TRUE(numbers);
  EXPECT_FALSE(numbers->plain);
  // An unreadable DL empties the whole result; it does not fall back to a count of 28 without a
  // fit.
  EXPECT_FALSE(parse_count_line("   28       LEAST SQS DL=    xx.000 Ds=0.997 n=0.3900 SUM SQS= 0.1D-03"));
}

TEST(QvTable, HandMadeRowsAreReadInFreeForm) {
  const QvTable t = read_qv_table("powder.txt", {"Powder 7", "3", "1.5\t20", "  15 60", "150.0, 100"});
  EXPECT_TRUE(t.ssa_blank && t.zrx_blank && t.shape_factor_blank);
  ASSERT_EQ(t.rows.size(), 3u);
  // size() is the row's first value and cpft() its second, while rows.size() counts rows.
  EXPECT_DOUBLE_EQ(t.rows[0].size(), 1.5);
  EXPECT_DOUBLE_EQ(t.rows[0].cpft(), 20);
  // "  15 60" in the size's ten columns is two values, not 1560.
  EXPECT_DOUBLE_EQ(t.rows[1].size(), 15);
  EXPECT_DOUBLE_EQ(t.rows[1].cpft(), 60);
  EXPECT_DOUBLE_EQ(t.rows[2].size(), 150);
  // The comma and the blank after 150.0 make one separator; taken as two, they would push 100 into
  // column 2.
  EXPECT_FALSE(t.rows[2].has(2));
}

TEST(QvTable, LinesAfterTheCountedRowsAreNotRead) {
  std::vector<std::string> lines = kDatumo;
  // The count of 4 ends the reading, not the look of what follows: the last line added here is all
  // numbers and could pass for a row.
  lines.insert(lines.end(), {"", "   Size (um)  CPFT     % in   Surf.Area  Cume SA Calc.Poros  # in    Cume #",
                             " ZRX Calculation Results:", "            10863.       1.200     12.12      26.77"});
  EXPECT_EQ(read_qv_table("QV0002.DAT", lines).rows.size(), 4u);
}

TEST(QvTable, RefusalsNameTheFileAndTheLine) {
  struct Case {
    // Counted from 1. When the file ends too early it is the line after the last: a label, a count
    // and two rows give 5.
    std::vector<std::string> lines;
    int line;
    const char* what;
  };
  std::vector<std::string> binary = kDatumo;
  binary[3][12] = '\x01';
  const Case cases[] = {
      {{}, 1, "empty"},
      {{"LABEL       x          SSA=  abc"}, 1, "SSA field"},
      {{"LABEL"}, 2, "count line"},
      {{"LABEL", "rows"}, 2, "number of rows"},
      {{"LABEL", "  101"}, 2, "1 to 100"},
      {{kDatumo.begin(), kDatumo.begin() + 4}, 5, "ends after 2 rows"},
      {{"LABEL", "    2", "     1.000     0.00", "   abc      100.00"}, 4, "a size and a CPFT"},
      {binary, 4, "not text"},
  };
  for (const Case& c : cases) {
    try {
      read_qv_table("BAD.DAT", c.lines);
      // Reached when nothing was thrown; without it a bad file that is accepted would pass its
      // case silently.
      ADD_FAILURE() << "read: " << c.what;
    } catch (const FileFormatError& e) {
      EXPECT_EQ(e.line, c.line) << e.what();
      EXPECT_THAT(e.what(), HasSubstr("BAD.DAT"));
      EXPECT_THAT(e.what(), HasSubstr(c.what));
    }
  }
}

}  // namespace
}  // namespace qv
