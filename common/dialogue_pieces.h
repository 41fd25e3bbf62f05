#pragma once

// Pieces of dialogue the programs share: the file question that is asked
// until the file opens, the introductory screen's lines, the letter menu,
// the notes of the numbers and the name NEXTNAME hands out with them, the
// corrections menu of a list of points. (The check that a new file's name is
// not taken is in common/files.h, numbers in messages in
// common/message_numbers.h.)

#include <concepts>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/console.h"
#include "common/files.h"
#include "common/notes.h"

namespace qv {

// The file a file question settled on: its name as it was opened and its
// lines (as read_text_lines gives them).
struct OpenedFile {
  std::string name;
  std::vector<std::string> lines;
};

// Puts the file question once and gives the name to open, trimmed as the
// program trims it; nullopt when the answer has already been refused (too
// long, say) and the question is to be put again.
using FileNameQuestion = std::function<std::optional<std::string>()>;

// Puts the question until its name opens as an input file. A blank name gets
// blank_hint and the question again; with an empty blank_hint a blank name is
// tried like any other (the question refuses blanks itself, or the program
// lets the file system refuse them). A file that can't be read gets
// cannot_open_message and the question again.
OpenedFile ask_until_file_opens(Console& con, const FileNameQuestion& ask, std::string_view blank_hint = {});

// The same with the program's own refusal (a message or a fixed record),
// shown for a blank name and for a file that can't be read alike.
OpenedFile ask_until_file_opens(Console& con, const FileNameQuestion& ask,
                                const std::function<void(const std::string& name)>& refuse);

// The lines of an introductory screen, each after the margin the program
// gives its screens (one blank for most, none for GRAVULO).
void show_screen_lines(Console& con, std::initializer_list<std::string_view> lines, std::string_view margin = " ");

// One answer of a letter menu: the characters that choose it and what it
// chooses. A letter is taken in either case; a digit ("1" for yes, say) as
// it stands.
template <class T>
struct LetterChoice {
  std::string_view letters;
  T chosen;
};

// Whether the answer c is one of the letters, a letter in either case.
bool is_one_of(char c, std::string_view letters);

// Puts a letter menu (written by write_prompt) until the answer is one of
// its choices; any other answer gets the hint and the menu again.
template <class T, std::invocable WritePrompt>
T ask_letter_choice(Console& con, WritePrompt write_prompt, std::initializer_list<LetterChoice<T>> choices,
                    std::string_view hint) {
  for (;;) {
    write_prompt();
    const char c = con.read_letter();
    for (const LetterChoice<T>& choice : choices)
      if (is_one_of(c, choice.letters)) return choice.chosen;
    con.message(hint);
  }
}

// The same for a menu written by one fixed record.
template <class T>
T ask_letter_choice(Console& con, Format<> prompt_fmt, std::initializer_list<LetterChoice<T>> choices,
                    std::string_view hint) {
  return ask_letter_choice(con, [&] { con.write(prompt_fmt); }, choices, hint);
}

// Shows the notes of a step of the numbers, each a message or its records.
void show_notes(Console& con, const Notes& notes);

// Runs a step of the numbers that adds to notes as it goes (step(notes)) and
// shows its notes where the step ends: after it returns, and also when it
// throws, before the failure goes on to be shown.
template <class Step>
auto with_notes_shown(Console& con, Step&& step) -> decltype(step(std::declval<Notes&>())) {
  Notes notes;
  try {
    auto result = step(notes);
    show_notes(con, notes);
    return result;
  } catch (...) {
    show_notes(con, notes);
    throw;
  }
}

// NEXTNAME with its note (a counter file made afresh) shown on the screen.
std::string NEXTNAME(Console& con, std::string_view counter_file = "QVNAME.DAT", std::string_view prefix = "QV",
                     const std::filesystem::path& dir = ".");

// What the corrections menu does with each answer for the list of points it
// corrects. The answers are -2 (show the list), -1 (enter every point
// again), 0 (all is correct), a point's number (enter that point again) or
// the number after the last (add a point).
struct CorrectionsMenu {
  std::function<int()> count;             // the points the list holds now
  std::function<std::string()> hint;      // for an answer that is no whole number
  bool hint_out_of_range = false;         // the hint also for a number outside the answers
  std::function<void()> show;             // -2
  std::function<void()> enter_all;        // -1
  std::function<bool()> all_correct;      // 0: true ends the menu, false when refused (said so)
  std::function<bool()> add_point;        // one more: true with the count grown, false when full (said so)
  std::function<void(int point)> correct; // asks the point again
};

// Puts the corrections menu until its answer is "all correct": the
// explanation first, again after a number outside the answers and after
// every point is entered again, and the short prompt after any other answer.
void ask_corrections(Console& con, Format<> explanation, Format<> short_prompt, const CorrectionsMenu& menu);

}  // namespace qv
