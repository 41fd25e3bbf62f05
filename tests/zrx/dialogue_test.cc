#include "zrx/dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace zrx {
namespace {

struct Screen {
  explicit Screen(const std::string& answers) : in(answers), con(in, out, [](int) {}, false) {}
  int count(const std::string& record) const {
    const auto& log = con.log();
    return static_cast<int>(std::count(log.begin(), log.end(), record));
  }
  std::istringstream in;
  std::ostringstream out;
  qv::Console con;
};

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
