// A particle-size distribution as every program of the suite holds it: the
// sizes and their CPFT at points 1..count, index 1 the largest size.
#pragma once

#include "common/disttable.h"

namespace qv {

// Sizes (um) and CPFT (percent finer) at points 1..count, index 1 the
// largest size, as a QV data file's readers store its rows (the file's last
// row, its largest size, at index 1). Element 0 is unused; element count+1
// holds the 0 below the finest size when it is read from a table. Each
// value is the 4-byte value the suite's files and tables hold.
struct Distribution {
  int count = 0;
  Column size{}, cpft{};
};

}  // namespace qv
