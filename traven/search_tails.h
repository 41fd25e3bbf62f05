// The last levels of a target search met from the middle: for each share
// left to them, every way the last four levels can take it, sorted by the
// sum of PCT*coefficient they add. A node four levels above the end then
// finds the completions whose value can lie in the kept lists' window by a
// binary search instead of walking them all.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "traven/search_plan.h"

namespace traven {

constexpr int kTailLevels = 4;

class TailTable {
 public:
  // Tails for the levels n-3..n of a target search with n >= 5.
  explicit TailTable(const Plan& plan);

  struct Tail {
    double sum;                                  // the tail's PCT*coefficient, as real numbers
    std::array<std::uint8_t, kTailLevels> percent;  // levels n-3..n
  };

  // The tails that take rest (1..100), sorted by sum; built on first use,
  // from any thread.
  const std::vector<Tail>& tails(int rest) const;

  // Whether the table is worth it for this plan.
  static bool wanted(const Plan& plan);

 private:
  void build(int rest) const;

  const Plan& plan_;
  mutable std::array<std::once_flag, 101> once_;
  mutable std::array<std::vector<Tail>, 101> tails_;
};

}  // namespace traven
