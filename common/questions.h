// The questions the programs ask: yes or no, numbers in free form, texts and
// file names, the skip question and the end of an introductory screen, the
// shape factor; each asks again, after a one-line hint, when the answer
// can't be taken.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/console.h"
#include "common/fields.h"

namespace qv {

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
// NAME can't be opened: there is no such file." and the like, why being what
// the reading refused the file with.
std::string cannot_open_message(const std::string& name, const std::string& why);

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

}  // namespace qv
