/*
 * Lists the ways the last four levels can complete a composition, one sorted list per share left
 * to them. tails builds a list when it is first asked for, and build walks the levels with the
 * plan's own ranges and counts.
 */
#include "traven/search_tails.h"

#include <algorithm>

namespace traven {

// Keeps a reference, so the plan has to outlive the table.
TailTable::TailTable(const Plan& plan) : plan_(plan) {}

bool TailTable::wanted(const Plan& plan) {
  return plan.mode != SearchMode::DensestPacking && plan.n >= kTailLevels + 1;
}

const std::vector<TailTable::Tail>& TailTable::tails(int rest) const {
  // One flag per share: threads that want the same list wait for its builder, those after another
  // share do not.
  std::call_once(once_[static_cast<size_t>(rest)], [&] { build(rest); });
  return tails_[static_cast<size_t>(rest)];
}

// The completions of a node whose levels above total 100 - rest, as the
// nested loops visit them: once the running total reaches 100 the levels
// below take 0 alone.
void TailTable::build(int rest) const {
  std::vector<Tail>& out = tails_[static_cast<size_t>(rest)];
  const int first = plan_.n - kTailLevels + 1;
  const int s0 = 100 - rest;
  Tail tail{0, {}};
  auto term = [&](int level, int v) {
    return static_cast<double>(plan_.pct[static_cast<size_t>(v)]) * plan_.coef[static_cast<size_t>(level)];
  };
  auto walk = [&](auto& self, int level, int s, double sum) -> void {
    const int j = level - first;
    if (level == plan_.n) {
      // The last level has no choice: with 90 reached it must take 10, or the branch gives no
      // tail.
      const int v = 100 - s;
      if (!plan_.member(level, v)) return;
      tail.percent[static_cast<size_t>(j)] = static_cast<std::uint8_t>(v);
      tail.sum = sum + term(level, v);
      out.push_back(tail);
      return;
    }
    for (int t = 0; t <= plan_.last_pass(level, s); ++t) {
      const int v = plan_.lo[static_cast<size_t>(level)] + t * plan_.inc;
      const int s2 = s + v;
      if (plan_.count[static_cast<size_t>(level + 1)][static_cast<size_t>(s2)] == 0) continue;
      tail.percent[static_cast<size_t>(j)] = static_cast<std::uint8_t>(v);
      if (s2 == 100) {
        // tail is reused across branches, so percentages left by an earlier one have to be
        // cleared.
        for (int q = j + 1; q < kTailLevels; ++q) tail.percent[static_cast<size_t>(q)] = 0;
        tail.sum = sum + term(level, v);
        out.push_back(tail);
      } else {
        self(self, level + 1, s2, sum + term(level, v));
      }
    }
  };
  walk(walk, first, s0, 0.0);
  // The workers' binary search relies on this ascending order.
  std::sort(out.begin(), out.end(), [](const Tail& a, const Tail& b) { return a.sum < b.sum; });
}

}  // namespace traven
