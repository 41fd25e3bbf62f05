// The counter files that hand out the names of new files (QVNAME.DAT,
// PLNAME.DAT).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/notes.h"

namespace qv {

// Hands out the next file name from the counter file (QVNAME.DAT with "QV",
// PLNAME.DAT with "PL") in dir and advances the counter (after 9999 comes
// 0000). A missing counter file is created holding the first of QV0001.DAT,
// QV0002.DAT, ... that does not exist yet, and a note added to notes tells
// the user so (it stays there when a later step throws).
// A counter line without the prefix or with an unreadable number, or a name
// that would put the new file outside dir (a "/" in it, a name "." or "..")
// or holds control characters, throws FatalError naming the counter file,
// which is left as it was.
std::string NEXTNAME(Notes& notes, std::string_view counter_file = "QVNAME.DAT",
                     std::string_view prefix = "QV", const std::filesystem::path& dir = ".");

// Trims the blanks at the end of a counter-supplied name.
std::string trim_name(std::string_view name);

}  // namespace qv
