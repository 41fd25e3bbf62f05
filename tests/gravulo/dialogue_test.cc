// GRAVULO's dialogue driven by scripted answers: the questions in order,
// the accepted ranges, the refusals and the asking again.
#include "gravulo/dialogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/qvfile.h"
#include "export_maker.h"
#include "tests/support/hint_cases.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"

namespace gravulo {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

// Runs the dialogue in a scratch directory holding QVNAME.DAT and the
// export S0001.DAT (a powder settling with CPFT = 100 (D/80)^0.5).
class GravuloDialogue : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.enter();
    std::ofstream("QVNAME.DAT") << "QV0001.DAT\n";
    testing::SettlingRun run;
    run.cpft = [](double d) { return d >= 80 ? 100.0 : 100.0 * std::sqrt(d / 80); };
    testing::write_export("S0001.DAT", testing::export_lines(testing::settle(run)));
  }

  // The records written, carriage control included, for the answers given.
  std::vector<std::string> run_with(const std::vector<std::string>& answers) {
    qv_test::ScriptedConsole con(answers);
    try {
      run(con);
    } catch (const qv::EndOfInput&) {
      ended_early_ = true;
    }
    return con.log();
  }

  static int count(const std::vector<std::string>& log, const std::string& record) {
    return static_cast<int>(std::count(log.begin(), log.end(), record));
  }

  qv_test::ScratchDir dir_;
  bool ended_early_ = false;
};

// Skip the remarks, the export, shape factor 1, no smoothing, a label, no more.
const std::vector<std::string> kPlainRun = {"Y", "S0001.DAT", "1", "N", "TEST POWDER", "N"};

TEST_F(GravuloDialogue, OneConversionFromNameToStoredFile) {
  const auto log = run_with(kPlainRun);
  EXPECT_FALSE(ended_early_);
  EXPECT_THAT(log, Contains(" Enter the full Sedigraph 5100"));
  EXPECT_THAT(log, Contains("                S####.DAT file name : "));
  EXPECT_THAT(log, Contains(" The file called S0001.DAT                      contains the following headings:"));
  EXPECT_THAT(log, Contains("          SEDIGRAPH 5100 V1.02" + std::string(21, ' ')));
  EXPECT_THAT(log, Contains("          LIQUID: WATER  RUN 12" + std::string(30, ' ')));
  EXPECT_THAT(log, Contains("  Do you want this raw data smoothed?  "));
  EXPECT_THAT(log, Contains(" Enter a 12 character label to be included in the QV file: "));
  EXPECT_THAT(log, Contains(" This data has been stored in QV0001.DAT          "));
  EXPECT_THAT(log, Contains(" Do you want to enter another size distribution? "));
  // No SSA line after the stored line, as DATUMO would show.
  for (const std::string& r : log) EXPECT_THAT(r, ::testing::Not(HasSubstr("Calculated SSA")));
  ASSERT_TRUE(fs::exists("QV0001.DAT"));
  const auto lines = qv::read_text_lines("QV0001.DAT");
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->front().substr(0, 12), "TEST POWDER ");
  EXPECT_EQ(lines->front().substr(54), "  SF=  1.00");
  EXPECT_EQ(qv::read_text_lines("QVNAME.DAT")->front(), "QV0002.DAT");
}

TEST_F(GravuloDialogue, SkipQuestionIsStrictAndTheIntroductionIsOneScreen) {
  const auto log = run_with({"", "x", "N", "", "S0001.DAT", "1", "N", "A", "N"});
  EXPECT_FALSE(ended_early_);
  EXPECT_EQ(count(log, " Do you want to skip the introductory remarks? (Y or N) "), 3);
  EXPECT_EQ(count(log, "                     RETURN to continue "), 1);
  EXPECT_THAT(log, Contains(HasSubstr("CONV51.EXE")));
}

TEST_F(GravuloDialogue, OneMeansNoToSmoothingAndYesToAnother) {
  const auto log = run_with({"Y", "S0001.DAT", "1", "1", "FIRST", "1", "S0001.DAT", "2", "n", "SECOND", "0"});
  EXPECT_FALSE(ended_early_);
  EXPECT_EQ(count(log, " Do you want the data digitally filtered (F)"), 0);
  EXPECT_TRUE(fs::exists("QV0001.DAT"));
  EXPECT_TRUE(fs::exists("QV0002.DAT"));
  // The same unsmoothed export gives the same rows under both labels.
  const auto a = *qv::read_text_lines("QV0001.DAT"), b = *qv::read_text_lines("QV0002.DAT");
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 2; i < a.size(); ++i) EXPECT_EQ(a[i].substr(0, 19), b[i].substr(0, 19));
}

