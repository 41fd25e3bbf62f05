/*
 * Feeds a dialogue its answers from a string and searches the records the console logged. The
 * searches by whole record (count, index_of) and by part of one (find, count_containing) all read
 * the same log, and hint_then_asked_again combines them to check the order of question, hint and
 * repeated question.
 */
#include "tests/support/scripted_console.h"

#include <algorithm>

namespace qv_test {

std::string answer_lines(const std::vector<std::string>& answers) {
  std::string text;
  for (const auto& a : answers) text += a + "\n";
  return text;
}

// in_ and out_ are declared before con in the class, so both streams exist when con is built on
// them.
ScriptedConsole::ScriptedConsole(const std::string& answers)
    : in_(answers), con(in_, out_, [](int) {}, false) {}

ScriptedConsole::ScriptedConsole(const std::vector<std::string>& answers) : ScriptedConsole(answer_lines(answers)) {}

int ScriptedConsole::count(std::string_view record) const {
  return static_cast<int>(std::count(log().begin(), log().end(), record));
}

int ScriptedConsole::count_containing(std::string_view text) const {
  return static_cast<int>(
      std::count_if(log().begin(), log().end(), [&](const std::string& r) { return r.find(text) != std::string::npos; }));
}

int ScriptedConsole::find(std::string_view text, int from) const {
  // A negative from starts at the first record; one past the end gives -1.
  for (int i = std::max(from, 0); i < static_cast<int>(log().size()); ++i)
    if (log()[static_cast<size_t>(i)].find(text) != std::string::npos) return i;
  return -1;
}

int ScriptedConsole::index_of(std::string_view record) const {
  const auto at = std::find(log().begin(), log().end(), record);
  return at == log().end() ? -1 : static_cast<int>(at - log().begin());
}

::testing::AssertionResult hint_then_asked_again(const ScriptedConsole& s, std::string_view prompt,
                                                 std::string_view hint) {
  // The hint's record begins with a blank, and index_of compares whole records, so the blank has
  // to be put in front.
  const std::string message = std::string(" ").append(hint);
  const int at = s.index_of(message);
  if (at < 0) return ::testing::AssertionFailure() << "no record \"" << message << "\"";
  if (s.count(message) != 1) return ::testing::AssertionFailure() << s.count(message) << " records " << message;
  const int asked = s.find(prompt);
  if (asked < 0 || asked > at) return ::testing::AssertionFailure() << "\"" << prompt << "\" not asked before the hint";
  const int size = static_cast<int>(s.log().size());
  int next = at + 1;
  while (next < size && s.log()[static_cast<size_t>(next)].empty()) ++next;
  // find returns next only when that very record holds the prompt. If the log has ended it returns
  // -1, which also differs from next.
  if (s.find(prompt, next) != next) {
    const std::string after = next < size ? s.log()[static_cast<size_t>(next)] : "the end";
    return ::testing::AssertionFailure() << "after the hint comes \"" << after << "\", not \"" << prompt << "\"";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qv_test
