// The built program run on a file of answers in a scratch directory, as a
// user runs it for batch work; the QV data files it leaves are checked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/qvfile.h"
#include "export_maker.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch_dir.h"

namespace gravulo {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class GravuloProgram : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(dir_ / "QVNAME.DAT") << "QV0041.DAT\n"; }

  // Runs gravulo with the answers; returns its exit status, keeps its output.
  int run(const std::vector<std::string>& answers) {
    const qv_test::ProgramRun r = qv_test::run_program("gravulo", dir_, answers);
    screen_ = r.out;
    return r.status;
  }

  static testing::SettlingRun andreasen(double top_um, double modulus) {
    testing::SettlingRun run;
    run.cpft = [=](double d) { return d >= top_um ? 100.0 : 100.0 * std::pow(d / top_um, modulus); };
    run.top_um = top_um;
    return run;
  }

  qv_test::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
  std::string screen_;
};

TEST_F(GravuloProgram, ConvertsACrLfExportIntoAQvDataFile) {
  const testing::SettlingRun settling = andreasen(80, 0.5);
  testing::write_export(dir_ / "S0007.DAT", testing::export_lines(testing::settle(settling)), /*crlf=*/true);
  ASSERT_EQ(run({"Y", "S0007.DAT", "1.24", "N", "ROOT TWO 80", "N"}), 0) << screen_;
  EXPECT_THAT(screen_, HasSubstr("\nThe file called S0007.DAT"));
  EXPECT_THAT(screen_, HasSubstr("This data has been stored in QV0041.DAT"));
  EXPECT_EQ(qv::read_text_lines(dir_ / "QVNAME.DAT")->front(), "QV0042.DAT");

  const auto lines = qv::read_text_lines(dir_ / "QV0041.DAT");
  ASSERT_TRUE(lines);
  const qv::QvPoints file = qv::read_qv_points("QV0041.DAT", *lines);
  EXPECT_EQ(file.header.label, "ROOT TWO 80 ");
  EXPECT_FLOAT_EQ(file.header.shape_factor, 1.24f);
  EXPECT_GT(file.header.ssa, 0);
  // The grid from 87.896 um (CPFT 100, the grid size above 80 um) down past
  // 0.5 um, each CPFT that of 100 (D/80)^0.5 within the export's and the
  // file's rounding.
  EXPECT_NEAR(file.size[1], 87.896, 0.001);
  EXPECT_FLOAT_EQ(file.cpft[1], 100.0f);
  EXPECT_NEAR(file.size[file.count], 0.482, 0.001);
  EXPECT_EQ(file.count, 31);
  for (int k = 2; k <= file.count; ++k) {
    EXPECT_NEAR(file.cpft[k], settling.cpft(file.size[k]), 0.03) << file.size[k] << " um";
  }
  for (const std::string& line : *lines) EXPECT_THAT(line, ::testing::Not(HasSubstr("nan")));
}

TEST_F(GravuloProgram, RefusedExportsAreAskedAgainAndSmoothedRecordsStored) {
  testing::write_export(dir_ / "S0001.DAT", testing::export_lines(testing::settle(andreasen(60, 0.6))));
  testing::ExportData wrong = testing::settle(andreasen(60, 0.6));
  wrong.liquid_density_g_cm3 = 3.0;
  testing::write_export(dir_ / "HEAVY.DAT", testing::export_lines(wrong));
  testing::write_export(dir_ / "TEXT.DAT", testing::export_lines(wrong), false, {{400, "  12 s"}, {401, " twelve"}});
  const std::vector<std::string> answers = {
      "N", "",                                   // the introduction, one screen
      "TEXT.DAT", "1",                          // a time that is not an integer
      "HEAVY.DAT", "1",                         // a liquid denser than the sample
      "S0001.DAT", "1", "Y", "F", "N", "FILTERED", "1",
      "S0001.DAT", "1", "Y", "P", "30", "8", "POLYNOMIAL", "0"};
  ASSERT_EQ(run(answers), 0) << screen_;
  EXPECT_THAT(screen_, HasSubstr("TEXT.DAT, line 401: \"twelve\" is not an integer."));
  EXPECT_THAT(screen_, HasSubstr("HEAVY.DAT, line 10: the sample density 2.65 g/cm3 is not above the liquid\n"
                                 "density 3 g/cm3"));
  EXPECT_THAT(screen_, HasSubstr("The degree of the polynomial must be 0 to 24; 30 was given."));
  for (const char* name : {"QV0041.DAT", "QV0042.DAT"}) {
    const auto lines = qv::read_text_lines(dir_ / name);
    ASSERT_TRUE(lines) << name;
    const qv::QvPoints file = qv::read_qv_points(name, *lines);
    EXPECT_FLOAT_EQ(file.cpft[1], 100.0f) << name;
    for (int k = 2; k <= file.count; ++k) {
      EXPECT_NEAR(file.cpft[k], 100.0 * std::pow(file.size[k] / 60.0, 0.6), 0.5) << name << " " << file.size[k];
    }
  }
  EXPECT_FALSE(fs::exists(dir_ / "QV0043.DAT"));
}

TEST_F(GravuloProgram, AnswersThatRunOutEndTheProgramWithoutAFile) {
  testing::write_export(dir_ / "S0001.DAT", testing::export_lines(testing::settle(andreasen(80, 0.5))));
  EXPECT_NE(run({"Y", "S0001.DAT", "1", "N"}), 0);
  EXPECT_FALSE(fs::exists(dir_ / "QV0041.DAT"));
  EXPECT_EQ(qv::read_text_lines(dir_ / "QVNAME.DAT")->front(), "QV0041.DAT");
}

}  // namespace
}  // namespace gravulo
