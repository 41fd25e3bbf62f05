// A table of questions that ask again after an answer they can't take: each
// whole run of answers is played once as it is and once with a bad answer
// put in before one of them; the second run must show the hint right before
// the question comes again, ask it once more, and store the same file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace qv_test {

struct HintCase {
  const std::vector<std::string>* run;  // a whole run's answers
  std::size_t at;                       // the bad answer goes in before answer number at
  std::string bad;
  std::string prompt;  // the question's first line
  std::string hint;
};

// What one run gave: how often the question's first line was written, and
// the QV data file it stored.
struct HintRun {
  int asked = 0;
  std::string file;
};

// run(answers, case, hinted) plays the answers; when hinted is given it
// sets it to whether the hint came right before the question again.
template <class Run>
void expect_hints(const std::vector<HintCase>& cases, Run run) {
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.prompt + " <- \"" + c.bad + "\"");
    const HintRun clean = run(*c.run, c, nullptr);
    std::vector<std::string> answers = *c.run;
    answers.insert(answers.begin() + static_cast<std::ptrdiff_t>(c.at), c.bad);
    ::testing::AssertionResult hinted = ::testing::AssertionFailure();
    const HintRun with_bad = run(answers, c, &hinted);
    EXPECT_TRUE(hinted);
    EXPECT_LE(c.hint.size(), 79u);  // one line of the screen after the leading blank
    EXPECT_EQ(with_bad.asked, clean.asked + 1);
    // The good answer then gives the file the clean run gives.
    EXPECT_FALSE(clean.file.empty());
    EXPECT_EQ(with_bad.file, clean.file);
  }
}

// A question answered once with an answer it can't take and then with a good
// one: the answers before it, the bad and the good answer, the answers after.
struct PromptHintCase {
  const char* prompt;  // the question's last record, asked twice
  std::vector<std::string> before;
  const char* bad;
  const char* hint;
  const char* good;
  std::vector<std::string> after;

  std::vector<std::string> answers() const {
    std::vector<std::string> a = before;
    a.push_back(bad);
    a.push_back(good);
    a.insert(a.end(), after.begin(), after.end());
    return a;
  }
};

// The screen's records show the question, the hint on a line of its own
// within the screen, and the question asked again.
inline void expect_hint_between_askings(const std::vector<std::string>& log, const PromptHintCase& c) {
  ASSERT_EQ(std::count(log.begin(), log.end(), c.prompt), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), c.hint), 1);
  EXPECT_LE(std::string(c.hint).size(), 81u);
  const auto first = std::find(log.begin(), log.end(), c.prompt);
  const auto hint = std::find(first, log.end(), c.hint);
  EXPECT_LT(hint, std::find(first + 1, log.end(), c.prompt));
}

}  // namespace qv_test
