// Reading size-CPFT files as other applications and this suite write them,
// and refusing, with the line, what can't be converted.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kolver/input.h"

namespace {

using Lines = std::vector<std::string>;

struct Accepted {
  const char* what;
  Lines lines;
  int count;
  float smallest_size;  // index count
  float largest_size;   // index 1
  float shape_factor;
};

class KolverInputAccepted : public testing::TestWithParam<Accepted> {};

TEST_P(KolverInputAccepted, ReadsCountAndRows) {
  const Accepted& c = GetParam();
  auto read = kolver::read_size_cpft(c.lines);
  // Stops this case if the file was refused, because the lines below dereference the result.
  ASSERT_TRUE(read.ok())
      << c.what << ": " << read.refusal().message;
  const auto& f = *read;
  EXPECT_EQ(f.count, c.count) << c.what;
  // The file lists the smallest size first, while the arrays count from 1 at the largest, so the
  // rows arrive reversed. In the minimal file the row "10 40" lands at index 2 and "100 100" at
  // index 1. Checking both ends catches a read that keeps the file's order or starts at index 0.
  EXPECT_FLOAT_EQ(f.size[f.count], c.smallest_size) << c.what;
  EXPECT_FLOAT_EQ(f.size[1], c.largest_size) << c.what;
  EXPECT_FLOAT_EQ(f.cpft[1], 100) << c.what;
  EXPECT_FLOAT_EQ(f.header.shape_factor, c.shape_factor) << c.what;
}

// The third case is a fitted file with columns a plain one lacks: its count line carries text
// after the 3, its rows hold up to eight numbers of which the first two matter, and 0.164E-03 must
// read as 0.000164. In the last case the count of 2 ends the reading, so the heading that follows
// is no bad row.
INSTANTIATE_TEST_SUITE_P(
    Cases, KolverInputAccepted,
    testing::Values(
        Accepted{"minimal hand-made file", {"Sample A", "    2", "10 40", "100 100"}, 2, 10, 100, 0},
        Accepted{"tabs, commas, blank lines between and after the rows",
                 {"Sample A", "2", "", "10\t40", "\t", "100,100", "", ""},
                 2,
                 10,
                 100,
                 0},
        Accepted{"fitted count line, full rows, sizes in E10.3 form, SF on line 1",
                 {"ZV 100/1/.37          SSA=  0.74170  ZRX=  0.60330E+11  SF=  1.37",
                  "    3       LEAST SQS DL=   100.000 Ds=1.000 n=0.3700 SUM SQS= 0.12345678D-02",
                  " 0.164E-03     0.00",
                  " 0.195E-03    12.50     12.50 0.12345     1.23    37.51 0.603E+11 0.603E+11",
                  "     0.025   100.00     87.50 0.12345     1.23    40.00 0.603E+11 0.603E+11"},
                 3,
                 0.000164f,
                 0.025f,
                 1.37f},
        Accepted{"lines after the counted rows are not read",
                 {"Sample A", "2", "10 40", "100 100", "   Size (um)  CPFT", "IPS table"},
                 2,
                 10,
                 100,
                 0}));

// The line counts from 1 over the whole file, blank lines included, so it matches what an editor
// shows.
struct Refused {
  const char* what;
  Lines lines;
  int line;
  const char* says;  // part of the message
};

class KolverInputRefused : public testing::TestWithParam<Refused> {};

TEST_P(KolverInputRefused, NamesTheLine) {
  const Refused& c = GetParam();
  auto read = kolver::read_size_cpft(c.lines);
  // A fatal check, since the refusal read next exists only when the read failed.
  ASSERT_TRUE(!read.ok()) << c.what;
  const qv::Refusal& e = read.refusal();
  EXPECT_EQ(e.line, c.line) << c.what;
  EXPECT_THAT(e.message, testing::HasSubstr(c.says)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KolverInputRefused,
    testing::Values(
        Refused{"empty file", {}, 1, "empty"},
        Refused{"no count line", {"Sample A"}, 2, "no count"},
        Refused{"count line of text", {"Sample A", "ten", "10 40", "100 100"}, 2, "no count"},
        Refused{"more than 100 rows", {"Sample A", "101", "10 40"}, 2, "more than 100"},
        Refused{"a single row", {"Sample A", "1", "100 100"}, 2, "below 2"},
        Refused{"row of one number", {"Sample A", "2", "10", "100 100"}, 3, "two numbers"},
        Refused{"row with text", {"Sample A", "2", "10 40", "100 all"}, 4, "two numbers"},
        Refused{"fewer rows than the count", {"Sample A", "3", "10 40", "100 100", ""}, 6, "2 of the 3"},
        Refused{"sizes falling", {"Sample A", "3", "100 40", "10 60", "1000 100"}, 4, "do not rise"},
        Refused{"same size twice", {"Sample A", "3", "10 40", "10 60", "1000 100"}, 4, "do not rise"},
        Refused{"CPFT falling", {"Sample A", "3", "10 40", "20 30", "1000 100"}, 4, "fall"},
        Refused{"CPFT above 100", {"Sample A", "2", "10 40", "100 101"}, 4, "not 0 to 100"},
        Refused{"size of 0", {"Sample A", "2", "0 0", "100 100"}, 3, "not above 0"},
        Refused{"last CPFT not 100", {"Sample A", "2", "10 40", "100 99.99"}, 4, "not 100"},
        Refused{"all CPFT 100", {"Sample A", "2", "10 100", "100 100"}, 3, "already"},
        Refused{"label line with text in the SSA field",
                {"Sample A measured on 12 May 1994 by laser", "2", "10 40", "100 100"},
                1,
                "SSA field (columns 28-35) holds \"1994 by\""},
        Refused{"decimal comma in the SF field",
                {std::string("Sample A").append(52, ' ').append("1,37"), "2", "10 40", "100 100"},
                1,
                "SF field (columns 61-65) holds \"1,37\""}));

}  // namespace
