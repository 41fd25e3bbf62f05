#include "common/console.h"
#include "common/fatal.h"
#include "common/files.h"
#include "common/questions.h"
#include "common/banner.h"
#include "common/program.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_console.h"

namespace qv {
namespace {

using Screen = qv_test::ScriptedConsole;

TEST(CarriageControl, BlankStartsALineAndPlusOverwritesIt) {
  Screen s;
  s.con.write("//\" Hello\"");
  s.con.put("+ RUNNING, Please Wait");
  s.con.put("+" + std::string(21, ' '));
  s.con.finish();
  EXPECT_EQ(s.screen(), "\n\nHello\r RUNNING, Please Wait\r" + std::string(21, ' ') + "\n");
  ASSERT_EQ(s.con.log().size(), 5u);
  EXPECT_EQ(s.con.log()[2], " Hello");
}

TEST(CarriageControl, PromptKeepsTheCursorOnItsLine) {
  Screen s("5\nabc\n");
  s.con.write("\" Enter n : \"\\");
  int n = 0;
  ASSERT_TRUE(s.con.read_free(n));
  EXPECT_EQ(n, 5);
  // A record that isn't a prompt ends its line before the answer is read.
  s.con.write("\" Enter two title lines: \"");
  EXPECT_EQ(s.con.read_line(), "abc");
  EXPECT_EQ(s.screen(), "Enter n : \nEnter two title lines: \n");
}

TEST(Messages, BrokenAtBlanksToFitTheScreen) {
  const std::string long_name(90, 'X');
  const struct {
    std::string text;
    std::vector<std::string> records;
  } cases[] = {
      {"n must be positive.", {" n must be positive."}},
      {std::string(79, 'a'), {" " + std::string(79, 'a')}},
      {std::string(70, 'a') + " bbbbbbbbbb cc", {" " + std::string(70, 'a'), " bbbbbbbbbb cc"}},
      {"File " + long_name + " can't be read.", {" File", " " + long_name, " can't be read."}},
  };
  for (const auto& c : cases) {
    Screen s;
    s.con.message(c.text);
    EXPECT_EQ(s.con.log(), c.records) << c.text;
  }
}

TEST(Answers, FreeFormGoesOnToTheNextLineAndIgnoresTheRest) {
  Screen s("1\n\n2, 3 extra\nx\n");
  int a = 0;
  float b = 0;
  double c = 0;
  ASSERT_TRUE(s.con.read_free(a, b, c));
  EXPECT_EQ(a, 1);
  EXPECT_FLOAT_EQ(b, 2);
  EXPECT_DOUBLE_EQ(c, 3);
  EXPECT_FALSE(s.con.read_free(a));  // "x" is a read error
  EXPECT_THROW(s.con.read_free(a), EndOfInput);
}

TEST(Answers, LettersAndFixedWidthTexts) {
  Screen s("yes\n\nA very long label indeed\r\nshort\n");
  EXPECT_EQ(s.con.read_letter(), 'y');
  EXPECT_EQ(s.con.read_letter(), ' ');
  EXPECT_EQ(s.con.read_text(12), "A very long ");
  EXPECT_EQ(s.con.read_text(12), "short       ");
  EXPECT_THROW(s.con.read_letter(), EndOfInput);
}

TEST(Answers, FileNamesLongerThanTheirFieldAreRefusedNotCut) {
  // Cut to 30 characters, the first name would be the name of another file.
  const std::string too_long = "very_long_directory_name_x.DAT.extra";
  Screen s(too_long + "\n\t  QV0001.DAT  \n");
  EXPECT_EQ(ask_file_name(s.con, "\" Name: \"\\"), "QV0001.DAT" + std::string(20, ' '));
  const auto& log = s.con.log();
  EXPECT_EQ(std::count(log.begin(), log.end(), " Name: "), 2);
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& r) {
    return r.find(" The name " + too_long + " is longer than 30 characters;") == 0;
  }));
  // The message for a file the reading refused, with the refusal's words.
  const auto refused = [](const std::string& name) {
    return cannot_open_message(name, read_text_lines(name).refusal().message);
  };
  EXPECT_EQ(refused("no/such/QV0001.DAT"), "The file no/such/QV0001.DAT can't be opened: there is no such file.");
  EXPECT_EQ(refused("."), "The file . can't be opened: it is a folder.");
}

