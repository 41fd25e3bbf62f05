// A console for dialogue tests: the keyboard is a script of answers, the
// pause does nothing, and every record written is kept for the test to look at.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"

namespace qv_test {

class ScriptedConsole {
 public:
  // Answers as typed, each line ended by "\n".
  explicit ScriptedConsole(const std::string& answers = "");
  // One answer a line.
  explicit ScriptedConsole(const std::vector<std::string>& answers);
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  operator qv::Console&() { return con; }

  // Every record written, carriage control included.
  const std::vector<std::string>& log() const { return con.log(); }
  // The screen as the stream received it.
  std::string screen() const { return out_.str(); }
  // How many records are exactly record, and how many contain text.
  int count(std::string_view record) const;
  int count_containing(std::string_view text) const;
  // Index of the first record containing text at or after from, or -1.
  int find(std::string_view text, int from = 0) const;
  // Index of the first record that is exactly record, or -1.
  int index_of(std::string_view record) const;

 private:
  std::istringstream in_;
  std::ostringstream out_;

 public:
  // The console the dialogue under test is given.
  qv::Console con;
};

// Whether an answer a question can't take was followed by the message hint,
// once, and then at once (after the empty records of line ends) by the
// question again: the record holding prompt, which must also come before it.
::testing::AssertionResult hint_then_asked_again(const ScriptedConsole& s, std::string_view prompt,
                                                 std::string_view hint);

// The answers, one a line, as the keyboard gives them.
std::string answer_lines(const std::vector<std::string>& answers);

}  // namespace qv_test
