// FITRON's dialogue driven by scripted answers, in a scratch directory.
#include "fitron/dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/qvfile.h"
#include "fitron/datafile.h"
#include "fitron/fit.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"
#include "zv_files.h"

namespace {

namespace fs = std::filesystem;
using qv_test::read_file;
using qv_test::write_lines;

// Runs the dialogue in dir (its current directory) on the answers.
class FitronDialogue : public ::testing::Test {
 protected:
  void SetUp() override { dir_.enter(); }

  std::vector<std::string> run(const std::string& answers) {
    qv_test::ScriptedConsole con(answers);
    fitron::run(con);
    return con.log();
  }
  static long count_of(const std::vector<std::string>& log, const std::string& record) {
    return std::count(log.begin(), log.end(), record);
  }
  static bool holds(const std::vector<std::string>& log, const std::string& record) {
    return count_of(log, record) > 0;
  }
  // The rows and the fit FITRON should find for a file.
  static fitron::FitOutcome expected_fit(const std::vector<std::string>& lines,
                                         std::optional<fitron::FitRange> range = std::nullopt,
                                         long long* evaluations = nullptr) {
    fitron::Progress progress;
    auto outcome = fitron::fit(fitron::parse_data_file("X", lines).rows, range, progress);
    if (evaluations) *evaluations = progress.evaluations;
    return outcome;
  }
  qv_test::ScratchDir dir_;
};

TEST_F(FitronDialogue, IntroductionThenTheFitOverATypedRange) {
  const auto lines = fitron_test::zv_file_lines("ZV 100/1/.37", 100, 1, 0.37);
  write_lines("QV0001.DAT", lines);
  // Remarks shown; a name that names no file is asked again; the range
  // question asks again until it gets one of its six answers; limits in
  // the wrong order.
  const auto log = run("n\n\nNOSUCH.DAT\nQV0001.DAT\nx\nY\n20, 2\nN\n");
  EXPECT_TRUE(holds(log, "                 CPFT/100 =  -------------"));
  EXPECT_TRUE(holds(log, "                     RETURN to continue "));
  EXPECT_EQ(count_of(log, " Enter the full QV####.EXT file name : "), 2);
  EXPECT_EQ(count_of(log, " routine does the fit?  "), 2);
  EXPECT_TRUE(holds(log, " Lower limit, then upper limit: (e.g.  1.0,5.0 )  "));

  const auto rows = fitron::parse_data_file("X", lines).rows;
  const auto fit = expected_fit(lines, fitron::range_from_limits(rows, 2, 20));
  ASSERT_TRUE(fit.result.ok());
  const auto after = qv::read_text_lines("QV0001.DAT");
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ((*after)[1], fitron::fitted_count_line(28, fit.result->point, fit.result->sum_of_squares));
  // The screen shows the same values as the count line, after the pattern
  // search's own record, and then every row beside the fit.
  EXPECT_TRUE(holds(log, "  LEAST SQS DL=" + (*after)[1].substr(25)));
  const auto named = std::find(log.begin(), log.end(), " The pattern search's result:");
  const auto stored = std::find(log.begin(), log.end(), "  LEAST SQS DL=" + (*after)[1].substr(25));
  EXPECT_LT(named, stored);
  EXPECT_TRUE(holds(log, "   Size (um)  Measured    Fitted  Difference"));
  EXPECT_TRUE(holds(log, "     0.964      0.00      0.00        0.00  ")) << "the short row, not fitted";
  EXPECT_TRUE(holds(log, " Do you want to calculate another file? "));
}

TEST_F(FitronDialogue, ProgressRecordsCountOverTheWholeRun) {
  const auto a = fitron_test::zv_file_lines("A", 100, 1, 0.37);
  const auto b = fitron_test::zv_file_lines("B", 1000, 10, 0.3);
  write_lines("QV0001.DAT", a);
  write_lines("QV0002.DAT", b);
  long long ea = 0, eb = 0;
  expected_fit(a, std::nullopt, &ea);
  expected_fit(b, std::nullopt, &eb);
  const auto log = run("Y\nQV0001.DAT\nN\nY\nQV0002.DAT\nN\nN\n");
  // One overprinting record after the 1st, 11th, 21st, ... evaluation.
  EXPECT_EQ(count_of(log, "+"), (ea + eb + 9) / 10);
}

TEST_F(FitronDialogue, ARefusedFitLeavesTheFileAndGoesOn) {
  // A typed range that holds only the 0 % row: nothing to fit.
  write_lines("ZERO.DAT", {"FINE ZERO", "    3", "     1.000     0.00", "     2.000    40.00", "     4.000   100.00"});
  const std::string before = read_file("ZERO.DAT");
  const auto log = run("Y\nZERO.DAT\nY\n0.5,1.5\nN\n");
  EXPECT_TRUE(holds(log, " No fit for ZERO.DAT:"));
  EXPECT_TRUE(holds(log, " the size range holds no row with a CPFT above 0: there is nothing to fit."));
  EXPECT_TRUE(holds(log, " The file is left as it was."));
  EXPECT_TRUE(holds(log, " Do you want to calculate another file? "));
  EXPECT_EQ(read_file("ZERO.DAT"), before);
}


// Every question that asks again after an answer it can't take writes a
// one-line hint first, saying what the question takes: at the range question
// only y, Y, 1, n, N and 0 answer.
struct HintCase {
  const char* prompt;  // the question's last record, asked twice
  const char* before;
  const char* bad;
  const char* hint;
  const char* good;
  const char* after;
};

TEST_F(FitronDialogue, AnAnswerAQuestionCantTakeGetsAHintBeforeTheQuestionAgain) {
  const std::vector<HintCase> cases = {
      {" Enter the full QV####.EXT file name : ", "Y\n", "", " Type the name of the QV data file to fit.",
       "QV0001.DAT", "N\nN\n"},
      {" routine does the fit?  ", "Y\nQV0001.DAT\n", "x", " Please answer Y or N.", "N", "N\n"},
      {" routine does the fit?  ", "Y\nQV0001.DAT\n", "", " Please answer Y or N.", "0", "N\n"},
      {" Lower limit, then upper limit: (e.g.  1.0,5.0 )  ", "Y\nQV0001.DAT\nY\n", "1.05;45",
       " Type 2 numbers, separated by commas or blanks.", "1.05,45", "N\n"},
      {" Do you want to calculate another file? ", "Y\nQV0001.DAT\nN\n", "7", " Please answer Y or N.", "N", ""},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(std::string(c.prompt) + " answered " + c.bad);
    write_lines("QV0001.DAT", fitron_test::zv_file_lines("ZV 100/1/.37", 100, 1, 0.37));
    const auto log = run(std::string(c.before) + c.bad + "\n" + c.good + "\n" + c.after);
    EXPECT_TRUE(holds(log, " The pattern search's result:"));
    // Asked, the hint on a line of its own within the screen, asked again.
    ASSERT_EQ(count_of(log, c.prompt), 2);
    EXPECT_EQ(count_of(log, c.hint), 1);
    EXPECT_LE(std::string(c.hint).size(), 81u);
    const auto first = std::find(log.begin(), log.end(), c.prompt);
    const auto hint = std::find(first, log.end(), c.hint);
    EXPECT_LT(hint, std::find(first + 1, log.end(), c.prompt));
  }
}

}  // namespace