TEST_F(GravuloDialogue, FilterSettingsAreAskedWithTheirAcceptedRanges) {
  const std::vector<std::string> answers = {
      "Y", "S0001.DAT", "1", "y", "q", "F", "Y",
      "0", "21", "x", "20",   // passes: 0 and 21 refused, a read error asked again, 20 accepted
      "0", "24", "23",         // degree: 1 to 23
      "3", "72", "4",          // points: 3 refused, 72 -> 73 refused, 4 -> 5 accepted
      "11", "5", "6",          // degree 23 can't be held by 5 points: asked again; 6 -> 7
      "LABEL", "N"};
  const auto log = run_with(answers);
  EXPECT_FALSE(ended_early_);
  EXPECT_EQ(count(log, " or do you want to fit it with a polynomial? (P)  "), 2);
  EXPECT_THAT(log, Contains(" Digital filter will be 1 pass, fitting a 3rd degree polynomial"));
  EXPECT_THAT(log, Contains("   every 15 points.  Do you want to change these settings?"));
  EXPECT_EQ(count(log, " Enter the number of passes (1-10):  "), 5);
  EXPECT_EQ(count(log, " Enter the degree of the polynomial (1-10):  "), 4);
  EXPECT_EQ(count(log, " Enter the number of points in each group (odd, 7-21):  "), 4);
  // Broken into records that fit the screen.
  EXPECT_EQ(count(log, " A polynomial of degree 23 needs more than 23 points in each group; 5 were"), 1);
  EXPECT_EQ(count(log, " given."), 1);
  EXPECT_TRUE(fs::exists("QV0001.DAT"));
}

TEST_F(GravuloDialogue, WholeRangeDegreeIsCheckedOnlyAgainstWhatTheFitHolds) {
  const auto log = run_with({"Y", "S0001.DAT", "1", "Y", "P", "25", "-1", "0", "MEAN", "N"});
  EXPECT_FALSE(ended_early_);
  EXPECT_EQ(count(log, " What degree polynomial do you want to use?  (7-21)  "), 3);
  EXPECT_THAT(log, Contains(" The degree of the polynomial must be 0 to 24; 25 was given."));
  EXPECT_THAT(log, Contains(" The degree of the polynomial must be 0 to 24; -1 was given."));
  // Degree 0 flattens the record at its mean: one mass value everywhere,
  // every later CPFT repaired to 0.001 below the one before, so the whole
  // distribution stays within a few hundredths of 100 %.
  const auto lines = qv::read_text_lines("QV0001.DAT");
  ASSERT_TRUE(lines.has_value());
  const qv::QvPoints points = qv::read_qv_points("QV0001.DAT", *lines);
  ASSERT_GE(points.count, 2);
  for (int i = 1; i <= points.count; ++i) {
    EXPECT_LE(points.cpft[i], 100.0f) << "row " << i;
    EXPECT_GE(points.cpft[i], 99.8f) << "row " << i;
  }
  EXPECT_LT(points.cpft[points.count], 100.0f);
}

TEST_F(GravuloDialogue, UnopenableExportIsNamedAndNameAndShapeFactorAskedAgain) {
  // A missing export is named; a blank name, or one longer than the name
  // field (cut, it could name another file), just asks again.
  const std::string long_name(31, 'S');
  const auto log = run_with({"Y", "S9999.DAT", "1", "", "1", long_name, "S0001.DAT", "1.5", "N", "L", "N"});
  EXPECT_FALSE(ended_early_);
  EXPECT_THAT(log, Contains(" The file S9999.DAT can't be opened: there is no such file."));
  EXPECT_THAT(log, Contains(HasSubstr(" The name " + long_name + " is longer than 30 characters;")));
  EXPECT_EQ(count(log, " Enter the full Sedigraph 5100"), 4);
  EXPECT_EQ(count(log, std::string(11, ' ') + "Enter appropriate Shape Factor for this distribution : "), 3);
  EXPECT_EQ(qv::read_text_lines("QV0001.DAT")->front().substr(54), "  SF=  1.50");
}

