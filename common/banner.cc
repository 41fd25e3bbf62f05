/*
 * Builds the start-up banner as a list of records and shows it on a Console. banner_records looks
 * up letters and digits in two fixed fonts, lets draw replace the '#' marks, and joins the glyphs
 * row by row, since a record is one screen line. opening puts the records in order, pauses, then
 * clears.
 */
#include "common/banner.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

namespace {

// Block letters, 8 lines high; '#' is drawn with the letter itself.
const std::map<char, std::vector<std::string_view>>& letter_font() {
  // Built on the first call and kept for the whole run, so the reference returned stays valid.
  // Each glyph needs 8 rows of 7 characters: banner_records indexes rows 0 to 7 without a check
  // and reckons the width from 7.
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
  // The blocks add up to 6 + 8 + 1 + 5 + 5 = 25 records, as many as Console::clear writes.
  std::vector<std::string> out(6, "");
  const auto& letters = letter_font();
  // Seven columns a letter and two between: 6 letters give 6 * 9 - 2 = 52, so 14 blanks centre
  // them on 80. From 9 letters on (79) the indent stays at 1, since put takes a record's first
  // character as carriage control.
  int width = static_cast<int>(name.size()) * 9 - 2;
  std::string indent(static_cast<size_t>(width < 78 ? (80 - width) / 2 : 1), ' ');
  for (int row = 0; row < 8; ++row) {
    std::string line = indent;
    for (size_t i = 0; i < name.size(); ++i) {
      auto it = letters.find(name[i]);
      // A character with no glyph leaves 7 blanks, which keeps the letters after it in place.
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
      // at() throws for a character the digit font lacks, so a new one in this text needs a 5-row
      // glyph first.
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
  // wait_seconds flushes the stream, so the banner is written out before the pause starts.
  con.wait_seconds(3);
  con.clear();
}

}  // namespace qv
