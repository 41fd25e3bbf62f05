// The searches written as the plain ten nested loops, one composition after
// the other, each evaluated from scratch (the blend porosity by PORCALC
// itself), with the kept lists' insertion rules as they stand. Slow; the
// reference the fast search is checked and timed against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/disttable.h"
#include "tests/traven/literal_loops.h"
#include "traven/search.h"

namespace traven_reference {

using traven::KeptSlot;
using traven::SearchInput;
using traven::SearchMode;
using traven::SearchResult;

struct LiteralRun {
  SearchResult result;
  // The notice records in order ("+ RUNNING, Please Wait" and its blanking),
  // kept only when asked for.
  std::vector<std::string> notice;
};

inline LiteralRun literal_search(const SearchInput& in, bool keep_notice = false) {
  LiteralRun run;
  SearchResult& r = run.result;
  const bool zrx = in.mode == SearchMode::TargetZrx;
  const bool densest = in.mode == SearchMode::DensestPacking;
  double value[21];
  float fraction[21][11];
  for (int slot = 1; slot <= 20; ++slot) {
    value[slot] = densest ? 100.0f : slot <= 10 ? (zrx ? 1.0e100 : 1000.0f) : 0.0;
    for (int k = 1; k <= 10; ++k) fraction[slot][k] = 100.0f;
  }
  int p[11] = {};
  int counter = 0;
  float pct[11] = {};

  auto store = [&](int slot, double v) {
    value[slot] = v;
    for (int k = 1; k <= in.n; ++k) fraction[slot][k] = pct[k];
  };
  auto shift_down = [&](int from, int to) {  // slots from..to-1 move to from+1..to
    for (int s = to; s > from; --s) {
      value[s] = value[s - 1];
      for (int k = 1; k <= 10; ++k) fraction[s][k] = fraction[s - 1][k];
    }
  };

  auto evaluate = [&] {
    ++r.evaluated;
    counter = counter % 20 + 1;
    if (keep_notice && counter == 1) run.notice.push_back("+ RUNNING, Please Wait");
    if (keep_notice && counter == 11) run.notice.push_back("+" + std::string(21, ' '));
    for (int k = 1; k <= in.n; ++k) pct[k] = static_cast<float>(p[k] / 100.0);
    if (densest) {
      qv::Column b{};
      for (int i = 1; i <= in.npts; ++i) {
        double sum_b = 0;
        for (int k = 1; k <= in.n; ++k) sum_b += in.cpft[k][i] * static_cast<double>(pct[k]);
        b[i] = static_cast<float>(sum_b);
      }
      const float porosity = qv::PORCALC::porosity(qv::PORCALC::Mode::OnGrid, in.npts, in.size, b);
      if (value[20] < porosity) return;
      int pos = 1;
      while (pos <= 20 && !(value[pos] > porosity)) ++pos;
      if (pos > 20) return;
      shift_down(pos, 20);
      store(pos, porosity);
      return;
    }
    double v;
    double target;
    if (zrx) {
      double z = 0;
      for (int k = 1; k <= in.n; ++k) z += pct[k] * in.zrx[k];
      v = z;
      target = in.zrx_target;
    } else {
      double s = 0;
      for (int k = 1; k <= in.n; ++k) s += pct[k] * static_cast<double>(in.ssa[k]);
      v = static_cast<float>(s);
      target = in.ssa_target;
    }
    if (target - v < 0) {
      if (value[10] < v) return;
      int pos = 1;
      while (pos <= 10 && !(value[pos] >= v)) ++pos;
      if (pos > 10) return;
      shift_down(pos, 10);
      store(pos, v);
    } else {
      if (value[20] > v) return;
      int pos = 11;
      while (pos <= 20 && !(value[pos] <= v)) ++pos;
      if (pos > 20) return;
      shift_down(pos, 20);
      store(pos, v);
    }
  };

  ten_nested_loops(in.lo, in.hi, in.increment, p, evaluate);
  if (keep_notice) run.notice.push_back("+" + std::string(21, ' '));

  for (int slot = 1; slot <= 20; ++slot) {
    KeptSlot& ks = r.slots[slot];
    ks.value = value[slot];
    ks.fraction[0] = 0;
    for (int k = 1; k <= 10; ++k) ks.fraction[k] = fraction[slot][k];
  }
  return run;
}

}  // namespace traven_reference
