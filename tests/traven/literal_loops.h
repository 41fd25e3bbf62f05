// The ten nested loops of the literal searches, P(1) outermost.
#pragma once

#include <array>
#include <cstddef>

namespace traven_reference {

// Walks P(1..10) over the limits lo..hi by the increment and calls
// evaluate() at each composition totalling 100. A level below a running
// total of 100 or more runs over 0 alone; the passes are fixed when a loop
// starts.
template <class Evaluate>
void ten_nested_loops(const std::array<int, 11>& lo, const std::array<int, 11>& hi, int increment, int (&p)[11],
                      Evaluate& evaluate) {
  int sum[10] = {};
  auto level = [&](auto& self, int k) -> void {
    int lower = lo[static_cast<std::size_t>(k)], upper = hi[static_cast<std::size_t>(k)];
    if (k >= 2 && sum[k - 1] >= 100) lower = upper = 0;
    const int passes = (upper - lower + increment) / increment;
    p[k] = lower;
    for (int t = 0; t < passes; ++t, p[k] += increment) {
      if (k < 10) {
        sum[k] = (k == 1 ? 0 : sum[k - 1]) + p[k];
        self(self, k + 1);
      } else if (sum[9] + p[10] == 100) {
        evaluate();
      }
    }
  };
  level(level, 1);
}

}  // namespace traven_reference
