// Prompts, answers, re-asking, carriage control, the pause and the opening
// sequence shared by every program of the suite.
#pragma once

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/fields.h"

namespace qv {

// The keyboard ran out of answers (standard input closed, or a file of
// answers used up). Programs end with a message and a non-zero status.
struct EndOfInput : std::runtime_error {
  EndOfInput() : std::runtime_error("end of input") {}
};

// A failure that ends the program with a message naming the file, line or
// value (a counter file that can't be read, a new file that already exists,
// a data file that can't be read as laid out).
struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Time of day in whole seconds since midnight (hours, minutes, seconds).
using ClockFn = std::function<int()>;
int system_seconds_of_day();

// Waits n whole seconds by polling the time of day; keeps its length across
// midnight.
void WAITSEC(int n, const ClockFn& clock = system_seconds_of_day);

// The screen and keyboard. Every record written starts with its carriage
// control character: a blank starts a new line, "+" returns to the start of
// the current line and overwrites it. The control character is not shown.
//
// On the stream a record is shown as: "\n" to end the line the cursor is on
// (when one is open), then the text; "+" writes "\r" instead. Lines are thus
// ended lazily, so a prompt leaves the cursor after its text and the answer is
// typed on the same line.
class Console {
 public:
  using PauseFn = std::function<void(int seconds)>;

  // pause is what WAITSEC(n) does; tests pass a no-op. keyboard_echoes tells
  // whether typed answers appear on the screen (a terminal): when they don't
  // (a file of answers), the console ends the prompt's line itself.
  Console(std::istream& in, std::ostream& out, PauseFn pause, bool keyboard_echoes);
  ~Console();

  // Writes the records of a format; a trailing "\" makes the last a prompt.
  template <class... A>
  void write(Format<A...> fmt, const A&... args) {
    emit(records<A...>(fmt, args...));
  }
  void emit(const Records& r);
  // One record, carriage control included.
  void put(std::string_view record);
  // A refusal or notice: a blank, then the text, broken at blanks into
  // records that fit the 80-column screen (a word too long for a line, such
  // as a long file name, stands on a line of its own).
  void message(std::string_view text);
  // 25 empty lines: scrolls a 25-line screen clear.
  void clear();
  // WAITSEC(seconds) through the pause given at construction.
  void wait_seconds(int seconds);

  // One keyboard line without its line end (CR LF accepted). Throws
  // EndOfInput when there are no more lines.
  std::string read_line();
  // The first character of the answer, blank for an empty line.
  char read_letter();
  // The first width characters typed, padded with blanks (labels: 12,
  // file names: 30, titles: 80).
  std::string read_text(int width);
  // Free-form read of numbers: values separated by commas or blanks; goes on
  // to the next line until all are read; the rest of the last line is
  // ignored. Returns false on a read error (something not a number, or an
  // integer field given a fraction); the values are then unspecified.
  template <class... T>
  bool read_free(T&... out) {
    ReadTarget list[] = {ReadTarget(&out)...};
    return read_free_into(std::span<ReadTarget>(list, sizeof...(T)));
  }
  bool read_free_into(std::span<ReadTarget> targets);

  // Every record written so far, carriage control included ("" for the empty
  // records); for tests.
  const std::vector<std::string>& log() const { return log_; }
  void clear_log() { log_.clear(); }
  // Ends an open line (called at the end of a program).
  void finish();

