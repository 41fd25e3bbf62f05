// TRAVEN's searches: every composition at the chosen increment within the
// limits and the 20-slot kept lists. Numbers only: the progress notice and
// the printout are the dialogue's (traven/search_dialogue.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/disttable.h"

namespace traven {

constexpr int kMaxDistributions = 10;

enum class SearchMode { TargetSsa, TargetZrx, DensestPacking };

// What the loading dialogue hands to a search (arrays indexed from 1).
struct SearchInput {
  SearchMode mode = SearchMode::TargetSsa;
  int n = 2;            // distributions, 2..10
  int increment = 10;   // 1, 2, 5, 10, 20, 25 or 50
  std::array<int, kMaxDistributions + 1> lo{}, hi{};  // normalised limits; 0, 0 beyond n
  // Target searches: each distribution's SSA (m**2/cc) and ZRX from its file.
  std::array<float, kMaxDistributions + 1> ssa{};
  std::array<double, kMaxDistributions + 1> zrx{};
  float ssa_target = 0;
  double zrx_target = 0;
  // Densest packing: the re-indexed grid and grid CPFT table, npts sizes.
  int npts = 0;
  qv::Column size{};
  std::array<qv::Column, kMaxDistributions + 1> cpft{};
};

// One slot of a kept list: the value (SSA, ZRX or porosity) and the
// fractions of distributions 1..n (100.0 marks an empty slot).
struct KeptSlot {
  double value = 0;
  std::array<float, kMaxDistributions + 1> fraction{};
};

struct SearchResult {
  std::array<KeptSlot, 21> slots{};  // slots 1..20
  std::int64_t evaluated = 0;        // compositions totalling 100 %
  // Of those, the ones whose value the search worked out; the others were
  // cut off with their branch, shown unable to enter the kept list.
  std::int64_t computed = 0;
};

// Called with the running count of evaluated compositions, so the dialogue
// can show the "RUNNING, Please Wait" notice.
using ProgressFn = std::function<void(std::int64_t evaluated)>;

// The search itself: the same kept list as the literal enumeration gives.
SearchResult run_search(const SearchInput& input, const ProgressFn& progress = {});

}  // namespace traven
