// Running a program's dialogue on the console a shipped program uses, and
// the status it ends with.
#pragma once

#include <functional>

#include "common/console.h"

namespace qv {

// Runs a program's dialogue: ends it with a message and a non-zero status
// when input ends (3) or a fatal file error occurs (2).
int run_program(Console& con, const std::function<void()>& dialogue);

// The console a shipped program uses: standard input and output, the real
// three-second pause.
Console& standard_console();

}  // namespace qv
