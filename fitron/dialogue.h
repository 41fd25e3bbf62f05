// What FITRON asks and prints: the opening, the file name, the optional size
// range of the fit, the fitted values, and the rewritten data file.
#pragma once

#include "common/console.h"

namespace fitron {

// The whole program after the console is set up: runs until the user
// declines another file.
void run(qv::Console& con);

}  // namespace fitron
