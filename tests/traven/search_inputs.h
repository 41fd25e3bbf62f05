// Search inputs the tests and the benchmarks build alike.
#pragma once

#include <random>

#include "common/disttable.h"
#include "traven/closest.h"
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

// A closest-blend search over n distributions at the increment, every limit
// 0 to 100 %.
inline traven::ClosestInput closest_full_range(int n, int increment) {
  traven::ClosestInput in;
  in.n = n;
  in.increment = increment;
  for (int k = 1; k <= n; ++k) {
    traven::at(in.lo, k) = 0;
    traven::at(in.hi, k) = 100;
  }
  return in;
}

// The benchmarks' grid: from 2378 um (index 5) down to the first size below
// 0.1 um: how many grid points that is.
constexpr int kBenchFirstIndex = 5;
inline int bench_grid_points() {
  int last = kBenchFirstIndex;
  while (qv::grid_size_log(last) >= 0.1f) ++last;
  return last - kBenchFirstIndex + 1;
}

// How many compositions of n distributions the increment gives, every limit
// 0 to 100 %: (100/increment + n - 1) choose (n - 1).
inline double composition_count(int n, int increment) {
  const int steps = 100 / increment;
  double c = 1;
  for (int i = 1; i < n; ++i) c = c * (steps + i) / i;
  return c;
}

// A search's size drawn at random for the tests against the plain loops:
// 2 to 10 distributions and an increment the dialogue takes, drawn again
// until every limit 0 to 100 % gives at most max_compositions compositions.
struct RandomSize {
  int n = 0;
  int increment = 0;
};
inline RandomSize random_size(std::mt19937& rng, double max_compositions) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  static const int kIncrements[] = {1, 2, 5, 10, 20, 25, 50};
  RandomSize size;
  do {
    size.n = 2 + static_cast<int>(unit(rng) * 9);
    size.increment = kIncrements[static_cast<int>(unit(rng) * 7)];
  } while (composition_count(size.n, size.increment) > max_compositions);
  return size;
}

}  // namespace traven_test
