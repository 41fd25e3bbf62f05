/*
 * Puts questions to the user on a console and turns the answers into values the programs can use.
 * The asking loops write the prompt, read an answer and either return it or show a one-line hint
 * and ask again. They have no limit on attempts, so only an accepted answer or an exception from
 * the console ends them. The hint texts are built apart from the loops, so that callers can use
 * them with their own questions.
 */
#include "common/questions.h"

#include "common/files.h"

#include <string>

namespace qv {

bool is_yes(char c) { return c == 'Y' || c == 'y' || c == '1'; }
bool is_no(char c) { return c == 'N' || c == 'n' || c == '0'; }

std::string whole_number_hint(int lowest, int highest) {
  return "Type a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest) + ".";
}

// Puts " or " before the last value and a comma before the others: 1, 2, 5 becomes "Type one of 1,
// 2 or 5."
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

// Takes the whole line, so blanks inside a name are kept. On nullopt the user has already been
// told why, and the caller only has to ask again.
std::optional<std::string> read_file_name(Console& con, int width, BlankName blank) {
  const std::string line = con.read_line();
  const std::size_t first = line.find_first_not_of(" \t");
  std::string name = first == std::string::npos ? std::string() : line.substr(first);
  // For an all-blank answer find_last_not_of gives npos, and npos + 1 wraps to 0, so the erase
  // does nothing to the empty name.
  name.erase(name.find_last_not_of(" \t") + 1);
  if (name.empty() && blank == BlankName::Refused) {
    con.message(kFileNameHint);
    return std::nullopt;
  }
  // Measured after trimming, so surrounding blanks don't count against the width, and the resize
  // below can only pad, not cut.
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

std::string cannot_open_message(const std::string& name, const std::string& why) {
  return "The file " + name + " can't be opened: " + (why.empty() ? "it can't be read" : why) + ".";
}

bool ask_skip_remarks(Console& con, SkipRule rule) {
  for (;;) {
    con.write("\" Do you want to skip the introductory remarks? (Y or N)\",\" \"\\");
    char c = con.read_letter();
    // Clearing comes before the hint is written; the other way round the hint would be wiped
    // before it could be read.
    con.clear();
    if (is_yes(c)) return true;
    // With the lenient rule each answer returns here at the latest, so only the strict rule
    // reaches the hint and asks again.
    if (rule == SkipRule::Lenient || is_no(c)) return false;
    con.message(kYesNoHint);
  }
}

char end_screen(Console& con, Format<> prompt_fmt) {
  con.write(prompt_fmt);
  // The letter is read before the screen is cleared, which keeps the text up until the user
  // answers.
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
    // The value is compared only after a successful read. Both limits are accepted, so 0.5 and 20
    // pass, while a NaN fails the comparisons and is asked for again.
    if (con.read_free(sf) && sf >= kSmallestShapeFactor && sf <= kLargestShapeFactor) return sf;
    con.message("Type a shape factor from 0.5 to 20.");
  }
}

float ask_shape_factor(Console& con) {
  show_shape_factor_table(con);
  return ask_shape_factor_prompt_only(con);
}

}  // namespace qv
