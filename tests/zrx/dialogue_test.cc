#include "zrx/dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/hint_cases.h"
#include "tests/zrx/fitted_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"

namespace zrx {
namespace {

using Screen = qv_test::ScriptedConsole;

TEST(Introduction, QOnTheFourthScreenEndsTheProgram) {
  // A blank answer repeats the skip question; "n" shows the four screens.
  Screen s("\nn\n\n\n\nquit\n");
  run(s.con);
  EXPECT_EQ(s.count(" Do you want to skip the introductory remarks? (Y or N) "), 2);
  EXPECT_EQ(s.count("                     RETURN to continue "), 3);
  EXPECT_EQ(s.count("                     RETURN to continue,  Q to quit"), 1);
  const std::string mode_question =
      "           Do you want to run the ZRX calculation for an QV data file? ";
  EXPECT_EQ(s.count(mode_question), 0);
}

TEST(ModeQuestion, OnlyQOrDSelectAMode) {
  // "X" and a blank ask again; "quick" selects QV-file mode and the file
  // name is asked; the answers then run out.
  Screen s("y\nX\n\nquick\n");
  EXPECT_THROW(run(s.con), qv::EndOfInput);
  EXPECT_EQ(s.count("          Enter QV for an QV file or DL if you already have the values : "), 3);
  EXPECT_EQ(s.count("                Enter the full QV####.EXT file name : "), 1);
}

// Every question that asks again after an answer it can't take, without a
// refusal of its own, first says in one line what it takes. The answers
// given are a whole run; the bad answer goes in before answer number at.
const std::vector<std::string>& kFitted = zrx_test::kFittedFile;

const std::vector<std::string> kFileRun = {"Y", "Q", "QV0003.DAT", "2.0", "2.65", "W", "50", "N"};
const std::vector<std::string> kDlRun = {"Y", "D", "0.37 20", "DL TWENTY", "5", "2.65", "V", "30", "1.5", "N"};
const std::vector<std::string> kGravityRun = {"Y", "Q", "QV0003.DAT", "2.0", "2.65", "S", "1.45", "N"};

const std::vector<qv_test::HintCase> kHintCases = {
    {&kFileRun, 0, "x", "Do you want to skip the introductory remarks?", "Please answer Y or N."},
    {&kFileRun, 1, "X", "Do you want to run the ZRX calculation", "Please answer QV or DL."},
    {&kFileRun, 2, "", "Enter the full QV####.EXT file name : ", "Type the name of a file."},
    {&kFileRun, 2, "  \t ", "Enter the full QV####.EXT file name : ", "Type the name of a file."},
    {&kFileRun, 3, "abc", "Enter the measured Specific Surface Area (SSA) in m**2/g : ",
     "Type the surface area in m**2/g, a number above 0."},
    {&kFileRun, 4, "heavy", "Enter the Particle Density in g/cm**3 : ",
     "Type the density in g/cm**3, a number above 1 and at most 25."},
    {&kFileRun, 5, "G", "Enter the solids content of the slurry:", "Please answer W, V or S."},
    {&kFileRun, 6, "half", "Enter the solids content in weight % solids : ",
     "Type the weight % solids, a number above 0 and at most 100."},
    {&kFileRun, 7, "7", "Do you want to calculate ZRX for another distribution?", "Please answer Y or N."},
    {&kDlRun, 2, "1.05;45", "Enter distribution modulus n and DL : ",
     "Type n and then DL in um, separated by commas or blanks."},
    {&kDlRun, 7, "30%", "Enter the solids content in volume % solids : ",
     "Type the volume % solids, a number above 0 and at most 100."},
    {&kDlRun, 8, "cube", "Enter appropriate Shape Factor for this", "Type a shape factor from 0.5 to 20."},
    {&kGravityRun, 6, "1.45g", "Enter the specific gravity of the slurry : ",
     "Type the specific gravity, a number above 1 and at most the particle density."},
};

qv_test::HintRun run_answers(const std::vector<std::string>& answers, const qv_test::HintCase& c,
                             ::testing::AssertionResult* hinted) {
  qv_test::ScratchDir dir;
  dir.enter();
  dir.write("QVNAME.DAT", "QV0007.DAT\n");
  dir.write_lines("QV0003.DAT", kFitted, "\r\n");
  Screen s(answers);
  run(s.con);
  if (hinted) *hinted = qv_test::hint_then_asked_again(s, c.prompt, c.hint);
  return {s.count_containing(c.prompt), dir.read("QV0007.DAT")};
}

TEST(Hints, EachQuestionSaysWhatItTakesBeforeAskingAgain) { qv_test::expect_hints(kHintCases, run_answers); }

}  // namespace
}  // namespace zrx
