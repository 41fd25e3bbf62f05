// The nested loops of a composition enumeration: each level's range of
// percentages and how many compositions totalling 100 % lie below every
// node. The target searches lay them out by depth, the closest-blend
// search by level.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "traven/search.h"
#include "traven/search_engine.h"

namespace traven {

struct LevelLoops {
  int n = 0, inc = 1;
  int lo[kLevels + 2]{}, passes[kLevels + 2]{};
  // count[k][s]: compositions totalling 100 that the loops from level k on
  // reach when the levels above total s (s = 100: the one with zeros below).
  std::int64_t count[kLevels + 2][101]{};
  float pct[101]{};  // the stored fraction of each percentage

  // Whether level k's loop takes the percentage v.
  bool member(int k, int v) const {
    const int t = v - lo[static_cast<std::size_t>(k)];
    return t >= 0 && t % inc == 0 && t / inc < passes[static_cast<std::size_t>(k)];
  }
  // The last pass of level k whose percentage keeps the total at most 100.
  int last_pass(int k, int s) const {
    const int room = 100 - s - lo[static_cast<std::size_t>(k)];
    const int p = passes[static_cast<std::size_t>(k)];
    if (room < 0 || p <= 0) return -1;
    return std::min(p - 1, room / inc);
  }
  // The stored fractions and the counts, once n, inc, lo and passes are set.
  void count_compositions() {
    for (int p = 0; p <= 100; ++p) pct[p] = fraction_of_percent(p);
    for (int s = 0; s <= 100; ++s) count[n + 1][s] = s == 100 ? 1 : 0;
    for (int k = n; k >= 1; --k) {
      for (int s = 0; s <= 100; ++s) {
        std::int64_t c = 0;
        if (s == 100) {
          c = 1;
        } else {
          for (int t = 0; t <= last_pass(k, s); ++t) c += count[k + 1][s + lo[k] + t * inc];
        }
        count[k][s] = c;
      }
    }
  }
};

}  // namespace traven
