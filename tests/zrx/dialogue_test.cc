#include "zrx/dialogue.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zrx
