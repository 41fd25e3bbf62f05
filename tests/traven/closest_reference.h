// The closest-blend search written as the plain ten nested loops: every
// composition in turn, its deviation computed from scratch, kept as the
// densest-packing list keeps its porosities. Slow; the reference the fast
// search is checked and timed against.
#pragma once

#include <cmath>
#include <limits>

#include "tests/traven/literal_loops.h"
#include "traven/closest.h"

namespace traven_reference {

using traven::at;

inline traven::SearchResult literal_closest(const traven::ClosestInput& in) {
  traven::SearchResult r;
  double value[21];
  float fraction[21][11];
  for (int slot = 1; slot <= 20; ++slot) {
    value[slot] = std::numeric_limits<double>::infinity();
    for (int k = 1; k <= 10; ++k) fraction[slot][k] = 100.0f;
  }
  int p[11] = {};
  float pct[11] = {};
  auto evaluate = [&] {
    ++r.evaluated;
    for (int k = 1; k <= in.n; ++k) pct[k] = static_cast<float>(p[k] / 100.0);
    double s = 0;
    for (int i = 1; i <= in.npts; ++i) {
      double b = 0;
      for (int k = 1; k <= in.n; ++k) b += static_cast<double>(pct[k]) * static_cast<double>(at(at(in.cpft, k), i));
      const double d = b - static_cast<double>(at(in.target, i));
      s += d * d;
    }
    const double rms = std::sqrt(s / in.npts);
    if (value[20] < rms) return;
    int pos = 1;
    while (pos <= 20 && !(value[pos] > rms)) ++pos;
    if (pos > 20) return;
    for (int slot = 20; slot > pos; --slot) {
      value[slot] = value[slot - 1];
      for (int k = 1; k <= 10; ++k) fraction[slot][k] = fraction[slot - 1][k];
    }
    value[pos] = rms;
    for (int k = 1; k <= in.n; ++k) fraction[pos][k] = pct[k];
  };
  ten_nested_loops(in.lo, in.hi, in.increment, p, evaluate);
  for (int slot = 1; slot <= 20; ++slot) {
    at(r.slots, slot).value = value[slot];
    at(r.slots, slot).fraction.front() = 0;
    for (int k = 1; k <= 10; ++k) at(at(r.slots, slot).fraction, k) = fraction[slot][k];
  }
  return r;
}

}  // namespace traven_reference
