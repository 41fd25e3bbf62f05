// The curveprep program itself, run on files of answers in a scratch
// directory holding PLNAME.DAT and files written by the suite's data-entry
// and particle-number programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/fields.h"
#include "common/qvfile.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class CurveprepRun : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_ / "PLNAME.DAT") << "PL0007.DAT\n";
    const fs::path data = fs::path(QV_SOURCE_DIR) / "tests/curveprep/data";
    fs::copy_file(data / "zv100_datumo.dat", dir_ / "QV0001.DAT");
    fs::copy_file(data / "dl20_zrx.dat", dir_ / "QV0002.DAT");
  }
  // Runs curveprep on the answers; returns its exit status, keeps its screen.
  int run(const std::string& answers) { return run_program("curveprep", answers); }
  // Runs another program of the suite in the same directory.
  int run_program(const std::string& program, const std::string& answers) {
    const qv_test::ProgramRun r = qv_test::run_program(program, dir_, answers, qv_test::Output::Separate);
    screen_ = r.out;
    return r.status;
  }
  std::vector<std::string> lines(const std::string& name) { return *qv::read_text_lines(dir_ / name); }
  std::vector<std::string> rows(const std::string& name) {
    auto l = lines(name);
    return {l.begin() + 6, l.end()};
  }
  // X of each row, checked to rise from row to row.
  void expect_ascending(const std::vector<std::string>& rows) {
    double last = -1;
    for (const std::string& r : rows) {
      double x = 0;
      ASSERT_TRUE(qv::parse_number(r.substr(0, 10), x)) << r;
      EXPECT_GT(x, last) << r;
      last = x;
    }
  }
  qv_test::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
  std::string screen_;
};

TEST_F(CurveprepRun, SizeDistributionOfADataEntryFile) {
  ASSERT_EQ(run("1\n1\nQV0001.DAT\nZ-V model\nDL 100, Ds 1, n 0.37\nn\nn\n"), 0);
  auto r = rows("PL0007.DAT");
  // 28 rows in the file; the 0 % row at 0.964 um is not plotted.
  ASSERT_EQ(r.size(), 27u);
  EXPECT_EQ(r.front(), "     1.147        1.160     ");
  EXPECT_EQ(r.back(), "   104.555      100.000     ");  // the grid size above DL
  expect_ascending(r);
  EXPECT_EQ(lines("PL0007.DAT")[4], std::string(13, ' ') + "ZV 100/1/.37");
  EXPECT_EQ(lines("PL0007.DEF"),
            (std::vector<std::string>{" File PL0007.DAT                     contains the following:",
                                      "     Line #,1 - QV0001.DAT                     labeled: ZV 100/1/.37"}));
  EXPECT_EQ(lines("PLNAME.DAT"), std::vector<std::string>{"PL0008.DAT"});
}

TEST_F(CurveprepRun, DistributionAndHistogramOfTwoFiles) {
  ASSERT_EQ(run("3\n2\nQV0001.DAT\nQV0002.DAT\nPSD and histogram\n\nn\nn\nn\n"), 0);
  auto l = lines("PL0007.DAT");
  EXPECT_EQ(l[4], std::string(13, ' ') + "ZV 100/1/.37 Cume   ZV 100/1/.37 Hist   DL TWENTY Cume      DL TWENTY Hist      ");
  EXPECT_EQ(l[5], l[4]);
  auto r = rows("PL0007.DAT");
  EXPECT_LE(r.size(), 100u);
  expect_ascending(r);
  // The first rows come from the finer, second file: its two columns only.
  EXPECT_EQ(r.front(), "     0.050" + std::string(3 + 40, ' ') + "     0.380" + std::string(10, ' ') +
                           "     0.380" + std::string(10, ' '));
  EXPECT_EQ(lines("PL0007.DEF").size(), 5u);
}

TEST_F(CurveprepRun, ZrxVersusSizeKeepsOnlyTheRange) {
  ASSERT_EQ(run("5\n1\nQV0002.DAT\nZRX\n\nn\nn\n"), 0);
  auto r = rows("PL0007.DAT");
  // Cumulative numbers from 0.327E+15 down to 0.143E+09 are plotted; the
  // 0.767E+08, 0.345E+08 and 0.782E+07 of the coarsest sizes are not.
  ASSERT_EQ(r.size(), 33u);
  EXPECT_EQ(r.front(), "     0.050     0.33D+15     ");
  EXPECT_EQ(r.back().substr(10), "     0.14D+09     ");
  expect_ascending(r);
}

TEST_F(CurveprepRun, ZrxVersusSizeOfACoarsePowderIsAGraphWithoutRows) {
  // A Z-V powder from 300 to 3000 um: at most a few thousand particles per
  // cc, so every cumulative number lies below the 1.0E8 the plot starts at.
  std::ofstream(dir_ / "QVNAME.DAT") << "QV0003.DAT\n";
  ASSERT_EQ(run_program("datumo", "y\nz\nCOARSE\n1\n3000,300,0.5\nn\n"), 0);
  ASSERT_EQ(run("5\n1\nQV0003.DAT\nCoarse powder\nZRX\nn\nn\n"), 0);
  const std::string legend = std::string(13, ' ') + "COARSE      ";
  EXPECT_EQ(lines("PL0007.DAT"), (std::vector<std::string>{" " + qv::format_a("Coarse powder", 80), "",
                                                           " " + qv::format_a("ZRX", 80), "", legend, legend}));
  EXPECT_EQ(lines("PL0007.DEF").size(), 2u);
  EXPECT_EQ(lines("PLNAME.DAT"), std::vector<std::string>{"PL0008.DAT"});
  auto screen = qv_test::screen_lines(screen_);
  EXPECT_NE(std::find(screen.begin(), screen.end(),
                      " No point of these lines lies in the plot's range: the graph has no rows."),
            screen.end());
}

TEST_F(CurveprepRun, IpsVersusWeightSolids) {
  ASSERT_EQ(run("7\n1\nQV0002.DAT\nIPS\n\nn\nn\n"), 0);
  auto r = rows("PL0007.DAT");
  // 28 lines in the IPS table; the last (IPS 5 nm) is an empty point.
  ASSERT_EQ(r.size(), 27u);
  EXPECT_EQ(r.front(), "    26.770     1631.000     ");
  EXPECT_EQ(r.back(), "    96.360       13.000     ");
  expect_ascending(r);
}

TEST_F(CurveprepRun, FileWithoutIpsTableEndsWithAMessage) {
  EXPECT_NE(run("8\n1\nQV0001.DAT\nIPS\n\nn\n"), 0);
  auto screen = qv_test::screen_lines(screen_);
  EXPECT_NE(std::find(screen.begin(), screen.end(), " The file called QV0001.DAT                     does not contain"),
            screen.end());
  EXPECT_FALSE(fs::exists(dir_ / "PL0007.DAT"));
  EXPECT_FALSE(fs::exists(dir_ / "PL0007.DEF"));
}

}  // namespace