 private:
  std::istream& in_;
  std::ostream& out_;
  PauseFn pause_;
  bool echoes_;
  bool line_open_ = false;
  bool prompt_open_ = false;
  std::vector<std::string> log_;
};

// Yes and no as most questions take them: "Y", "y", "1" and "N", "n", "0".
bool is_yes(char c);
bool is_no(char c);

// The one-line hints written before a question is asked again after an
// answer it can't take, saying what it takes (within the 80 columns).
inline constexpr std::string_view kYesNoHint = "Please answer Y or N.";
// After a blank answer to a file-name question.
inline constexpr std::string_view kFileNameHint = "Type the name of a file.";
// "Type a whole number from 2 to 10."
std::string whole_number_hint(int lowest, int highest);
// "Type one of 1, 2, 5, 10, 20, 25 or 50."
std::string one_of_hint(std::initializer_list<int> values);
// "Type a number." for one value, "Type 3 numbers, separated by commas or
// blanks." for more; "whole numbers" when every value is an integer.
std::string free_form_hint(int count, bool whole);

// Asks a yes/no question until the answer is one of the six letters: writes
// the prompt format (no arguments) each time, after the hint when the answer
// was another.
bool ask_yes_no(Console& con, Format<> prompt_fmt);

// Writes prompt_fmt, reads values in free form, and asks again (the hint,
// then the prompt) after a read error.
template <class... T>
void ask_free_hinted(Console& con, Format<> prompt_fmt, std::string_view hint, T&... out) {
  for (;;) {
    con.write(prompt_fmt);
    if (con.read_free(out...)) return;
    con.message(hint);
  }
}

// The same with the hint that names the count and kind of the values.
template <class... T>
void ask_free(Console& con, Format<> prompt_fmt, T&... out) {
  ask_free_hinted(con, prompt_fmt, free_form_hint(static_cast<int>(sizeof...(T)), (std::is_integral_v<T> && ...)),
                  out...);
}

// Writes prompt_fmt and reads a text of the given width.
std::string ask_text(Console& con, Format<> prompt_fmt, int width);

// What a file-name question does with a blank answer: hands it to the
// caller (who takes it up in its own way), or refuses it with kFileNameHint.
enum class BlankName { Returned, Refused };

// Reads a file name for a field of the given width, without its leading
// and trailing blanks and padded to the width. A longer name is refused
// with a message (nullopt): cut to the field it could name another file.
// A blank answer is returned padded, or refused with the hint (nullopt).
std::optional<std::string> read_file_name(Console& con, int width = 30, BlankName blank = BlankName::Returned);

// Writes prompt_fmt and reads a file name, asking again while it is too long
// (or blank, when blanks are refused).
std::string ask_file_name(Console& con, Format<> prompt_fmt, int width = 30, BlankName blank = BlankName::Returned);

// Why a file given by the user can't be opened, for a message: "The file
// NAME can't be opened: there is no such file." and the like.
std::string cannot_open_message(const std::string& name);

// The program's name and "2.0" in block letters (each letter drawn with
// copies of itself): 6 empty lines, letters 8 lines high, an empty line,
// digits 5 lines high from column 27, 5 empty lines. Records with control.
std::vector<std::string> banner_records(std::string_view name);

// Banner, WAITSEC(3), clear screen.
void opening(Console& con, std::string_view name);

// The skip question. Strict: "Y", "y", "1" skip, "N", "n", "0" show, any
// other answer asks again (DATUMO, GRAVULO, ZRX). Lenient: "Y", "y", "1" skip,
// anything else shows (TRAVEN, KOLVER, FITRON). The screen is cleared after
// every answer. Returns true when the remarks are to be skipped.
enum class SkipRule { Strict, Lenient };
bool ask_skip_remarks(Console& con, SkipRule rule);

// Ends an introductory screen: writes the prompt format (for instance
// "//20X,\" RETURN to continue \"\\"), reads a one-letter answer (whatever is
// typed continues) and clears the screen. Returns the letter.
char end_screen(Console& con, Format<> prompt_fmt = "//20X,\" RETURN to continue \"\\");

// The shape factors the prompt accepts.
inline constexpr float kSmallestShapeFactor = 0.5f;
inline constexpr float kLargestShapeFactor = 20.0f;

// The notice before the shape-factor question when a file's value lies
// outside them: "The shape factor in FILE is VALUE; it must lie between 0.5
// and 20." with the value as the caller shows it.
std::string shape_factor_out_of_range(std::string_view file, std::string_view value);

// The shape-factor table and prompt: accepts 0.5 to 20.0; a read error or a
// value outside asks again (the prompt alone).
float ask_shape_factor(Console& con);
// The prompt without the table (when a program shows the table itself).
float ask_shape_factor_prompt_only(Console& con);
void show_shape_factor_table(Console& con);

// Runs a program's dialogue: ends it with a message and a non-zero status
// when input ends (3) or a fatal file error occurs (2).
int run_program(Console& con, const std::function<void()>& dialogue);

// The console a shipped program uses: standard input and output, the real
// three-second pause.
Console& standard_console();

}  // namespace qv
