// The opening sequence: the program's name in block letters, the pause, the
// cleared screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"

namespace qv {

// The program's name and "2.0" in block letters (each letter drawn with
// copies of itself): 6 empty lines, letters 8 lines high, an empty line,
// digits 5 lines high from column 27, 5 empty lines. Records with control.
std::vector<std::string> banner_records(std::string_view name);

// Banner, WAITSEC(3), clear screen.
void opening(Console& con, std::string_view name);

}  // namespace qv
