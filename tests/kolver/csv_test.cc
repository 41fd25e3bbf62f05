// KOLVER on CSV files from analysers and spreadsheets: with and without a
// heading, comma, semicolon or tab separated, CR LF, sizes in any order,
// extra columns; each gives the same points, and the same QV data file, as
// the plain form of the same points. Rows it can't read are named by line.
#include "kolver/csv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/qvfile.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing::HasSubstr;

// The plain form: 10 um 10 %, 100 um 50 %, 1000 um 100 %.
const std::vector<std::string> kPlain = {"", "    3", "   10.0   10.0", "  100.0   50.0", " 1000.0  100.0"};

struct CsvCase {
  const char* name;
  std::vector<std::string> lines;
};

const CsvCase kSameAsPlain[] = {
    {"comma, heading row", {"Size (um),CPFT (%)", "10,10", "100,50", "1000,100"}},
    {"no heading", {"10,10", "100,50", "1000,100"}},
    {"semicolon, quoted heading", {"\"Size; um\";\"CPFT\"", "10;10", "100;50", "1000;100"}},
    {"tab, extra columns", {"size\tcpft\tpass", "10\t10\tx", "100\t50\tx", "1000\t100\tx"}},
    {"largest first, blanks around", {"size , cpft", " 1000.0 , 100 ", " 100 , 50.0", "1E1,1.0E+01", ""}},
    {"empty spreadsheet rows", {"10;10;;", ";;;", "100;50;;", "1000;100;;", ";;;"}},
};

TEST(KolverCsv, VariantsGiveThePointsOfThePlainForm) {
  const auto plain = *kolver::read_size_cpft(kPlain);
  for (const CsvCase& c : kSameAsPlain) {
    const auto read = kolver::read_csv_points(c.lines);
    ASSERT_TRUE(read.ok())
        << c.name << ": " << read.refusal().message;
    const auto& csv = *read;
    ASSERT_EQ(csv.count, plain.count) << c.name;
    for (int i = 1; i <= plain.count; ++i) {
      EXPECT_EQ(csv.size[static_cast<std::size_t>(i)], plain.size[static_cast<std::size_t>(i)]) << c.name;
      EXPECT_EQ(csv.cpft[static_cast<std::size_t>(i)], plain.cpft[static_cast<std::size_t>(i)]) << c.name;
    }
    EXPECT_EQ(csv.header.shape_factor, 0.0f) << "the shape factor is asked";
  }
}

TEST(KolverCsv, RowsItCantReadAreNamedByLine) {
  struct Case {
    std::vector<std::string> lines;
    int line;
    const char* what;
  };
  const Case cases[] = {
      {{"size;cpft", "10;10", "100,5;50", "1000;100"}, 3, "decimal comma"},
      {{"size,cpft", "10,10", "abc,50", "1000,100"}, 3, "\"abc\" is not a number"},
      // With commas between the fields, 100,5 is two fields: a row too many.
      {{"size,cpft", "10,10", "100,5,50", "1000,100"}, 3, "decimal comma (1,5) would split"},
      {{"10,10", "100,5,50", "1000,100"}, 2, "decimal comma (1,5) would split"},
      {{"size,cpft", "10,10", "100", "1000,100"}, 3, "one field"},
      {{"size,cpft", "10,10", "100,", "1000,100"}, 3, "CPFT is missing"},
      {{"size,cpft", "10,10", "1 00,50", "1000,100"}, 3, "not a number"},
      {{"size,cpft", "100,50", "10,10", "100,60", "1000,100"}, 4, "also on line 2"},
      {{"size,cpft", "1000,90", "10,10", "100,50"}, 2, "not 100"},      // the largest size's CPFT
      {{"size,cpft", "10,60", "100,50", "1000,100"}, 3, "CPFTs fall"},  // sorted by size, 50 follows 60
      {{"size,cpft", "1000,100"}, 3, "two or more"},
  };
  for (const Case& c : cases) {
    const auto read = kolver::read_csv_points(c.lines);
    ASSERT_TRUE(!read.ok()) << c.what;
    const qv::Refusal& e = read.refusal();
    EXPECT_EQ(e.line, c.line) << e.message;
    EXPECT_THAT(e.message, HasSubstr(c.what));
  }
}

TEST(KolverCsv, NamesEndingInCsvInAnyCase) {
  EXPECT_TRUE(kolver::is_csv_name("powder.csv"));
  EXPECT_TRUE(kolver::is_csv_name("QV0007.CSV"));
  EXPECT_TRUE(kolver::is_csv_name("qv export.Csv "));
  EXPECT_FALSE(kolver::is_csv_name("powder.csv.txt"));
  EXPECT_FALSE(kolver::is_csv_name("QV0001.DAT"));
}

// The real program: each CSV variant, and the plain file, converted with the
// same shape factor and label, give the same QV data file. A CSV named with
// "QV" is not taken as a QV data file: its label is asked.
TEST(KolverCsv, TheProgramWritesTheSameFileAsForThePlainForm) {
  qv_test::ScratchDir dir;
  dir.write("QVNAME.DAT", "QV0001.DAT\n");
  dir.write_lines("plain.txt", kPlain);
  struct File {
    std::string name;
    std::vector<std::string> lines;
    std::string line_end;
  };
  const std::vector<File> files = {
      {"plain.txt", kPlain, "\n"},
      {"sheet.csv", {"Size (um),CPFT (%)", "10,10", "100,50", "1000,100"}, "\n"},
      {"QV_EXPORT.CSV", {"1000;100;x", "10;10;x", "100;50;x"}, "\r\n"},
      {"tabs.Csv", {"size\tcpft", "10\t10", "100\t50", "1000\t100", "\x1a"}, "\r\n"},
  };
  std::vector<std::string> answers = {"y"};
  for (std::size_t k = 0; k < files.size(); ++k) {
    dir.write_lines(files[k].name, files[k].lines, files[k].line_end);
    answers.insert(answers.end(), {files[k].name, "1.37", "POWDER 7", k + 1 < files.size() ? "y" : "n"});
  }
  const qv_test::ProgramRun r = qv_test::run_program("kolver", dir.path(), answers);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string reference = dir.read("QV0001.DAT");
  ASSERT_THAT(reference, HasSubstr("POWDER 7"));
  for (const char* name : {"QV0002.DAT", "QV0003.DAT", "QV0004.DAT"}) EXPECT_EQ(dir.read(name), reference) << name;
}

TEST(KolverCsv, TheProgramNamesABadRowAndAsksAgain) {
  qv_test::ScratchDir dir;
  dir.write("QVNAME.DAT", "QV0001.DAT\n");
  dir.write_lines("bad.csv", {"size;cpft", "10;10", "100,5;50", "1000;100"}, "\r\n");
  dir.write_lines("good.csv", {"size;cpft", "10;10", "100.5;50", "1000;100"}, "\r\n");
  const qv_test::ProgramRun r =
      qv_test::run_program("kolver", dir.path(), {"y", "bad.csv", "good.csv", "1.37", "POWDER 7", "n"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("bad.csv, line 3: the size \"100,5\" has a decimal comma"));
  EXPECT_TRUE(dir.exists("QV0001.DAT"));
}

}  // namespace
