/*
 * Hands out the file name a counter file holds and moves the counter on. NEXTNAME makes the
 * counter file if it is missing, reads its first line, checks the prefix, the digits and the
 * characters, and stores the next number before it returns the name. The checks come before the
 * rewrite, so a refused line stays in the file as it was.
 */
#include "common/nextname.h"

#include "common/fatal.h"
#include "common/fields.h"
#include "common/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace qv {
namespace fs = std::filesystem;

std::string trim_name(std::string_view name) {
  size_t e = name.size();
  while (e > 0 && (name[e - 1] == ' ' || name[e - 1] == '\t')) --e;
  // Tabs are dropped only at the end: one in front stays, and NEXTNAME then refuses the name as
  // holding a control character.
  size_t b = 0;
  while (b < e && name[b] == ' ') ++b;
  return std::string(name.substr(b, e - b));
}

std::string NEXTNAME(Notes& notes, std::string_view counter_file, std::string_view prefix, const fs::path& dir) {
  const fs::path counter = dir / counter_file;
  const std::string counter_name(counter_file);
  std::error_code ec;
  if (!fs::exists(counter, ec)) {
    std::string first;
    for (int i = 1; i <= 9999; ++i) {
      std::string candidate = std::string(prefix) + format_i(i, 4, 4) + ".DAT";
      // A plot-data file has its description file beside it: both must be free.
      const std::string twin = std::string(prefix) + format_i(i, 4, 4) + ".DEF";
      if (!fs::exists(dir / candidate, ec) && !fs::exists(dir / twin, ec)) {
        first = candidate;
        break;
      }
    }
    if (first.empty())
      throw FatalError("The counter file " + counter_name + " is missing and every name from " + std::string(prefix) +
                       "0001.DAT to " + std::string(prefix) + "9999.DAT is taken.");
    // The name found isn't returned from here: it goes into the new file, and the steps below read
    // it back and advance it like any other.
    write_new_file(counter, {first});
    notes.emplace_back(counter_name + " was missing; it has been created holding " + first + ".");
  }
  auto lines = read_text_lines(counter);
  if (!lines) throw FatalError("The counter file " + counter_name + " can't be opened: " + lines.refusal().message + ".");
  std::string name = lines->empty() ? std::string() : lines->front();
  // Padding also covers an empty file: its 30 blanks hold no QV or PL and are refused below.
  name.resize(30, ' ');  // the counter line is read as 30 characters
  const size_t p = name.find(prefix);
  if (p == std::string::npos)
    throw FatalError("The counter file " + counter_name + " holds \"" + trim_name(name) + "\", which has no " +
                     std::string(prefix) + " followed by a four-digit file number.");
  // The number is looked for two characters after the prefix begins, so the prefix must be two
  // characters long. A prefix close to the end of the 30 leaves fewer than four characters, which
  // the size test refuses.
  const std::string digits = name.substr(p + 2, 4);
  int number = -1;
  bool ok = digits.size() == 4;
  for (char c : digits) ok = ok && c >= '0' && c <= '9';
  if (ok) number = std::stoi(digits);
  if (!ok)
    throw FatalError("The counter file " + counter_name + " holds \"" + trim_name(name) + "\": the four characters after " +
                     std::string(prefix) + " (\"" + digits + "\") are not a file number.");
  // The counter names a file in the folder: a name reaching elsewhere, or
  // one with control characters, is not handed out.
  const std::string handed = trim_name(name);
  std::string wrong;
  if (handed.find('/') != std::string::npos) wrong = "holds a /, so the new file would be made in another folder";
  else if (handed == "." || handed == "..") wrong = "names a folder";
  for (char c : handed)
    if (wrong.empty() && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)) wrong = "holds a control character";
  if (!wrong.empty()) {
    std::string shown;
    for (char c : handed) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    throw FatalError("The counter file " + counter_name + " holds \"" + shown + "\", which " + wrong +
                     "; a new file's name there is a plain name such as " + std::string(prefix) +
                     "0001.DAT. The counter file is left as it was.");
  }
  int next = number + 1;
  if (next > 9999) next = 0;
  std::string advanced = name;
  // Only the four digits change: QV0012.DAT becomes QV0013.DAT, and QV9999.DAT becomes QV0000.DAT.
  advanced.replace(p + 2, 4, format_i(next, 4, 4));
  // If this throws, no name is handed out.
  replace_file_lines(counter, {trim_name(advanced)});
  return trim_name(name);
}

}  // namespace qv
