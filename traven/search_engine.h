// The fast composition search behind run_search: the same kept lists as the
// plain nested loops, reached with incremental sums, several threads and
// branches cut off when no composition in them can enter a list. Its parts:
// the kept lists (kept_list.h), the enumeration laid out once
// (search_plan.h), the bounds that cut branches off (search_bounds.h) and
// the worker threads (search_workers.cc).
#pragma once

#include <cstdint>

#include "traven/search.h"

namespace traven {

// A distribution's share of a blend as the searches store it: the whole
// percentage over 100, rounded to a 4-byte value.
inline float fraction_of_percent(int percent) { return static_cast<float>(percent / 100.0); }

// The values a kept list starts from (the empty slots).
constexpr float kEmptyUpperSsa = 1000.0f;
constexpr double kEmptyUpperZrx = 1.0e100;
constexpr float kEmptyPorosity = 100.0f;
constexpr float kEmptyFraction = 100.0f;

// run_search on a chosen number of worker threads (1 or more). The limits
// are those of the loading dialogue: lower limits 0 or more, both limits 0
// for the distributions beyond n; other inputs are not searched (the result
// is the list of empty slots, no composition evaluated).
SearchResult run_search_on_threads(const SearchInput& input, const ProgressFn& progress, int threads);

// The porosity of a blend CPFT on the grid, as PORCALC in its on-grid mode
// with exponent 0.37 computes it, bit for bit (cpft indexed from 1).
float blend_porosity(const float* cpft, int npts);

}  // namespace traven
