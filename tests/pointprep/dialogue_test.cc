// POINTPREP: ordering of typed points, the correction dialogue, the point
// count, and graphs whose lines have no point.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/fields.h"
#include "common/qvfile.h"
#include "pointprep/dialogue.h"
#include "pointprep/points.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"

namespace {

namespace fs = std::filesystem;

// Keeps the points in the order given, so a test can hand over an unsorted line.
qv::PlotLine line_of(std::vector<std::pair<float, float>> points) {
  qv::PlotLine l;
  for (auto [x, y] : points) l.add(x, y);
  return l;
}

// The arrays of a line count from 1 to count, so index 0 is skipped. The points come out in stored
// order, which lets a comparison check the order as well as the values.
std::vector<std::pair<float, float>> points_of(const qv::PlotLine& l) {
  std::vector<std::pair<float, float>> out;
  for (int i = 1; i <= l.count; ++i) out.emplace_back(l.x[i], l.y[i]);
  return out;
}

TEST(PointOrdering, AscendingXWithoutRepeats) {
  using P = std::vector<std::pair<float, float>>;
  struct Case {
    const char* what;
    P typed, expected;
  };
  // The third case needs the order of typing to survive among equal X: of 3/1 and 3/9 the first
  // stays, of 1/2 and 1/7 also the first, leaving 1/2, 2/4, 3/1. A sort that may swap equal X
  // before the repeats are dropped could keep the wrong Y.
  const Case cases[] = {
      {"typed in descending X", {{5, 1}, {4, 2}, {3, 3}, {2, 4}, {1, 5}}, {{1, 5}, {2, 4}, {3, 3}, {4, 2}, {5, 1}}},
      {"two points descending", {{2, 7}, {1, 8}}, {{1, 8}, {2, 7}}},
      {"a repeated X keeps the first typed", {{3, 1}, {1, 2}, {3, 9}, {2, 4}, {1, 7}}, {{1, 2}, {2, 4}, {3, 1}}},
      {"a repeat at the end", {{1, 1}, {2, 2}, {2, 3}}, {{1, 1}, {2, 2}}},
      {"one point", {{4, 4}}, {{4, 4}}},
      {"negative and zero X", {{0, 0}, {-2, -1}, {-3, 5}}, {{-3, 5}, {-2, -1}, {0, 0}}},
  };
  for (const Case& c : cases) {
    // Sorts and drops repeats in place, so count may be smaller afterwards.
    qv::PlotLine l = line_of(c.typed);
    pointprep::order_points(l);
    EXPECT_EQ(points_of(l), c.expected) << c.what;
  }
}

struct Session {
  std::vector<std::string> log;
  qv::PlotLine line;
};

// The point count, the points and the correction dialogue of one line.
Session points_dialogue(const std::string& answers) {
  // The answers are used up in order, one line for each question, so a question added to or taken
  // from the dialogue shifts all later answers of a script.
  qv_test::ScriptedConsole con(answers);
  Session s;
  pointprep::ask_points(con, s.line);
  s.log = con.log();
  return s;
}

// Compares whole records, blanks included, so the expected text must match the column layout
// exactly.
int count_of(const Session& s, const std::string& record) {
  return static_cast<int>(std::count(s.log.begin(), s.log.end(), record));
}

// Last record of the help screen. The short prompt is a different record, so counting each tells
// which of the two forms was shown.
const std::string kHelpPrompt = std::string(30, ' ') + " Corrections?  ";
const std::string kShortPrompt = "       Corrections?   (Choices are See dist=-2, all OK=0, or pt#)  ";

TEST(PointCorrections, SeeCorrectAddAndReenter) {
  Session s = points_dialogue(
      "2\n"
      "1 1\n2 2\n"
      "-2\n"           // see: both in F13.4
      "2\n20000 5\n"   // correct point 2: a value of 10000 or more
      "-2\n"           // see: point 2 in D13.6
      "3\n3 3\n"       // n + 1 adds a point
      "4\n0.5 4\n"     // and again
      "x\n"            // a read error: the short prompt
      "9\n"            // outside -2..n+1: the help screen
      "0\n");
  // The point added last, 0.5, comes first: the finished line is in ascending X, whatever the
  // order of entry.
  EXPECT_EQ(points_of(s.line),
            (std::vector<std::pair<float, float>>{{0.5f, 4}, {1, 1}, {3, 3}, {20000, 5}}));
  EXPECT_EQ(count_of(s, std::string(25, ' ') + " Pt #    X Value   Y Value"), 2);
  // The listing chooses its notation by value: 2 shows as 2.0000 in the first listing, and after
  // the correction 20000 shows in D13.6 in the second. Each form of point 2 therefore appears
  // once.
  EXPECT_EQ(count_of(s, std::string(25, ' ') + "  2       2.0000       2.0000"), 1);
  EXPECT_EQ(count_of(s, std::string(25, ' ') + "  2 0.200000D+05 0.500000D+01"), 1);
  EXPECT_EQ(count_of(s, " Enter X value and Y value for point #   4: "), 1);
  EXPECT_EQ(count_of(s, kHelpPrompt), 2);
  // Eight answers are given at the corrections prompt. The first and the one after 9 follow the
  // help screen; the other six, including the one after the read error x, follow the short prompt.
  EXPECT_EQ(count_of(s, kShortPrompt), 6);

  // -1 enters every point again, then the help screen.
  s = points_dialogue("2\n1 1\n2 2\n-1\n7 7\n6 6\n0\n");
  // The two old points are gone and not merged with the new ones, and the new ones are sorted too.
  EXPECT_EQ(points_of(s.line), (std::vector<std::pair<float, float>>{{6, 6}, {7, 7}}));
  EXPECT_EQ(count_of(s, kHelpPrompt), 2);
}

TEST(PointCorrections, PointCountAskedAgainAndLimited) {
  Session s = points_dialogue("many\n-3\n101\n0\n1\n5 5\n0\n");
  // Asked once for each of many, -3, 101 and 0. Only the last is accepted: 0 is a valid count,
  // while the other two numbers each get a message of their own.
  EXPECT_EQ(count_of(s, " How many points do you want on this line?  "), 4);
  EXPECT_EQ(count_of(s, "  -3 is not a number of points: enter 0 to 100."), 1);
  EXPECT_EQ(count_of(s, "  101 points are too many: a line holds at most 100."), 1);
  // No point typed, one added through the corrections prompt.
  EXPECT_EQ(points_of(s.line), (std::vector<std::pair<float, float>>{{5, 5}}));

  // With 100 points held, 101 is the number that would normally add a point. It must be refused
  // without asking for values, or the 0 after it would be read as a point instead of ending the
  // dialogue.
  std::string answers = "100\n";
  for (int k = 1; k <= 100; ++k) answers += std::to_string(k) + " 1\n";
  answers += "101\n0\n";
  s = points_dialogue(answers);
  EXPECT_EQ(s.line.count, 100);
  EXPECT_EQ(count_of(s, "  A line holds at most 100 points: no point can be added."), 1);
}

TEST(PointCorrections, ValuesAtTheEmptyMarkerAreAskedAgain) {
  using P = std::vector<std::pair<float, float>>;
  struct Case {
    const char* answers;
    P expected;
    int refusals;
    const char* what;
  };
  // The limit includes the marker itself: -1e25 is refused, -9.99e24 is taken. A refusal discards
  // the whole pair and asks for the same point again, so in the second case 1,7 becomes point 1
  // and the count of 2 still holds.
  const Case cases[] = {
      {"1\n5,-1e25\n5,6\n0\n", {{5, 6}}, 1, "Y at the marker: the point would be dropped"},
      {"2\n-1e25,7\n1,7\n2,2\n0\n", {{1, 7}, {2, 2}}, 1, "X at the marker: its Y would stand beside another X"},
      {"1\n-2e25,1\n1,-1e30\n1,1\n0\n", {{1, 1}}, 2, "X or Y below the marker"},
      {"1\n1,1\n1\n1,-1e25\n2,2\n0\n", {{2, 2}}, 1, "a correction at the marker"},
      {"1\n-9.99e24,-1e24\n0\n", {{-9.99e24f, -1e24f}}, 0, "values just above the marker are plotted"},
  };
  for (const Case& c : cases) {
    Session s = points_dialogue(c.answers);
    EXPECT_EQ(points_of(s.line), c.expected) << c.what;
    EXPECT_EQ(count_of(s, "  Values of -1.0E25 and below can't be plotted: -1.0E25 marks an empty cell."), c.refusals)
        << c.what;
  }
}

TEST(PointprepGraphs, LinesWithoutPointsGiveAGraphWithoutRows) {
  struct Case {
    const char* answers;  // lines, titles, then label, count, points, corrections per line, descriptions
    int rows;             // rows of the plot-data file
    const char* what;
  };
  // Each line takes two descriptions, so two lines need four d answers and one line needs two; the
  // final n declines another plot.
  const Case cases[] = {
      {"2\nT\nT\nA\n0\n0\nB\n0\n0\nd\nd\nd\nd\nn\n", 0, "two lines of 0 points"},
      {"1\nT\nT\nA\n0\n0\nd\nd\nn\n", 0, "one line of 0 points"},
      {"2\nT\nT\nA\n0\n0\nB\n1\n3,4\n0\nd\nd\nd\nd\nn\n", 1, "one line of 0 points beside one of a point"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A folder for each case, so that every run starts from its own counter file and finds no
    // output of an earlier case.
    const qv_test::ScratchDir scratch("pointprep_empty" + std::to_string(++n));
    const fs::path dir = scratch.path();
    // The temporary stream is closed at the end of this statement, so the name is on disk before
    // the run reads it.
    std::ofstream(dir / "PLNAME.DAT") << "PL0001.DAT\n";
    qv_test::ScriptedConsole con(c.answers);
    pointprep::run(con, dir);
    const auto& log = con.log();
    const std::string notice = "  No point of these lines lies in the plot's range: the graph has no rows.";
    const bool noticed = std::find(log.begin(), log.end(), notice) != log.end();
    // The notice must appear when there are no rows and stay away when there is one; the files are
    // written in both cases.
    EXPECT_EQ(noticed, c.rows == 0) << c.what;
    ASSERT_TRUE(fs::exists(dir / "PL0001.DEF")) << c.what;
    ASSERT_TRUE(fs::exists(dir / "PL0001.DAT")) << c.what;
    const auto data = *qv::read_text_lines(dir / "PL0001.DAT");
    // Titles, the legend twice, then the rows.
    EXPECT_EQ(data.size(), 6u + static_cast<size_t>(c.rows)) << c.what;
    EXPECT_EQ(data[4], data[5]) << c.what;
    // The label A follows 16 blanks and is padded to four characters, even though its line has no
    // points.
    EXPECT_EQ(data[4].substr(0, 20), std::string(16, ' ') + "A   ") << c.what;
    // The run took PL0001 and left the next name in the counter file, also for a graph without
    // rows.
    EXPECT_EQ(*qv::read_text_lines(dir / "PLNAME.DAT"), std::vector<std::string>{"PL0002.DAT"}) << c.what;
  }
}

// An answer a question can't take gets a one-line hint saying what the
// question takes, and then the question again; the good answer after it is
// taken. Answers that are all good see no hint.
TEST(PointprepHints, AnAnswerItCantTakeGetsAHintBeforeTheQuestionAgain) {
  const std::string rest = "d\nd\nn\n";  // descriptions, no other plot
  std::string hundred = "1\nT\nT\nA\n100\n";
  for (int k = 1; k <= 100; ++k) hundred += std::to_string(k) + " 1\n";
  struct Case {
    const char* question;
    std::string answers;
    const char* hint;
    const char* asked_again;  // in the first record written after the hint
  };
  // The upper limit in the corrections hint follows the line: with one point it is 2, the number
  // that adds a point, but with 100 points it stays 100. That case answers 102 because 101 gets
  // the message about a full line instead. A letter brings back the short prompt, a number out of
  // range the help screen. 1e39 is well formed but exceeds the largest float, about 3.4e38, so it
  // counts as unreadable.
  const Case cases[] = {
      {"line count, a letter", "abc\n1\nT\nT\nA\n1\n1 2\n0\n" + rest, " Type a whole number from 1 to 6.",
       " How many lines do you want on this graph?"},
      {"line count, 0", "0\n1\nT\nT\nA\n1\n1 2\n0\n" + rest, " Type a whole number from 1 to 6.",
       " How many lines do you want on this graph?"},
      {"point count, a word", "1\nT\nT\nA\nmany\n1\n1 2\n0\n" + rest, " Type a whole number from 0 to 100.",
       " How many points do you want on this line?"},
      {"a point, a semicolon between the values", "1\nT\nT\nA\n1\n1.05;45\n1.05,45\n0\n" + rest,
       " Type 2 numbers, separated by commas or blanks.", " Enter X and Y values for point #  1:"},
      {"a point, a value too large to hold", "1\nT\nT\nA\n1\n1e39 2\n1 2\n0\n" + rest,
       " Type 2 numbers, separated by commas or blanks.", " Enter X and Y values for point #  1:"},
      {"corrections, a letter", "1\nT\nT\nA\n1\n1 2\nx\n0\n" + rest, " Type a whole number from -2 to 2.",
       "Corrections?   (Choices are See dist=-2, all OK=0, or pt#)"},
      {"corrections, above the point after the last", "1\nT\nT\nA\n1\n1 2\n3\n0\n" + rest,
       " Type a whole number from -2 to 2.", "If you made some mistakes entering the data,"},
      {"corrections, below -2", "1\nT\nT\nA\n1\n1 2\n-3\n0\n" + rest, " Type a whole number from -2 to 2.",
       "If you made some mistakes entering the data,"},
      {"corrections of a full line: no point after the last", hundred + "102\n0\n" + rest,
       " Type a whole number from -2 to 100.", "If you made some mistakes entering the data,"},
      {"a corrected point, a letter", "1\nT\nT\nA\n1\n1 2\n1\nabc\n1 3\n0\n" + rest,
       " Type 2 numbers, separated by commas or blanks.", " Enter X value and Y value for point #   1:"},
      {"another plot, neither yes nor no", "1\nT\nT\nA\n1\n1 2\n0\nd\nd\nq\nn\n", " Please answer Y or N.",
       " Do you want another plot?"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const qv_test::ScratchDir scratch("pointprep_hint" + std::to_string(++n));
    const fs::path dir = scratch.path();
    std::ofstream(dir / "PLNAME.DAT") << "PL0001.DAT\n";
    qv_test::ScriptedConsole con(c.answers);
    pointprep::run(con, dir);
    const auto& log = con.log();
    // Exactly one: the good answer that follows must not bring the hint a second time.
    EXPECT_EQ(con.count(c.hint), 1) << c.question;
    // The good answer after the hint makes the graph.
    EXPECT_TRUE(fs::exists(dir / "PL0001.DAT")) << c.question;
    EXPECT_EQ(*qv::read_text_lines(dir / "PLNAME.DAT"), std::vector<std::string>{"PL0002.DAT"}) << c.question;
    auto next = std::find(log.begin(), log.end(), c.hint);
    // Without the hint there is no record to start from, and next + 1 would step past the end; the
    // count above has already failed the case.
    if (next == log.end()) continue;
    // Blank records may stand between the hint and the question, so the first record with text is
    // the one compared.
    next = std::find_if(next + 1, log.end(), [](const std::string& rec) { return !rec.empty(); });
    ASSERT_NE(next, log.end()) << c.question;
    EXPECT_NE(next->find(c.asked_again), std::string::npos) << c.question << ": " << *next;
  }

  const qv_test::ScratchDir scratch("pointprep_hint_none");
  std::ofstream(scratch.path() / "PLNAME.DAT") << "PL0001.DAT\n";
  // Goes through every kind of corrections answer with good input: see, correct point 1, add point
  // 3, then enter all again. By then the line holds three points, so -1 is followed by three
  // pairs. Blank and comma both separate values, and line B has none.
  qv_test::ScriptedConsole con("2\nT\nT\nA\n2\n1 2\n3,4\n-2\n1\n1 3\n3\n5 5\n-1\n1 2\n3 4\n5 6\n0\nB\n0\n0\n"
                               "d\nd\nd\nd\nn\n");
  pointprep::run(con, scratch.path());
  // Searches for a part of the text, so a hint with any range or number of values would be found.
  EXPECT_EQ(con.count_containing(" Type "), 0);
  EXPECT_EQ(con.count_containing(" Please answer"), 0);
  EXPECT_TRUE(fs::exists(scratch.path() / "PL0001.DAT"));
}

}  // namespace
