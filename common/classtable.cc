/*
 * Turns a table of sizes into mean class sizes: points 8 and 2 give class 1 sqrt(8 * 2) = 4 and
 * class 2 half of 2, 1.
 */
#include "common/classtable.h"

#include <cmath>

namespace qv {

Column class_mean_sizes(std::span<const float> size, int points, int classes) {
  Column d{};
  for (int i = 1; i <= classes; ++i) {
    const auto at = static_cast<std::size_t>(i);
    d[at] = i < points ? stored_float(std::sqrt(static_cast<double>(size[at]) * size[at + 1]))
                       : stored_float(static_cast<double>(size[at]) / 2);
  }
  return d;
}

}  // namespace qv
