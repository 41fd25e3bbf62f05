// What GRAVULO asks and shows: the opening, the export, the smoothing
// questions, the label and the stored table.
#pragma once

#include "common/console.h"

namespace gravulo {

// The whole program: opening, then one conversion after another until the
// user declines another distribution.
void run(qv::Console& con);

}  // namespace gravulo
