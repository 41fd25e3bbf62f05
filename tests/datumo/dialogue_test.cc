// DATUMO's dialogue driven by scripted answers: the lines expected back,
// re-asks, refusals and the corrections menu.
#include "datumo/dialogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/questions.h"
#include "common/fields.h"
#include "tests/support/hint_cases.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"

namespace datumo {
namespace {

using ::testing::HasSubstr;

// A console over scripted answers (one per line) with no pause.
using Script = qv_test::ScriptedConsole;

// Messages are a blank (carriage control) and the text.
std::string message(const std::string& text) { return " " + text; }

TEST(Opening, StrictSkipQuestionAndTheARule) {
  // " y" (a blank first) is not yes; "y" skips.
  {
    Script s(" y\ny\n");
    EXPECT_TRUE(qv::ask_skip_remarks(s.con, qv::SkipRule::Strict));
    EXPECT_EQ(s.count_containing("Do you want to skip the introductory remarks?"), 2);
  }
  // "A" on screen 2 shows the two screens on own applications after screen 3.
  {
    Script s("\nA\n\n\n\n");
    introductory_screens(s.con);
    EXPECT_EQ(s.count_containing("RETURN to continue"), 5);
    const int fraction = s.find("D **n - Ds**n");
    ASSERT_GE(fraction, 0);
    EXPECT_THAT(s.log()[static_cast<size_t>(fraction) + 1], HasSubstr("CPFT/100 = "));
    EXPECT_THAT(s.log()[static_cast<size_t>(fraction) + 2], HasSubstr("DL**n - Ds**n"));
    EXPECT_GE(s.find("(3360 um and finer),"), 0);
    EXPECT_GE(s.find("DOWN TO"), 0);
    EXPECT_GE(s.find("ordered by SIZE from SMALLEST to largest"), 0);
    EXPECT_GE(s.find("100 % (1.0)"), 0);
    EXPECT_EQ(s.count(std::string(21, ' ') + "RETURN to continue;"), 1);
    EXPECT_EQ(s.count(std::string(10, ' ') + "A to see details for User Written Applications Programs "), 1);
  }
  // "A" typed only on screen 3 doesn't.
  {
    Script s("\n\nA\n");
    introductory_screens(s.con);
    EXPECT_EQ(s.count_containing("RETURN to continue"), 3);
    EXPECT_EQ(s.find("SMALLEST"), -1);
  }
}

TEST(TypeQuestion, LettersAndDigitsAndReAsking) {
  struct Case {
    std::string answers;
    DistType type;
    int asked;
  };
  const Case cases[] = {
      {"z\n", DistType::ZentraVolm, 1},   {"1\n", DistType::ZentraVolm, 1}, {"l\n", DistType::LogNormal, 1},
      {"A\n", DistType::Andreasen, 1},    {"e\n", DistType::Experimental, 1},
      {"0\n", DistType::Experimental, 1}, {"x\n\n2\nL\n", DistType::LogNormal, 4},
  };
  for (const Case& c : cases) {
    Script s(c.answers);
    EXPECT_EQ(ask_type(s.con), c.type) << c.answers;
    EXPECT_EQ(s.count("                             or E for Experimental data: "), c.asked) << c.answers;
  }
}

TEST(ZentraVolmParameters, RefusalsAndTheModulusAskedTwice) {
  Script s("5000,1,0.37\n100,100,0.37\n100,0,.37\nabc\n100,1,-0.2\n100,1,-0.2\n");
  int nonpositive = 0;
  const qv::Distribution d = ask_zentra_volm(s.con, nonpositive);
  EXPECT_EQ(s.count(message(" DL must be between Ds and 3360 um.")), 1);
  EXPECT_EQ(s.count(message(" Ds must be < DL and positive.")), 2);
  EXPECT_EQ(s.count(message(" n must be positive.")), 1);
  EXPECT_EQ(s.count("           Enter DL,Ds,n For Z-V Dist :"), 6);  // the read error asks again too
  EXPECT_EQ(d.count, 28);
  EXPECT_EQ(d.cpft[1], 100.0f);
}

TEST(ZentraVolmParameters, ZeroModulusIsRefusedEveryTime) {
  Script s("100,1,0\n100,1,0\n100,1,0.37\n");
  int nonpositive = 0;
  const qv::Distribution d = ask_zentra_volm(s.con, nonpositive);
  EXPECT_EQ(s.count(message(" n must be positive.")), 2);
  EXPECT_EQ(d.count, 28);
}

TEST(AndreasenParameters, NonPositiveModulusIsRefusedEveryTime) {
  // A negative n would hold the curve at 100 below DL and put CPFTs above
  // 100 into the file.
  Script s("4760,0.37\n0,0.37\n4500,-0.2\n4500,-0.2\n4500,0\n4500,0.37\n");
  const qv::Distribution d = ask_andreasen(s.con);
  EXPECT_EQ(s.count(message(" DL must be between Ds and 3360 um.")), 2);
  EXPECT_EQ(s.count(message(" n must be positive.")), 3);
  EXPECT_EQ(qv::format_f(d.size[1], 10, 3), "  4760.000");
  for (int i = 1; i <= d.count; ++i) EXPECT_LE(d.cpft[i], 100.0f) << i;
}

TEST(AndreasenParameters, ValuesLeavingFewerThanTwoRowsAreRefused) {
  // DL below the grid leaves one grid size; n = 1E-9 leaves CPFT 100 at
  // every size, which the file would hold as a single row.
  Script s("0.0001,0.37\n4759,1e-9\n100,0.37\n");
  ask_andreasen(s.con);
  EXPECT_EQ(s.count_containing("fewer than two sizes"), 2);
  EXPECT_EQ(s.count("           Enter DL, n For Andreasen Dist :"), 3);
}

TEST(LogNormalParameters, ChoicesAreCheckedAndAskedInOrder) {
  // 2 and 2, then 1 and 4, are refused; 3 and 1 asks for D99 first.
  Script s("2,2\n1 4\n3,1\n10\n20\n2\n");
  const qv::Distribution d = ask_log_normal(s.con);
  EXPECT_EQ(s.count(message("  You must enter two values.  Try again.")), 2);
  const int d99 = s.find("Enter the micron size at 99 CPFT");
  const int d50 = s.find("Enter the micron size at 50 CPFT");
  ASSERT_GE(d99, 0);
  EXPECT_GT(d50, d99);
  EXPECT_EQ(s.count(message(" 50 PFT size must be < 99 PFT size and positive.")), 1);  // 20 > 10
  EXPECT_EQ(qv::format_f(d.size[1], 10, 3), "    10.951");
}

TEST(LogNormalParameters, SigmaGAndTheDerived99CpftSize) {
  // GSD -1 and 1 refused at their prompt; GSD 3 with D50 1000 gives a D99
  // above the grid, refused with the choice question asked again.
  Script s("2,3\n-1\n1\n3\n1000\n1,3\n10\n2\n");
  ask_log_normal(s.con);
  EXPECT_EQ(s.count(message(" Sigma G must be positive.")), 1);
  EXPECT_EQ(s.count(message(" Sigma G must be greater than 1.")), 1);
  EXPECT_EQ(s.count(message(" 99PFT Value must be between 0.0 and 3360 um.")), 1);
  EXPECT_EQ(s.count_containing("Enter the numbers (1,2, or 3) for the two that are"), 2);
}

TEST(LogNormalParameters, ReadErrorRepeatsTheWholeText) {
  Script s("x\n1,2\n5000\n10\n2\n");
  ask_log_normal(s.con);
  EXPECT_EQ(s.count_containing("Two of the following three parameters will specify"), 2);
  EXPECT_EQ(s.count(message(" 99PFT Value must be between 0.0 and 3360 um.")), 1);
}

const std::string kCorrections = std::string(31, ' ') + "Corrections?  ";
const std::string kShort = "       Corrections?   (Choices are See dist=-2, all OK=0, or pt#)  ";

TEST(ExperimentalEntry, LimitsAndTheEndMarker) {
  // 4760 um refused, 4000 um taken; 10,105 refused; -5,105 ends the entry.
  Script s("4760\n4000\n10,105\n100,50\n10,10\n-5,105\n0\n");
  const qv::Distribution d = experimental_entry(s.con);
  EXPECT_EQ(s.count(message(" MAX SIZE MUST BE LESS THAN 3360 UM.")), 1);
  EXPECT_EQ(s.count(message(" CPFT VALUE MUST BE 0.0 TO 100.0 ")), 1);
  EXPECT_EQ(s.count("     Enter Size (UM) at CPFT=100 %, Point #  1: "), 2);
  EXPECT_EQ(s.count("     Enter Size (UM), and CPFT  for Point #  2: "), 2);
  EXPECT_EQ(s.count("     Enter Size (UM), and CPFT  for Point #  4: "), 1);
  EXPECT_EQ(s.count(kCorrections), 1);
  EXPECT_EQ(qv::format_f(d.size[1], 10, 3), "  4001.580");
  EXPECT_EQ(d.cpft[1], 100.0f);
}

TEST(ExperimentalEntry, CorrectionsMenu) {
  // Two points; -3 is not allowed (explanation again), "abc" is a read error
  // (short prompt), -2 lists, 3 = N+1 appends, 2 corrects, 0 accepts.
  Script s("100\n10,50\n-1,-1\n-3\nabc\n-2\n3\n1,5\n2\n20,40\n-2\n0\n");
  const qv::Distribution d = experimental_entry(s.con);
  EXPECT_EQ(s.count(kCorrections), 2);
  EXPECT_EQ(s.count(kShort), 5);
  EXPECT_EQ(s.count(std::string(26, ' ') + "Point #   Size      CPFT"), 2);
  EXPECT_EQ(s.count(std::string(30, ' ') + "  1   100.000   100.000"), 2);
  EXPECT_EQ(s.count(std::string(30, ' ') + "  2    10.000    50.000"), 1);
  EXPECT_EQ(s.count(std::string(30, ' ') + "  2    20.000    40.000"), 1);
  EXPECT_EQ(s.count(std::string(30, ' ') + "  3     1.000     5.000"), 1);
  EXPECT_EQ(s.count(" Enter correct size, and CPFT for point #   3: "), 1);
  EXPECT_EQ(s.count(" Enter correct size, and CPFT for point #   2: "), 1);
  // On the grid from 104.555 um down past 1 um.
  EXPECT_EQ(qv::format_f(d.size[1], 10, 3), "   104.555");
  EXPECT_LT(d.size[d.count], 1.0f);
}

TEST(ExperimentalEntry, EnteringTheWholeDistributionAgain) {
  Script s("100\n-1,-1\n-1\n200\n20,10\n-1,-1\n0\n");
  const qv::Distribution d = experimental_entry(s.con);
  EXPECT_EQ(s.count_containing("This next section allows you to enter your data."), 2);
  EXPECT_EQ(s.count(kCorrections), 2);
  EXPECT_EQ(qv::format_f(d.size[1], 10, 3), "   209.338");
}

TEST(ExperimentalEntry, WhatCannotBeTabulatedIsRefusedAtAcceptance) {
  // No points: refused; points appended from nothing through N+1.
  {
    Script s("-1,-1\n0\n1\n100,100\n2\n10,50\n0\n");
    const qv::Distribution d = experimental_entry(s.con);
    EXPECT_EQ(s.count_containing("There are no points to store:"), 1);
    EXPECT_EQ(qv::format_f(d.size[1], 10, 3), "   104.555");
  }
  // A size of 0 is refused at entry, and when it comes from a correction it
  // is refused when the data are accepted.
  {
    Script s("100\n0,50\n10,50\n-1,-1\n2\n0,50\n0\n2\n5,50\n0\n");
    experimental_entry(s.con);
    EXPECT_EQ(s.count_containing("A size of 0 can't be tabulated"), 1);
    EXPECT_EQ(s.count_containing("Point #2 (0.000 um"), 1);
    EXPECT_EQ(s.count_containing("um, 50.00 %): sizes must be positive."), 1);
  }
  // Sizes typed from the smallest up: the refusal names the point by the
  // number it was typed under, and correcting that number mends it.
  {
    Script s("10\n100,50\n80,10\n-1,-1\n0\n3\n1000,10\n0\n");
    const qv::Distribution d = experimental_entry(s.con);
    EXPECT_EQ(s.count(message(" Point #3 (80.000 um) is not larger than point #2 (100.000 um).")), 1);
    ASSERT_EQ(d.count, 29);
    EXPECT_EQ(qv::format_f(d.size[1], 10, 3), "  1187.417");
  }
}

TEST(ExperimentalEntry, SizesTypedFromTheSmallestAreReversed) {
  Script s("10\n100,50\n1000,10\n-1,-1\n0\n");
  const qv::Distribution d = experimental_entry(s.con);
  ASSERT_EQ(d.count, 29);
  EXPECT_EQ(qv::format_f(d.size[1], 10, 3), "  1187.417");
  EXPECT_EQ(qv::format_f(d.size[29], 10, 3), "     9.206");
}

TEST(ExperimentalEntry, HundredPointsEndTheEntryAndNoneCanBeAdded) {
  std::string answers = "4000\n";
  for (int i = 2; i <= 100; ++i) {
    const double size = 4000 * std::pow(0.9, i - 1);
    const double cpft = 100 * std::pow(0.95, i - 1);
    answers += qv::format_f(size, 12, 5) + "," + qv::format_f(cpft, 10, 5) + "\n";
  }
  answers += "101\n0\n";
  Script s(answers);
  experimental_entry(s.con);
  EXPECT_EQ(s.count_containing("Point #100: "), 1);
  EXPECT_EQ(s.count_containing("Point #101"), 0);
  EXPECT_EQ(s.count(kCorrections), 1);
  EXPECT_EQ(s.count_containing("point #101 can't be added"), 1);
}

// Every question that asks again after an answer it can't take, without a
// refusal of its own, first says in one line what it takes. The answers
// given are a whole run; the bad answer goes in before answer number at.
const std::vector<std::string> kZvRun = {"y", "z", "HINTS", "1", "100,1,0.37", "n"};
const std::vector<std::string> kAndreasenRun = {"y", "a", "HINTS", "1", "100,0.37", "n"};
const std::vector<std::string> kD99AndD50Run = {"y", "l", "HINTS", "1", "1,3", "10", "2", "n"};
const std::vector<std::string> kGsdAndD50Run = {"y", "l", "HINTS", "1", "2,3", "2", "5", "n"};
const std::vector<std::string> kTypedRun = {"y", "e", "HINTS", "1", "1000", "100,50", "10,10", "-1,-1",
                                            "2", "100,50", "0", "n"};

const std::vector<qv_test::HintCase> kHintCases = {
    {&kZvRun, 0, "x", "Do you want to skip the introductory remarks?", "Please answer Y or N."},
    {&kZvRun, 1, "q", "Enter Z for Z-V Distribution,", "Please answer Z, L, A or E."},
    {&kZvRun, 3, "25", "Enter appropriate Shape Factor for this", "Type a shape factor from 0.5 to 20."},
    {&kZvRun, 4, "1.05;45", "Enter DL,Ds,n For Z-V Dist :",
     "Type DL and Ds in um and then n, separated by commas or blanks."},
    {&kZvRun, 5, "7", "Do you want to enter another size distribution?", "Please answer Y or N."},
    {&kAndreasenRun, 4, "abc", "Enter DL, n For Andreasen Dist :",
     "Type DL in um and then n, separated by commas or blanks."},
    {&kD99AndD50Run, 4, "1;3", "Two of the following three parameters will specify",
     "Type two of the numbers 1, 2 and 3, separated by commas or blanks."},
    {&kD99AndD50Run, 4, "1.5,3", "Two of the following three parameters will specify",
     "Type two of the numbers 1, 2 and 3, separated by commas or blanks."},
    {&kD99AndD50Run, 5, "ten", "Enter the micron size at 99 CPFT", "Type a size in um."},
    {&kD99AndD50Run, 6, "2um?", "Enter the micron size at 50 CPFT", "Type a size in um."},
    {&kGsdAndD50Run, 5, "wide", "Enter the Geometric Standard Deviation", "Type a number greater than 1."},
    {&kTypedRun, 4, "abc", "Enter Size (UM) at CPFT=100 %, Point #  1",
     "Type the size in um, or a negative value to end the entry."},
    {&kTypedRun, 5, "100;50", "Enter Size (UM), and CPFT  for Point #  2",
     "Type the size in um and the CPFT, or two negative values to end the entry."},
    // Three points typed: the menu takes -2 to N + 1.
    {&kTypedRun, 8, "ok", "Corrections?", "Type a whole number from -2 to 4."},
    {&kTypedRun, 9, "100 um", "Enter correct size, and CPFT for point #   2",
     "Type the size in um and the CPFT, separated by commas or blanks."},
};

qv_test::HintRun run_answers(const std::vector<std::string>& answers, const qv_test::HintCase& c,
                             ::testing::AssertionResult* hinted) {
  qv_test::ScratchDir dir;
  dir.enter();
  dir.write("QVNAME.DAT", "QV0001.DAT\n");
  Script s(answers);
  run(s.con);
  if (hinted) *hinted = qv_test::hint_then_asked_again(s, c.prompt, c.hint);
  return {s.count_containing(c.prompt), dir.read("QV0001.DAT")};
}

TEST(Hints, EachQuestionSaysWhatItTakesBeforeAskingAgain) { qv_test::expect_hints(kHintCases, run_answers); }

}  // namespace
}  // namespace datumo
