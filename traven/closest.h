// The blend closest to a target curve: the root-mean-square deviation of a
// blend's CPFT from the target over the blend span, the 20 lattice
// compositions of least deviation and the best composition with real-valued
// percentages. Numbers only: nothing here prints.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "traven/search.h"

namespace traven {

// A fixed-size array indexed by int, as distributions and grid sizes are.
template <class T, int N>
struct IntArray {
  T v[N]{};
  T& operator[](int i) { return v[i]; }
  const T& operator[](int i) const { return v[i]; }
};
using ShareVector = IntArray<double, kMaxDistributions + 1>;

// An element of a std::array by an int index.
template <class A>
constexpr decltype(auto) at(A& a, int i) {
  return a[static_cast<std::size_t>(i)];
}

// What the closest-blend search works on (arrays indexed from 1).
struct ClosestInput {
  int n = 2;           // distributions, 2..10
  int increment = 10;  // 1, 2, 5, 10, 20, 25 or 50
  std::array<int, kMaxDistributions + 1> lo{}, hi{};  // normalised limits; 0, 0 beyond n
  int npts = 0;        // grid sizes of the blend span
  std::array<qv::Column, kMaxDistributions + 1> cpft{};  // grid CPFT table, re-indexed
  qv::Column target{};  // the target's CPFT at the blend span's grid sizes
};

// The deviation of the blend at the given fractions from the target, in CPFT
// percentage points: sqrt(sum over i = 1..npts of (sum over k of f(k)*CPFT(k,i)
// - t(i))**2 / npts), every product and sum in double, in grid order.
double rms_deviation(const ClosestInput& input, const double* fraction);

// The 20 compositions of least deviation on the increment lattice, lowest
// first; equal deviations keep the order of enumeration, and one equal to
// the 20th kept does not enter. Slot values are the deviations; fractions
// are 4-byte as the other searches store them (100.0 marks an empty slot).
SearchResult closest_search(const ClosestInput& input, const ProgressFn& progress = {}, int threads = 0);

// The composition with real-valued percentages within the limits
// (LO(k) <= 100*f(k) <= HI(k), sum of f(k) = 1) of least deviation.
struct ContinuousOptimum {
  bool feasible = false;  // false: no real composition meets the limits
  ShareVector fraction{};
  double rms = 0;
};
ContinuousOptimum continuous_optimum(const ClosestInput& input);

// The convex quadratic problem behind both: minimise x'Gx - 2h'x over
// lower <= x <= upper, sum of x = total, G positive semidefinite (m <= 11
// unknowns), solved by an active-set method from the start x given (any
// point; it is first moved into the feasible set). Returns false when the
// set is empty. `multiplier` receives the multiplier of the sum.
struct BoxSumProblem {
  int m = 0;
  IntArray<ShareVector, kMaxDistributions + 1> g{};  // G, 0-based
  ShareVector h{}, lower{}, upper{};
  double total = 1;
};
bool solve_box_sum(const BoxSumProblem& problem, ShareVector& x,
                   double* multiplier = nullptr);

}  // namespace traven
