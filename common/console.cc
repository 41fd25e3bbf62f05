#include "common/console.h"

#include "common/files.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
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
      if (!ok) return false;
    }
  }
  return true;
}

void Console::finish() {
  if (line_open_) {
    out_ << '\n';
    line_open_ = false;
  }
  out_.flush();
}

bool is_yes(char c) { return c == 'Y' || c == 'y' || c == '1'; }
bool is_no(char c) { return c == 'N' || c == 'n' || c == '0'; }

std::string whole_number_hint(int lowest, int highest) {
  return "Type a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest) + ".";
}

std::string one_of_hint(std::initializer_list<int> values) {
  std::string text = "Type one of ";
  std::size_t i = 0;
  for (int v : values) {
    if (i > 0) text += i + 1 == values.size() ? " or " : ", ";
    text += std::to_string(v);
    ++i;
  }
  return text + ".";
}

std::string free_form_hint(int count, bool whole) {
  const std::string kind = whole ? "whole number" : "number";
  if (count <= 1) return "Type a " + kind + ".";
  return "Type " + std::to_string(count) + " " + kind + "s, separated by commas or blanks.";
}

bool ask_yes_no(Console& con, Format<> prompt_fmt) {
  for (;;) {
    con.write(prompt_fmt);
    char c = con.read_letter();
    if (is_yes(c)) return true;
    if (is_no(c)) return false;
    con.message(kYesNoHint);
  }
}

std::string ask_text(Console& con, Format<> prompt_fmt, int width) {
  con.write(prompt_fmt);
  return con.read_text(width);
}

std::optional<std::string> read_file_name(Console& con, int width, BlankName blank) {
  const std::string line = con.read_line();
  const std::size_t first = line.find_first_not_of(" \t");
  std::string name = first == std::string::npos ? std::string() : line.substr(first);
  name.erase(name.find_last_not_of(" \t") + 1);
  if (name.empty() && blank == BlankName::Refused) {
    con.message(kFileNameHint);
    return std::nullopt;
  }
  if (name.size() > static_cast<std::size_t>(width)) {
    con.message("The name " + name + " is longer than " + std::to_string(width) +
                " characters; give a shorter name or path.");
    return std::nullopt;
  }
  name.resize(static_cast<std::size_t>(width), ' ');
  return name;
}

std::string ask_file_name(Console& con, Format<> prompt_fmt, int width, BlankName blank) {
  for (;;) {
    con.write(prompt_fmt);
    if (std::optional<std::string> name = read_file_name(con, width, blank)) return *name;
  }
}

std::string cannot_open_message(const std::string& name) {
  std::string why = unreadable_reason(name);
  if (why.empty()) why = "it can't be read";
  return "The file " + name + " can't be opened: " + why + ".";
}

