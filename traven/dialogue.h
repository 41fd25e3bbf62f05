// What TRAVEN asks and prints: the opening, the modes and settings, the
// loading of the distributions and the mixing loop.
#pragma once

#include "common/console.h"

namespace traven {

// The whole program run on a console.
void run(qv::Console& con);

}  // namespace traven
