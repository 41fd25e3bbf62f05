// Reading a data file as FITRON does, the lines that go back, and the
// rewrite that never loses the file.
#include "fitron/datafile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

#include "common/fields.h"
#include "common/qvfile.h"
#include "tests/support/scratch_dir.h"
#include "zv_files.h"
#include "common/fatal.h"

namespace {

namespace fs = std::filesystem;
using qv_test::read_file;
using qv_test::write_lines;

// Each case is checked twice: as exact text, and by reading the text back through the fixed
// columns. The sums 0.0009765625 (2 to the power -10) and 0.5 are exact in a float, so all eight
// printed digits are predictable.
TEST(CountLine, CarriesTheFittedValuesInItsColumns) {
  struct Case {
    int count;
    fitron::ZvPoint p;
    float sum;
    const char* line;
  } cases[] = {
      {28, {93, 0.997f, 0.39f}, 0.0009765625f,
       "   28       LEAST SQS DL=    93.000 Ds=0.997 n=0.3900 SUM SQS= 0.97656250D-03"},
      // A Ds of 20 um keeps its digits instead of asterisks.
      {31, {2963, 20, 0.605f}, 0.5f, "   31       LEAST SQS DL=  2963.000 Ds=20.00 n=0.6050 SUM SQS= 0.50000000D+00"},
  };
  for (const auto& c : cases) {
    const std::string line = fitron::fitted_count_line(c.count, c.p, c.sum);
    EXPECT_EQ(line, c.line);
    // The width is the sum of the format's fields: 5+20+10+4+5+3+6+9+15 = 77.
    EXPECT_EQ(line.size(), 77u);
    // The columns ZRX reads: I5,20X,F10.3,4X,F5.3,3X,F6.4,9X,D15.8.
    int count = 0;
    float dl = 0, ds = 0, n = 0;
    double sum = 0;
    // A value returned here means the read failed. The assertion then ends the test, as the checks
    // below would only compare the zeros set above.
    ASSERT_FALSE(qv::read_record(line, "I5,20X,F10.3,4X,F5.3,3X,F6.4,9X,D15.8", count, dl, ds, n, sum).has_value());
    EXPECT_EQ(count, c.count);
    EXPECT_FLOAT_EQ(dl, c.p.dl_um);
    // Ds has a five-column field, so 0.997 gets three decimals but 20 only two. The tolerance is
    // absolute for that reason.
    EXPECT_NEAR(ds, c.p.ds_um, 1e-3);
    EXPECT_NEAR(sum, c.sum, 1e-9);
  }
}

// Row i of the table, counted from 1, is lines[i + 1], because the label and the count line come
// first. With 28 rows, index 28 is the coarsest size, where the CPFT reaches 100.
TEST(DataFile, GoesBackWithEveryLineAtItsWidth) {
  const auto lines = fitron_test::zv_file_lines("ZV 100/1/.37", 100, 1, 0.37);
  const auto file = fitron::parse_data_file("QV0001.DAT", lines);
  EXPECT_EQ(file.rows.count, 28);
  EXPECT_FLOAT_EQ(file.rows.size_um[1], 0.964f);  // the short row, finest first
  EXPECT_FLOAT_EQ(file.rows.cpft[1], 0);
  EXPECT_FLOAT_EQ(file.rows.cpft[28], 100);

  const auto out = fitron::rewritten_lines(file, {93, 0.997f, 0.39f}, 0.001f);
  // The loop below indexes both vectors by the same i, so unequal lengths have to stop the test
  // here.
  ASSERT_EQ(out.size(), lines.size());
  // The label has a width of its own, 66 columns, where the rows get 76.
  EXPECT_EQ(out[0], qv::format_a(lines[0], 66));
  // Five columns of count and twenty of fixed text make 25. The fitted values after them are
  // covered by the CountLine test.
  EXPECT_EQ(out[1].substr(0, 25), "   28       LEAST SQS DL=");
  // The rows are compared with the text that was read, so a row printed anew from its parsed
  // numbers would fail if its spacing or digits changed.
  for (size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(out[i], qv::format_a(lines[i], 76)) << i;
}

TEST(DataFile, AnUnreadableFileIsNamedWithItsLine) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int line;
  } cases[] = {
      {"an empty file", {}, 1},
      {"no count line", {"LABEL"}, 2},
      {"a count line without a number", {"LABEL", "  abc"}, 2},
      {"a count of 0", {"LABEL", "    0"}, 2},
      {"a count above 100", {"LABEL", "  101"}, 2},
      {"a row that isn't numbers", {"LABEL", "    2", "     1.000     0.00", "     2.000    1x.00"}, 4},
      {"a row with one number", {"LABEL", "    2", "     1.000"}, 3},
      {"fewer rows than the count", {"LABEL", "    3", "     1.000     0.00", "     2.000   100.00"}, 5},
      // Rows that are no distribution.
      {"a CPFT above 100", {"ONE", "    1", "15.000 1E12"}, 3},
      {"a negative CPFT", {"LABEL", "    2", "     1.000    -1.00", "     2.000   100.00"}, 3},
      {"a size of 0", {"LABEL", "    2", "     0.000     0.00", "     2.000   100.00"}, 3},
      {"sizes that fall", {"LABEL", "    3", "     1.000     0.00", "     4.000    50.00", "     2.000   100.00"}, 5},
      {"two rows at one size", {"LABEL", "    2", "     2.000    10.00", "     2.000   100.00"}, 4},
      {"a last CPFT of 150", {"LABEL", "    2", "     1.000    10.00", "     2.000   150.00"}, 4},
      {"a last CPFT below 100", {"LABEL", "    2", "     1.000    10.00", "     2.000    99.99"}, 4},
  };
  for (const auto& c : cases) {
    try {
      fitron::parse_data_file("QV0007.DAT", c.lines);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": read without complaint";
    } catch (const qv::FileFormatError& e) {
      EXPECT_EQ(e.file, "QV0007.DAT") << c.what;
      EXPECT_EQ(e.line, c.line) << c.what;
    }
  }
}

