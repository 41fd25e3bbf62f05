// Search inputs the tests and the benchmarks build alike.
#pragma once

#include "traven/search.h"

namespace traven_test {

// A search over n distributions at the increment, every limit 0 to 100 %.
inline traven::SearchInput full_range(traven::SearchMode mode, int n, int increment) {
  traven::SearchInput in;
  in.mode = mode;
  in.n = n;
  in.increment = increment;
  for (int k = 1; k <= n; ++k) {
    in.lo[k] = 0;
    in.hi[k] = 100;
  }
  return in;
}

// How many compositions of n distributions the increment gives, every limit
// 0 to 100 %: (100/increment + n - 1) choose (n - 1).
inline double composition_count(int n, int increment) {
  const int steps = 100 / increment;
  double c = 1;
  for (int i = 1; i < n; ++i) c = c * (steps + i) / i;
  return c;
}

}  // namespace traven_test
