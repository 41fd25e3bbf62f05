// What KOLVER asks and prints: the opening, the input file, the shape factor
// and label, the stored file and the loop over distributions.
#pragma once

#include "common/console.h"

namespace kolver {

// The whole program run on a console, in the current directory.
void run(qv::Console& con);

// One distribution: from the file name prompt to the stored table (without
// the another-distribution question).
void convert_one(qv::Console& con);

}  // namespace kolver
