// The screen and keyboard every program of the suite talks through: records
// with their carriage control, keyboard lines and free-form numbers, and the
// pause.
#pragma once

#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/fields.h"

namespace qv {

// The keyboard ran out of answers (standard input closed, or a file of
// answers used up). Programs end with a message and a non-zero status.
struct EndOfInput : std::runtime_error {
  EndOfInput() : std::runtime_error("end of input") {}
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

}  // namespace qv