// A blank file name is no name: where the caller has no word of its own
// for it, the question says so and asks again. A caller that takes up blank
// names itself gets them back, with no word.
TEST(Answers, BlankFileNamesGetAHintBeforeTheQuestionAgain) {
  Screen s("\n \t \nQV0001.DAT\n");
  EXPECT_EQ(ask_file_name(s.con, "\" Name: \"\\", 30, BlankName::Refused), "QV0001.DAT" + std::string(20, ' '));
  const std::vector<std::string> expected = {" Name: ", " Type the name of a file.", " Name: ",
                                             " Type the name of a file.", " Name: "};
  EXPECT_EQ(s.con.log(), expected);

  Screen returned("  \n");
  EXPECT_EQ(read_file_name(returned.con, 12), std::string(12, ' '));
  EXPECT_TRUE(returned.con.log().empty());
}

TEST(Answers, AskFreeAsksAgainAfterAReadError) {
  Screen s("abc\n2.5\n");
  float x = 0;
  ask_free(s.con, "\" Value: \"\\", x);
  EXPECT_FLOAT_EQ(x, 2.5f);
  int prompts = 0;
  for (const auto& r : s.con.log()) prompts += r == " Value: ";
  EXPECT_EQ(prompts, 2);
}

TEST(YesNo, OnlyTheSixLettersAnswer) {
  Screen s("q\n Y\nn\n");
  EXPECT_FALSE(ask_yes_no(s.con, "\" Again? \"\\"));
  // Asked three times, each time again after a one-line hint.
  const std::vector<std::string> expected = {" Again? ", " Please answer Y or N.", " Again? ",
                                             " Please answer Y or N.", " Again? "};
  EXPECT_EQ(s.con.log(), expected);
}

// The hints written before a question is asked again, within 80 columns.
TEST(Hints, SayWhatTheQuestionTakes) {
  EXPECT_EQ(whole_number_hint(2, 10), "Type a whole number from 2 to 10.");
  EXPECT_EQ(one_of_hint({1, 2, 5, 10, 20, 25, 50}), "Type one of 1, 2, 5, 10, 20, 25 or 50.");
  EXPECT_EQ(free_form_hint(1, false), "Type a number.");
  EXPECT_EQ(free_form_hint(3, false), "Type 3 numbers, separated by commas or blanks.");
  EXPECT_EQ(free_form_hint(2, true), "Type 2 whole numbers, separated by commas or blanks.");
  // A free-form question shows its hint after an unreadable answer only.
  Screen s("1.05;45\n1.05,45\n");
  float a = 0, b = 0;
  ask_free(s.con, "\" Two values : \"\\", a, b);
  const std::vector<std::string> expected = {" Two values : ", " Type 2 numbers, separated by commas or blanks.",
                                             " Two values : "};
  EXPECT_EQ(s.con.log(), expected);
  EXPECT_FLOAT_EQ(b, 45);
  // A question with a hint of its own writes that one.
  Screen own("abc\n7\n");
  int n = 0;
  ask_free_hinted(own.con, "\" Count : \"\\", "Type how many, from 1 to 9.", n);
  EXPECT_EQ(own.con.log(), (std::vector<std::string>{" Count : ", " Type how many, from 1 to 9.", " Count : "}));
  EXPECT_EQ(n, 7);
  // The shape factor: a value outside 0.5 to 20 gets the hint too.
  Screen sf("25\n1.37\n");
  EXPECT_FLOAT_EQ(ask_shape_factor_prompt_only(sf.con), 1.37f);
  EXPECT_NE(std::find(sf.con.log().begin(), sf.con.log().end(), " Type a shape factor from 0.5 to 20."),
            sf.con.log().end());
}

TEST(SkipQuestion, StrictAndLenientRules) {
  {
    Screen s(" y\n\nY\n");  // a blank then y is not yes; empty asks again
    EXPECT_TRUE(ask_skip_remarks(s.con, SkipRule::Strict));
  }
  {
    Screen s("N\n");
    EXPECT_FALSE(ask_skip_remarks(s.con, SkipRule::Strict));
  }
  {
    Screen s("\n");
    EXPECT_FALSE(ask_skip_remarks(s.con, SkipRule::Lenient));
  }
  {
    Screen s("1\n");
    EXPECT_TRUE(ask_skip_remarks(s.con, SkipRule::Lenient));
  }
}