TEST_F(GravuloDialogue, UnreadableOrUnconvertibleExportSaysWhyAndAsksAgain) {
  testing::write_export("SHORT.DAT", testing::export_lines(testing::ExportData{}), false, {}, 500);
  testing::ExportData flat;  // no mass anywhere
  testing::write_export("EMPTY.DAT", testing::export_lines(flat));
  const auto log = run_with({"Y", "SHORT.DAT", "1", "EMPTY.DAT", "1", "N", "S0001.DAT", "1", "N", "L", "N"});
  EXPECT_FALSE(ended_early_);
  EXPECT_THAT(log, Contains(" SHORT.DAT ends at line 500: an export has 836 lines, line 501 is missing."));
  EXPECT_THAT(log, Contains(" EMPTY.DAT: no mass reading of readings 1 to 250 is above 0; there is no"));
  EXPECT_THAT(log, Contains(" distribution to convert."));
  EXPECT_EQ(count(log, " Enter the full Sedigraph 5100"), 3);
  EXPECT_TRUE(fs::exists("QV0001.DAT"));
  EXPECT_FALSE(fs::exists("QV0002.DAT"));
}

// Every question that asks again after an answer it can't take writes a
// one-line hint first, saying what the question takes: for the smoothing
// settings the ranges enforced, not the ones the prompts show.
using qv_test::PromptHintCase;

TEST_F(GravuloDialogue, AnAnswerAQuestionCantTakeGetsAHintBeforeTheQuestionAgain) {
  const std::vector<std::string> filter = {"Y", "S0001.DAT", "1", "Y", "F", "Y"};
  const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<PromptHintCase> cases = {
      {" Do you want to skip the introductory remarks? (Y or N) ", {}, "x", " Please answer Y or N.", "Y",
       {"S0001.DAT", "1", "N", "L", "N"}},
      {"                S####.DAT file name : ", {"Y"}, "", " Type the name of the export file (S####.DAT).",
       "1", {"S0001.DAT", "1", "N", "L", "N"}},
      {"           Enter appropriate Shape Factor for this distribution : ", {"Y", "S0001.DAT"}, "20.01",
       " Type a shape factor from 0.5 to 20.", "20", {"N", "L", "N"}},
      {" or do you want to fit it with a polynomial? (P)  ", {"Y", "S0001.DAT", "1", "Y"}, "x",
       " Please answer F or P.", "P", {"3", "L", "N"}},
      {" What degree polynomial do you want to use?  (7-21)  ", {"Y", "S0001.DAT", "1", "Y", "P"}, "2.5",
       " Type a whole number from 0 to 24.", "3", {"L", "N"}},
      {" Enter the number of passes (1-10):  ", filter, "21", " Type a whole number from 1 to 20.", "20",
       {"3", "15", "L", "N"}},
      {" Enter the number of passes (1-10):  ", filter, "x", " Type a whole number from 1 to 20.", "1",
       {"3", "15", "L", "N"}},
      {" Enter the degree of the polynomial (1-10):  ", with(filter, {"1"}), "0", " Type a whole number from 1 to 23.",
       "23", {"71", "L", "N"}},
      {" Enter the degree of the polynomial (1-10):  ", with(filter, {"1"}), "24",
       " Type a whole number from 1 to 23.", "1", {"15", "L", "N"}},
      {" Enter the number of points in each group (odd, 7-21):  ", with(filter, {"1", "3"}), "3",
       " Type an odd number from 5 to 71; an even number is taken as the next odd one.", "4", {"L", "N"}},
      {" Enter the number of points in each group (odd, 7-21):  ", with(filter, {"1", "3"}), "72",
       " Type an odd number from 5 to 71; an even number is taken as the next odd one.", "71", {"L", "N"}},
      {" Do you want to enter another size distribution? ", {"Y", "S0001.DAT", "1", "N", "L"}, "x",
       " Please answer Y or N.", "N", {}},
  };
  for (const PromptHintCase& c : cases) {
    SCOPED_TRACE(std::string(c.prompt) + " answered " + c.bad);
    fs::remove("QV0001.DAT");
    std::ofstream("QVNAME.DAT") << "QV0001.DAT\n";
    ended_early_ = false;
    const auto log = run_with(c.answers());
    EXPECT_FALSE(ended_early_);
    EXPECT_TRUE(fs::exists("QV0001.DAT"));
    qv_test::expect_hint_between_askings(log, c);
  }
}

// Answers every question takes see no hint.
TEST_F(GravuloDialogue, AnswersTheQuestionsTakeSeeNoHint) {
  const auto log = run_with({"Y", "S0001.DAT", "1", "Y", "F", "Y", "1", "3", "15", "L", "N"});
  EXPECT_FALSE(ended_early_);
  for (const std::string& r : log) {
    EXPECT_THAT(r, ::testing::Not(HasSubstr("Type ")));
    EXPECT_THAT(r, ::testing::Not(HasSubstr("Please answer")));
  }
}

}  // namespace
}  // namespace gravulo