// Directory order is unspecified, hence the sort. A leftover temporary file would appear here
// under whatever name it had.
std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Rewrite, ReplacesTheContentAndKeepsThePermissions) {
  const qv_test::ScratchDir scratch("fitron_rewrite_replaces");
  const fs::path dir = scratch.path();
  write_lines(dir / "QV0001.DAT", {"old", "content", "here"});
  // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so permissions
  // that were not carried over would show.
  fs::permissions(dir / "QV0001.DAT", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  qv::replace_file_lines(dir / "QV0001.DAT", {"new", "lines"});
  EXPECT_EQ(read_file(dir / "QV0001.DAT"), "new\nlines\n");
  EXPECT_EQ(fs::status(dir / "QV0001.DAT").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"QV0001.DAT"});
}

TEST(Rewrite, AWriteProtectedFileIsLeftAsItWas) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
  const qv_test::ScratchDir scratch("fitron_rewrite_protected");
  const fs::path dir = scratch.path();
  write_lines(dir / "QV0001.DAT", {"old", "content"});
  fs::permissions(dir / "QV0001.DAT", fs::perms::owner_read | fs::perms::group_read);
  // On POSIX a rename needs write permission on the directory, not on the file it replaces. The
  // directory is writable here, so the refusal has to come from the file's own mode.
  EXPECT_THROW(qv::replace_file_lines(dir / "QV0001.DAT", {"new"}), qv::FatalError);
  EXPECT_EQ(read_file(dir / "QV0001.DAT"), "old\ncontent\n");
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"QV0001.DAT"});
}

TEST(Rewrite, AFailureMidwayLeavesTheFileAsItWas) {
  const qv_test::ScratchDir scratch("fitron_rewrite_fails");
  const fs::path dir = scratch.path();
  write_lines(dir / "QV0001.DAT", {"header", "    2", "row 1", "row 2"});
  const std::string before = read_file(dir / "QV0001.DAT");
  // The callback receives the number of lines written so far. Throwing at 2 of 4 stops the rewrite
  // with "a" and "b" out and "c" and "d" still to come.
  const auto fail_after_two = [](size_t written) {
    if (written == 2) throw std::runtime_error("disk full");
  };
  EXPECT_THROW(qv::replace_file_lines(dir / "QV0001.DAT", {"a", "b", "c", "d"}, fail_after_two),
               std::runtime_error);
  // Writing in place would have lost the old rows by now.
  EXPECT_EQ(read_file(dir / "QV0001.DAT"), before);
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"QV0001.DAT"});
}

TEST(RewriteDeathTest, AProgramKilledMidwayLeavesTheFileIntact) {
  // In this style the child process runs the test binary again from the start of this test,
  // instead of continuing from a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const qv_test::ScratchDir scratch("fitron_rewrite_killed");
  const fs::path dir = scratch.path();
  write_lines(dir / "QV0001.DAT", {"header", "    2", "row 1", "row 2"});
  const std::string before = read_file(dir / "QV0001.DAT");
  const auto killed_after_two = [](size_t written) {
    // _Exit runs no destructors and no atexit handlers, so unlike the exception above it gives the
    // rewrite no chance to tidy up after itself.
    if (written == 2) std::_Exit(9);
  };
  // The rewrite runs and dies in the child; the parent carries on and inspects the directory.
  // Status 9 shows that the callback ended it, not a normal return.
  EXPECT_EXIT(qv::replace_file_lines(dir / "QV0001.DAT", {"a", "b", "c", "d"}, killed_after_two),
              ::testing::ExitedWithCode(9), "");
  EXPECT_EQ(read_file(dir / "QV0001.DAT"), before);
  // The half-written new file had no name: nothing is left behind.
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"QV0001.DAT"});
  // An interrupted rewrite must not block the next one.
  qv::replace_file_lines(dir / "QV0001.DAT", {"new"});
  EXPECT_EQ(read_file(dir / "QV0001.DAT"), "new\n");
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"QV0001.DAT"});
}

TEST(Rewrite, AMissingFileIsNamed) {
  const qv_test::ScratchDir scratch("fitron_rewrite_missing");
  const fs::path dir = scratch.path();
  // Only an existing file can be replaced: the call throws and creates nothing under that name or
  // any other.
  EXPECT_THROW(qv::replace_file_lines(dir / "QV0404.DAT", {"x"}), qv::FatalError);
  EXPECT_TRUE(files_in(dir).empty());
}

}  // namespace
