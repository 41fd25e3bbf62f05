/*
 * Writes records to an output stream and reads answers from an input stream, keeping track of
 * where the cursor stands. Text goes out through put, which leaves its line open; the next put,
 * read_line or finish ends it. The other read methods get their input from read_line. line_open_
 * says that the current line is still to be ended, and prompt_open_ that the answer belongs right
 * after its text.
 */
#include "common/console.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <thread>

namespace qv {

int system_seconds_of_day() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return 3600 * local.tm_hour + 60 * local.tm_min + local.tm_sec;
}

void WAITSEC(int n, const ClockFn& clock) {
  int t0 = clock();
  for (;;) {
    int t1 = clock();
    // Past midnight the clock restarts at 0: from 86399 with n = 3, t0 becomes -1 and the wait
    // ends at 2.
    if (t1 < t0) t0 -= 86400;  // the day has changed
    if (t1 - t0 >= n) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Console::Console(std::istream& in, std::ostream& out, PauseFn pause, bool keyboard_echoes)
    : in_(in), out_(out), pause_(std::move(pause)), echoes_(keyboard_echoes) {}

Console::~Console() { finish(); }

void Console::emit(const Records& r) {
  for (const std::string& line : r.lines) put(line);
  // Set after the loop, because put clears it with each record.
  prompt_open_ = r.prompt;
}

void Console::message(std::string_view text) {
  constexpr size_t kWidth = 79;  // after the leading blank
  for (;;) {
    if (text.size() <= kWidth) {
      put(std::string(" ").append(text));
      return;
    }
    size_t cut = text.rfind(' ', kWidth);
    // No blank to break at in the first 80 characters, or only a leading one: the cut moves to the
    // end of the long word, as a cut of 0 would print a blank record.
    if (cut == std::string_view::npos || cut == 0) cut = std::min(text.find(' ', kWidth), text.size());
    put(std::string(" ").append(text.substr(0, cut)));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return;
  }
}

void Console::put(std::string_view record) {
  log_.emplace_back(record);
  char control = record.empty() ? ' ' : record.front();
  std::string_view text = record.empty() ? record : record.substr(1);
  if (control == '+') {
    out_ << '\r';
  } else if (line_open_) {
    out_ << '\n';
  }
  out_ << text;
  // An overwritten line (a notice during long work) is shown at once.
  if (control == '+') out_.flush();
  line_open_ = true;
  prompt_open_ = false;
}

void Console::clear() {
  for (int i = 0; i < 25; ++i) put("");
}

void Console::wait_seconds(int seconds) {
  out_.flush();
  if (pause_) pause_(seconds);
}

std::string Console::read_line() {
  // A record that isn't a prompt ends its line before the answer is typed.
  if (line_open_ && !prompt_open_) {
    out_ << '\n';
    line_open_ = false;
  }
  out_.flush();
  std::string line;
  if (!std::getline(in_, line)) throw EndOfInput();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (echoes_) {
    line_open_ = false;  // the RETURN typed moved the cursor
  } else if (line_open_) {
    out_ << '\n';
    line_open_ = false;
  }
  prompt_open_ = false;
  return line;
}

char Console::read_letter() {
  std::string line = read_line();
  return line.empty() ? ' ' : line.front();
}

std::string Console::read_text(int width) {
  std::string line = read_line();
  // resize does both jobs: it cuts a longer answer and pads a shorter one.
  line.resize(static_cast<size_t>(width), ' ');
  return line;
}

bool Console::read_free_into(std::span<ReadTarget> targets) {
  size_t next = 0;
  while (next < targets.size()) {
    std::string line = read_line();
    for (std::string_view tok : free_form_tokens(line)) {
      if (next >= targets.size()) break;  // the rest of the line is ignored
      const ReadTarget& t = targets[next++];
      bool ok;
      if (auto* i = std::get_if<int*>(&t)) ok = parse_integer(tok, **i);
      else if (auto* f = std::get_if<float*>(&t)) ok = parse_number(tok, **f);
      else if (auto* d = std::get_if<double*>(&t)) ok = parse_number(tok, **d);
      else {
        **std::get_if<std::string*>(&t) = std::string(tok);
        ok = true;
      }
      // Targets filled before the bad value keep what they got, and the rest of the line is
      // dropped.
      if (!ok) return false;
    }
  }
  return true;
}

void Console::finish() {
  // The flag is cleared here, so the destructor's call after an earlier finish adds no second line
  // end.
  if (line_open_) {
    out_ << '\n';
    line_open_ = false;
  }
  out_.flush();
}

}  // namespace qv
