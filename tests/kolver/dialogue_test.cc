// KOLVER's dialogue driven by scripted answers: the opening, the file name
// and what follows from it (QV-named or not), the shape-factor rule, bad
// files answered by another name, and the loop.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/fatal.h"
#include "common/qvfile.h"
#include "kolver/dialogue.h"
#include "scratch.h"
#include "tests/support/hint_cases.h"
#include "tests/support/scripted_console.h"

namespace {

using kolver_test::ScratchDir;
using testing::HasSubstr;
using testing::StartsWith;

constexpr const char* kLabelQuestion = " Enter a 12-character short label for this dist: ";
constexpr const char* kShapeFactorPrompt = "Enter appropriate Shape Factor for this";

// Prompts stand in the log along with the other output, so a test can count how often a question
// was asked.
struct Session {
  std::vector<std::string> log;
  std::string screen;
};

// Runs the whole program on the answers (one per line) in the current dir.
Session run_kolver(const std::vector<std::string>& answers) {
  // The program looks for its files by bare name, so a test enters its scratch directory before
  // calling this. The answers must match the questions one for one, since a surplus answer goes to
  // the next question.
  qv_test::ScriptedConsole con(answers);
  kolver::run(con);
  return {con.log(), con.screen()};
}

// Counts the records that hold the part anywhere, not its occurrences: a record with it twice
// counts once. A piece of a prompt is therefore enough to find it.
int count_records(const Session& s, const std::string& part) {
  return static_cast<int>(std::count_if(s.log.begin(), s.log.end(),
                                        [&](const std::string& r) { return r.find(part) != std::string::npos; }));
}

// The count in the first line must agree with the rows after it: two points, 40 % at 10 um and 100
// % at 100 um.
const std::vector<std::string> kRows = {"    2", "10 40", "100 100"};

std::vector<std::string> with_line1(const std::string& line1) {
  std::vector<std::string> lines{line1};
  lines.insert(lines.end(), kRows.begin(), kRows.end());
  return lines;
}

// The shape factor is asked when the file's SF is 1.0 or less (a blank field
// reads as 0) or above 20, the most the question takes, which is named first;
// one in between is taken from the file.
struct SfCase {
  const char* what;
  std::string line1;
  // Whether the question is expected; it also decides whether the script holds an answer for it.
  bool asks;
  // The end of the written header from column 55 on, blanks included.
  const char* header_sf;
  // The notice expected before the question, without its leading blank; null when there must be
  // none.
  const char* refusal = nullptr;
};

class KolverShapeFactor : public testing::TestWithParam<SfCase> {};

TEST_P(KolverShapeFactor, AskedOnlyWhenTheFileHasNoneAbove1) {
  const SfCase& c = GetParam();
  // Hashing the case's label gives each case a directory name free of the blanks and points in
  // labels such as "SF 1.00".
  ScratchDir dir(std::string("sf_") + std::to_string(std::hash<std::string>{}(c.what)));
  dir.write_lines("data.txt", with_line1(c.line1));
  dir.enter();
  std::vector<std::string> answers{"y", "data.txt"};
  // Added only when the question is expected: otherwise 2.44 would be taken as the label and every
  // later answer would be one question off.
  if (c.asks) answers.push_back("2.44");
  answers.insert(answers.end(), {"Typed label", "n"});
  const Session s = run_kolver(answers);
  EXPECT_EQ(count_records(s, kShapeFactorPrompt), c.asks ? 1 : 0) << c.what;
  EXPECT_EQ(count_records(s, "Shape Factors (Aspect ratios L/t)"), c.asks ? 1 : 0) << c.what;
  if (c.refusal) {
    EXPECT_THAT(s.log, testing::Contains(std::string(" ") + c.refusal)) << c.what;
  }
  // Checked for every case, so that a blank or 1.00 shape factor, which is asked for as well, is
  // shown to bring no notice.
  EXPECT_EQ(count_records(s, "The shape factor in"), c.refusal ? 1 : 0) << c.what;
  const auto out = dir.read_lines("QV0001.DAT");
  ASSERT_FALSE(out.empty());
  // "  SF=" takes columns 55 to 59 and the number columns 60 to 65. With 2.44 the SSA in columns
  // 28 to 35 should be near 0.12697 * 2.44 = 0.3098.
  EXPECT_EQ(out[0].substr(54), c.header_sf) << c.what;
  // 10 um at 40 % up to 100 um: an SSA of 0.12697 m**2/cc for each unit of
  // the shape factor the file carries.
  EXPECT_NEAR(std::stod(out[0].substr(27, 8)) / std::stod(out[0].substr(60)), 0.12697, 0.00002) << c.what;
}

// 1.00 and 20.00 are the limits themselves: the first is still asked, the second is taken from the
// file. 1E+10 is placed by hand: 8 characters and 52 blanks put it in columns 61 to 65, inside the
// shape factor's field.
INSTANTIATE_TEST_SUITE_P(Cases, KolverShapeFactor,
                         testing::Values(SfCase{"blank SF", "Sample A", true, "  SF=  2.44"},
                                         SfCase{"SF 1.00", qv::header_line("Sample A", 0, 0, 1.0), true,
                                                "  SF=  2.44"},
                                         SfCase{"SF 1.37", qv::header_line("Sample A", 0, 0, 1.37), false,
                                                "  SF=  1.37"},
                                         SfCase{"SF 20.00", qv::header_line("Sample A", 0, 0, 20.0), false,
                                                "  SF= 20.00"},
                                         SfCase{"SF 99.99", qv::header_line("Sample A", 0, 0, 99.99), true,
                                                "  SF=  2.44",
                                                "The shape factor in data.txt is 99.99; it must lie between 0.5 "
                                                "and 20."},
                                         SfCase{"SF 1E+10", std::string("Sample A").append(52, ' ').append("1E+10"),
                                                true, "  SF=  2.44",
                                                "The shape factor in data.txt is 1e+10; it must lie between 0.5 "
                                                "and 20."}));

TEST(KolverDialogue, PlainFileIsLabelledAnewAndTheOpeningShowsTheRemarks) {
  ScratchDir dir("plain");
  dir.write_lines("data.txt", with_line1("Sample A"));
  dir.enter();
  // A blank answer to the skip question shows the remarks (two screens).
  const Session s = run_kolver({"", "", "", "data.txt", "1", "New label", "n"});
  EXPECT_EQ(count_records(s, "(I5 FORMAT)"), 1);
  EXPECT_EQ(count_records(s, "(blanks are acceptable),"), 1);
  EXPECT_EQ(count_records(s, "Smallest"), 1);
  EXPECT_EQ(count_records(s, "the first line MUST contain"), 1);
  // The two pauses differ only in a trailing blank. Contains compares whole records here, so each
  // line finds its own pause and neither can stand in for the other.
  EXPECT_THAT(s.log, testing::Contains("                     RETURN to continue"));
  EXPECT_THAT(s.log, testing::Contains("                     RETURN to continue "));
  EXPECT_THAT(s.log, testing::Contains(" The file is labeled: Sample A    "));
  EXPECT_THAT(s.log, testing::Contains(" *******  This dist has been stored in file: QV0001.DAT                    "));
  EXPECT_EQ(count_records(s, kLabelQuestion), 1);
  EXPECT_THAT(dir.read_lines("QV0001.DAT").at(0), StartsWith("New label   "));
  // QVNAME.DAT holds the name for the next output file, so after QV0001.DAT is stored it has moved
  // on by one.
  EXPECT_EQ(dir.read("QVNAME.DAT"), "QV0002.DAT\n");
}

TEST(KolverDialogue, QvNamedFileKeepsItsLabelWithoutTheQuestion) {
  ScratchDir dir("qvnamed");
  // On the grid: 104.555 and 87.896 um.
  dir.write_lines("myqvcopy.dat",
                  {qv::header_line("Kept label", 0, 0, 1.37), "    2", "    87.896    20.00", "   104.555   100.00"});
  dir.enter();
  // The name has "qv" in it and the header carries 1.37, so neither label nor shape factor is
  // asked and the script goes straight to the closing "n".
  const Session s = run_kolver({"y", "myqvcopy.dat", "n"});
  EXPECT_EQ(count_records(s, kLabelQuestion), 0);
  EXPECT_EQ(count_records(s, "interpolated"), 0);
  const auto out = dir.read_lines("QV0001.DAT");
  EXPECT_THAT(out.at(0), StartsWith("Kept label  "));
  EXPECT_EQ(out.at(1), "    2");
}

TEST(KolverDialogue, QvNamedFileOffTheGridIsInterpolatedWithANotice) {
  ScratchDir dir("qvoffgrid");
  dir.write_lines("QVLAB.TXT", {"Lab sample", "3", "10 20", "50 60", "104.555 100"});
  dir.enter();
  const Session s = run_kolver({"y", "QVLAB.TXT", "1.2", "n"});
  EXPECT_EQ(count_records(s, "interpolated onto the grid"), 1);
  EXPECT_EQ(count_records(s, kLabelQuestion), 0);
  const auto out = dir.read_lines("QV0001.DAT");
  EXPECT_THAT(out.at(0), StartsWith("Lab sample  "));
  // The finest point, 10 um, lies between the grid sizes 9.206 and 10.951, so the table goes one
  // size below it: 14 steps down from 104.555, hence 15 rows.
  EXPECT_EQ(out.at(1), "   15");  // 104.555 down to 9.206 um
}

// Both letters must be in the same case: QV in QVLAB.TXT and qv in myqvcopy.dat count, Qv does
// not, so this file is treated as a plain one and its label is asked.
TEST(KolverDialogue, NameWithQOrVAloneIsNotQvNamed) {
  ScratchDir dir("qvmixed");
  dir.write_lines("Qvx.txt", with_line1("Sample A"));
  dir.enter();
  const Session s = run_kolver({"y", "Qvx.txt", "1", "Label", "n"});
  EXPECT_EQ(count_records(s, kLabelQuestion), 1);
}

TEST(KolverDialogue, BadOrMissingFileAsksForAnotherName) {
  ScratchDir dir("badfile");
  dir.write_lines("bad.txt", {"Sample A", "    3", "10 40", "5 60", "100 100"});
  dir.write_lines("good.txt", with_line1("Sample B"));
  dir.enter();
  const Session s = run_kolver({"y", "bad.txt", "missing.txt", "", "good.txt", "1", "Label", "n"});
  EXPECT_THAT(s.log, testing::Contains(" bad.txt, line 4: the sizes do not rise: 5 follows 10"));
  EXPECT_THAT(s.log, testing::Contains(" The file missing.txt can't be opened: there is no such file."));
  // Asked once each for the bad file, the missing one, the blank answer and the good file.
  EXPECT_EQ(count_records(s, " Enter the full file name for the dist : "), 4);
  EXPECT_THAT(s.log, testing::Contains(" The file is labeled: Sample B    "));
  EXPECT_EQ(count_records(s, "The file is labeled"), 1);
  // The refused names used up no output name: only the good file moved QVNAME.DAT on.
  EXPECT_EQ(dir.read("QVNAME.DAT"), "QV0002.DAT\n");
}

// 4.5981 and 4.5983 um both read as the grid size 4.598: a file of one row,
// which no program reads back. Refused before anything is asked or written.
TEST(KolverDialogue, PointsAtOneGridSizeAskForAnotherName) {
  ScratchDir dir("onesize");
  dir.write_lines("onesize.txt", {"L", "2", "4.5981 0", "4.5983 100"});
  dir.write_lines("good.txt", with_line1("Sample B"));
  dir.enter();
  const Session s = run_kolver({"y", "onesize.txt", "good.txt", "1", "Label", "n"});
  EXPECT_THAT(s.log, testing::Contains(HasSubstr("onesize.txt: its points all lie at one grid size (4.598 um)")));
  EXPECT_EQ(count_records(s, " Enter the full file name for the dist : "), 2);
  EXPECT_EQ(count_records(s, "The file is labeled"), 1);
  // One asking, for good.txt: the refusal of onesize.txt comes before its shape factor is asked.
  EXPECT_EQ(count_records(s, kShapeFactorPrompt), 1);
  EXPECT_THAT(dir.read_lines("QV0001.DAT").at(0), StartsWith("Label   "));
  EXPECT_FALSE(dir.exists("QV0002.DAT"));
  EXPECT_EQ(dir.read("QVNAME.DAT"), "QV0002.DAT\n");
}

TEST(KolverDialogue, LoopsUntilNoAndAsksAgainOnOtherAnswers) {
  ScratchDir dir("loop");
  dir.write_lines("data.txt", with_line1(qv::header_line("Sample A", 0, 0, 1.37)));
  dir.enter();
  // "x" is not an answer and brings the question again, "Y" starts a second round, and "0" ends
  // the program like "n". That makes three askings for two files. The header's 1.37 keeps the
  // shape factor out of the script.
  const Session s = run_kolver({"y", "data.txt", "L1", "x", "Y", "data.txt", "L2", "0"});
  EXPECT_EQ(count_records(s, " Do you want to enter another size distribution? "), 3);
  EXPECT_EQ(count_records(s, "(I5 FORMAT)"), 0);
  EXPECT_THAT(dir.read_lines("QV0001.DAT").at(0), StartsWith("L1  "));
  EXPECT_THAT(dir.read_lines("QV0002.DAT").at(0), StartsWith("L2  "));
}

TEST(KolverDialogue, AnExistingOutputFileIsNotOverwritten) {
  ScratchDir dir("exists");
  dir.write_lines("data.txt", with_line1("Sample A"));
  dir.write("QV0001.DAT", "precious\n");
  dir.enter();
  EXPECT_THROW(run_kolver({"y", "data.txt", "1", "n"}), qv::FatalError);
  // The exception alone would not show that the file was left as it was, so its content is
  // compared too.
  EXPECT_EQ(dir.read("QV0001.DAT"), "precious\n");
}


// Every question that asks again after an answer it can't take writes a
// one-line hint first, saying what the question takes.
using qv_test::PromptHintCase;

TEST(KolverDialogue, AnAnswerAQuestionCantTakeGetsAHintBeforeTheQuestionAgain) {
  // Each case gives the prompt, the answers leading up to it, one it refuses, the hint, one it
  // takes, and the answers to the end. 0.49 lies just below the range, while 0.5 and 20 are its
  // two ends and both are accepted.
  const std::vector<PromptHintCase> cases = {
      {" Enter the full file name for the dist : ", {"y"}, "", " Type the name of the size-CPFT file to convert.",
       "data.txt", {"1", "L", "n"}},
      {"           Enter appropriate Shape Factor for this distribution : ", {"y", "data.txt"}, "0.49",
       " Type a shape factor from 0.5 to 20.", "0.5", {"L", "n"}},
      {"           Enter appropriate Shape Factor for this distribution : ", {"y", "data.txt"}, "abc",
       " Type a shape factor from 0.5 to 20.", "20", {"L", "n"}},
      {" Do you want to enter another size distribution? ", {"y", "data.txt", "1", "L"}, "7",
       " Please answer Y or N.", "n", {}},
  };
  for (const PromptHintCase& c : cases) {
    // Names the case in any failure, also in one reported from inside the shared helper below.
    SCOPED_TRACE(std::string(c.prompt) + " answered " + c.bad);
    ScratchDir dir("hint");
    dir.write_lines("data.txt", with_line1("Sample A"));
    dir.enter();
    // Declared outside the macro, because ASSERT_NO_THROW runs its statement in a block of its own
    // and a variable declared there would be gone before the log is checked.
    Session s;
    ASSERT_NO_THROW(s = run_kolver(c.answers()));
    EXPECT_TRUE(dir.exists("QV0001.DAT"));
    qv_test::expect_hint_between_askings(s.log, c);
  }
}

}  // namespace