TEST(ShapeFactor, AcceptsHalfToTwentyAndAsksAgainWithoutTheTable) {
  Screen s("0.49\n20.01\nabc\n0.5\n20\n");
  EXPECT_FLOAT_EQ(ask_shape_factor(s.con), 0.5f);
  EXPECT_FLOAT_EQ(ask_shape_factor_prompt_only(s.con), 20.0f);
  int tables = 0, prompts = 0;
  for (const auto& r : s.con.log()) {
    tables += r.find("Shape Factors (Aspect ratios L/t)") != std::string::npos;
    prompts += r.find("Enter appropriate Shape Factor for this distribution : ") != std::string::npos;
  }
  EXPECT_EQ(tables, 1);
  EXPECT_EQ(prompts, 5);
}

// The table and the prompt record for record, blanks included: two line
// ends, the eleven records, two line ends, the prompt.
TEST(ShapeFactor, TableAndPromptAreLaidOutRecordForRecord) {
  Screen s("1.37\n");
  EXPECT_FLOAT_EQ(ask_shape_factor(s.con), 1.37f);
  const std::string x10(10, ' '), x20(20, ' ');
  const std::vector<std::string> expected = {
      "",
      "",
      std::string(15, ' ') + "      Shape Factors (Aspect ratios L/t) : ",
      x10 + " Sphere                    1     ",
      x10 + " Tetrahedron               1.48  ",
      x10 + " Octahedron                1.37  ",
      x10 + " Square Disks (31.62/1)    4.40     " + "Hexagonal (39.24/1)    4.38",
      x20 + "    (9.72/1)     2.44       Disks   (13.88/1)    2.41",
      x20 + "    (2.83/1)     1.41               (3.51/1)     1.37",
      std::string(17, ' ') + "[Cube] (1/1)        1.24               (1.24/1)     1.18",
      x20 + "    (1/2.83)     1.38               (1/2.28)     1.30",
      x20 + "    (1/11.19)    1.93               (1/9.01)     1.80",
      x20 + "    (1/31.65)    2.66               (1/25.51)    2.47",
      "",
      "",
      x10 + " Enter appropriate Shape Factor for this" + " distribution : ",
  };
  EXPECT_EQ(s.con.log(), expected);
}

TEST(SkipQuestion, PromptThenAClearedScreenAfterEveryAnswer) {
  Screen s("x\ny\n");
  EXPECT_TRUE(ask_skip_remarks(s.con, SkipRule::Strict));
  std::vector<std::string> once = {" Do you want to skip the introductory remarks? (Y or N) "};
  once.insert(once.end(), 25, "");
  std::vector<std::string> expected = once;
  expected.push_back(" Please answer Y or N.");  // the hint on the cleared screen
  expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(s.con.log(), expected);
}

TEST(Waitsec, KeepsItsLengthAcrossMidnight) {
  int t = 86398;  // 23:59:58
  int last = -1;
  WAITSEC(3, [&] {
    last = t;
    t = (t + 1) % 86400;
    return last;
  });
  EXPECT_EQ(last, 1);  // returns at 00:00:01
}

TEST(Banner, LettersDrawnWithThemselvesAndDigitsFromColumn27) {
  auto r = banner_records("DATUMO");
  ASSERT_EQ(r.size(), 6u + 8 + 1 + 5 + 5);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r[i], "");
  for (int i = 6; i < 14; ++i) {
    EXPECT_EQ(r[i].find('#'), std::string::npos);
    EXPECT_NE(r[i].find_first_of("DATUMO"), std::string::npos);
  }
  EXPECT_EQ(r[14], "");
  // The record's first character is carriage control: column 27 on screen.
  size_t leftmost = 100;
  for (int i = 15; i < 20; ++i) leftmost = std::min(leftmost, r[i].find_first_not_of(' '));
  EXPECT_EQ(leftmost, 27u);
}

TEST(RunProgram, EndOfInputEndsWithAStatus) {
  Screen s("");
  EXPECT_EQ(run_program(s.con, [&] { s.con.read_line(); }), 3);
  EXPECT_EQ(run_program(s.con, [&] { throw FatalError("bad"); }), 2);
  EXPECT_EQ(run_program(s.con, [] {}), 0);
}

}  // namespace
}  // namespace qv