namespace {

// Block letters, 8 lines high; '#' is drawn with the letter itself.
const std::map<char, std::vector<std::string_view>>& letter_font() {
  static const std::map<char, std::vector<std::string_view>> font = {
      {'A', {"  ###  ", " ## ## ", "##   ##", "##   ##", "#######", "##   ##", "##   ##", "##   ##"}},
      {'D', {"###### ", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", "###### "}},
      {'E', {"#######", "##     ", "##     ", "#####  ", "##     ", "##     ", "##     ", "#######"}},
      {'F', {"#######", "##     ", "##     ", "#####  ", "##     ", "##     ", "##     ", "##     "}},
      {'G', {" ##### ", "##   ##", "##     ", "##     ", "##  ###", "##   ##", "##   ##", " ##### "}},
      {'I', {" ######", "   ##  ", "   ##  ", "   ##  ", "   ##  ", "   ##  ", "   ##  ", " ######"}},
      {'K', {"##   ##", "##  ## ", "## ##  ", "####   ", "####   ", "## ##  ", "##  ## ", "##   ##"}},
      {'L', {"##     ", "##     ", "##     ", "##     ", "##     ", "##     ", "##     ", "#######"}},
      {'M', {"##   ##", "### ###", "#######", "## # ##", "##   ##", "##   ##", "##   ##", "##   ##"}},
      {'N', {"##   ##", "###  ##", "#### ##", "## ####", "##  ###", "##   ##", "##   ##", "##   ##"}},
      {'O', {" ##### ", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", " ##### "}},
      {'R', {"###### ", "##   ##", "##   ##", "###### ", "## ##  ", "##  ## ", "##   ##", "##   ##"}},
      {'T', {"#######", "  ##   ", "  ##   ", "  ##   ", "  ##   ", "  ##   ", "  ##   ", "  ##   "}},
      {'U', {"##   ##", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", " ##### "}},
      {'V', {"##   ##", "##   ##", "##   ##", "##   ##", "##   ##", " ## ## ", "  ###  ", "   #   "}},
      {'X', {"##   ##", " ## ## ", "  ###  ", "   #   ", "  ###  ", " ## ## ", "##   ##", "##   ##"}},
      {'Z', {"#######", "     ##", "    ## ", "   ##  ", "  ##   ", " ##    ", "##     ", "#######"}},
  };
  return font;
}

// Block digits of the version, 5 lines high.
const std::map<char, std::vector<std::string_view>>& digit_font() {
  static const std::map<char, std::vector<std::string_view>> font = {
      {'2', {" #### ", "#    #", "   ## ", " ##   ", "######"}},
      {'0', {" #### ", "#    #", "#    #", "#    #", " #### "}},
      {'.', {"  ", "  ", "  ", "  ", "##"}},
  };
  return font;
}

std::string draw(std::string_view glyph_row, char with) {
  std::string s(glyph_row);
  for (char& c : s)
    if (c == '#') c = with;
  return s;
}

}  // namespace

std::vector<std::string> banner_records(std::string_view name) {
  std::vector<std::string> out(6, "");
  const auto& letters = letter_font();
  int width = static_cast<int>(name.size()) * 9 - 2;
  std::string indent(static_cast<size_t>(width < 78 ? (80 - width) / 2 : 1), ' ');
  for (int row = 0; row < 8; ++row) {
    std::string line = indent;
    for (size_t i = 0; i < name.size(); ++i) {
      auto it = letters.find(name[i]);
      line += it == letters.end() ? std::string(7, ' ') : draw(it->second[static_cast<size_t>(row)], name[i]);
      if (i + 1 < name.size()) line += "  ";
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
  }
  out.emplace_back("");
  const auto& digits = digit_font();
  for (int row = 0; row < 5; ++row) {
    std::string line(27, ' ');  // carriage control, then the digits from column 27
    for (char c : std::string_view("2.0")) {
      char with = c == '.' ? '.' : c;
      line += draw(digits.at(c)[static_cast<size_t>(row)], with);
      line += "  ";
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
  }
  for (int i = 0; i < 5; ++i) out.emplace_back("");
  return out;
}

void opening(Console& con, std::string_view name) {
  for (const std::string& r : banner_records(name)) con.put(r);
  con.wait_seconds(3);
  con.clear();
}

bool ask_skip_remarks(Console& con, SkipRule rule) {
  for (;;) {
    con.write("\" Do you want to skip the introductory remarks? (Y or N)\",\" \"\\");
    char c = con.read_letter();
    con.clear();
    if (is_yes(c)) return true;
    if (rule == SkipRule::Lenient || is_no(c)) return false;
    con.message(kYesNoHint);
  }
}

char end_screen(Console& con, Format<> prompt_fmt) {
  con.write(prompt_fmt);
  char c = con.read_letter();
  con.clear();
  return c;
}

void show_shape_factor_table(Console& con) {
  con.write(
      "//15X,\"      Shape Factors (Aspect ratios L/t) : \""
      "/10X,\" Sphere                    1     \""
      "/10X,\" Tetrahedron               1.48  \""
      "/10X,\" Octahedron                1.37  \""
      "/10X,\" Square Disks (31.62/1)    4.40     \",\"Hexagonal (39.24/1)    4.38\""
      "/20X,\"    (9.72/1)     2.44       Disks   (13.88/1)    2.41\""
      "/20X,\"    (2.83/1)     1.41               (3.51/1)     1.37\""
      "/17X,\"[Cube] (1/1)        1.24               (1.24/1)     1.18\""
      "/20X,\"    (1/2.83)     1.38               (1/2.28)     1.30\""
      "/20X,\"    (1/11.19)    1.93               (1/9.01)     1.80\""
      "/20X,\"    (1/31.65)    2.66               (1/25.51)    2.47\"");
}

std::string shape_factor_out_of_range(std::string_view file, std::string_view value) {
  return "The shape factor in " + std::string(file) + " is " + std::string(value) + "; it must lie between 0.5 and 20.";
}

float ask_shape_factor_prompt_only(Console& con) {
  for (;;) {
    con.write("//10X,\" Enter appropriate Shape Factor for this\",\" distribution : \"\\");
    float sf = 0;
    if (con.read_free(sf) && sf >= kSmallestShapeFactor && sf <= kLargestShapeFactor) return sf;
    con.message("Type a shape factor from 0.5 to 20.");
  }
}

float ask_shape_factor(Console& con) {
  show_shape_factor_table(con);
  return ask_shape_factor_prompt_only(con);
}

int run_program(Console& con, const std::function<void()>& dialogue) {
  // A write beyond a file-size limit fails with an error the program reports
  // (status 2), instead of the signal ending it midway.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    dialogue();
    con.finish();
    return 0;
  } catch (const EndOfInput&) {
    con.finish();
    std::cerr << " Input ended before the program was finished: no more answers to read.\n";
    return 3;
  } catch (const FatalError& e) {
    con.finish();
    std::cerr << ' ' << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    con.finish();
    std::cerr << " Internal error: " << e.what() << '\n';
    return 4;
  }
}

Console& standard_console() {
  // The banner pause is for a user at the keyboard; a file of answers on
  // standard input runs without it.
  static const bool terminal = isatty(0) != 0;
  // Typed answers end their prompt's line only on the screen they are echoed
  // to: with the screen captured in a file the console ends it itself.
  static const bool echoed_into_output = terminal && isatty(1) != 0;
  static Console con(
      std::cin, std::cout,
      [](int seconds) {
        if (terminal) WAITSEC(seconds);
      },
      echoed_into_output);
  return con;
}

}  // namespace qv
