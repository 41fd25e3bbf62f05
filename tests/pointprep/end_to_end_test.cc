// The pointprep program itself, run on a file of answers in a scratch
// directory holding PLNAME.DAT: the plot files it leaves and its screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/fields.h"
#include "common/qvfile.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the program once on a prepared conversation and compares what it leaves with expected text
// held in the test. PLNAME.DAT supplies the name for the plot files, so it must be written before
// the run. The data table, its description file, the advanced name and the closing screen record
// are then checked in turn.
TEST(PointprepProgram, TwoLinesWithCorrectionsGiveBothFiles) {
  const qv_test::ScratchDir scratch("pointprep_run");
  const fs::path dir = scratch.path();
  std::ofstream(dir / "PLNAME.DAT") << "PL0041.DAT\n";
  // Point 3 of Body A is first 1200 -1 and is then replaced by 1350 9.5. The added point 4 repeats
  // X 1400 with Y 13, yet the table below must keep the earlier 12.5.
  const std::string answers =
      "2\n"
      "Firing shrinkage\nby temperature\n"
      "Body A\n3\n1400 12.5\n1300 8\n1200 -1\n"
      "-2\n3\n1350 9.5\n4\n1400 13\n0\n"  // correct point 3, add a repeated X
      "Body B\n2\n1300 7\n1250 6\n0\n"
      "Kiln 1\nfired in air\n"
      "Kiln 2\nfired in nitrogen\n"
      "n\n";
  const qv_test::ProgramRun run = qv_test::run_program("pointprep", dir, answers);
  ASSERT_EQ(run.status, 0);

  auto data = *qv::read_text_lines(dir / "PL0041.DAT");
  // Six heading records, then one row per distinct X in rising order, whatever the order of entry.
  // Both bodies have a point at 1300 and share that row; elsewhere the body without a value gets
  // 15 blanks.
  const std::vector<std::string> expected{
      " " + qv::format_a("Firing shrinkage", 80),
      "",
      " " + qv::format_a("by temperature", 80),
      "",
      std::string(16, ' ') + "Body A         Body B      ",
      std::string(16, ' ') + "Body A         Body B      ",
      " 0.12500D+04   " + std::string(15, ' ') + " 0.60000D+01   ",
      " 0.13000D+04    0.80000D+01    0.70000D+01   ",
      " 0.13500D+04    0.95000D+01   " + std::string(15, ' '),
      " 0.14000D+04    0.12500D+02   " + std::string(15, ' '),
  };
  EXPECT_EQ(data, expected);

  auto def = *qv::read_text_lines(dir / "PL0041.DEF");
  const std::vector<std::string> expected_def{
      " File PL0041.DAT                     contains the following:",
      "     Line #1 labeled: Body A      ",
      " " + qv::format_a("Kiln 1", 80),
      " " + qv::format_a("fired in air", 80),
      "     Line #2 labeled: Body B      ",
      " " + qv::format_a("Kiln 2", 80),
      " " + qv::format_a("fired in nitrogen", 80),
  };
  EXPECT_EQ(def, expected_def);
  // Using PL0041 moves the stored name on by one for the next plot.
  EXPECT_EQ(*qv::read_text_lines(dir / "PLNAME.DAT"), std::vector<std::string>{"PL0042.DAT"});
  auto screen = qv_test::screen_lines(run.out);
  EXPECT_NE(std::find(screen.begin(), screen.end(), qv::format_a("This data is stored on PL0041.DAT", 53)),
            screen.end());
}

}  // namespace
