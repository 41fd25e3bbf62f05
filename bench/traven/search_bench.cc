// TRAVEN's searches timed beside the plain nested loops, in modes S and D,
// for 3 to 10 distributions at increments 10, 5, 2 and 1 %.
//
// The plain loops are run where they finish in a few minutes: every case up
// to 1e8 compositions in mode S and up to 1.2e8 in mode D (this takes in the
// densest-packing case of 6 distributions at 1 %). Ten distributions at 1 %
// in mode S (4.3e12 compositions) is out of their reach; its time is
// estimated from their rate on the largest case they run. Ten distributions
// at 1 % in mode D is left out altogether: even cut down it takes hours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "common/disttable.h"
#include "tests/traven/search_inputs.h"
#include "tests/traven/search_reference.h"
#include "traven/search.h"
#include "traven/search_engine.h"

namespace {

using traven::SearchInput;
using traven::SearchMode;

using traven_test::composition_count;

// Ten powders of the kind blended in practice: SSA from a coarse grog to a
// fine calcined alumina; Zentra-Volm CPFTs on the grid for the packing.
SearchInput bench_input(SearchMode mode, int n, int increment) {
  static const float kSsa[] = {0, 0.0125f, 0.31f, 0.087f, 1.94f, 0.56f, 4.72f, 0.193f, 8.35f, 2.61f, 0.044f};
  static const float kTop[] = {0, 2000, 600, 1200, 60, 250, 20, 700, 8, 40, 1500};
  static const float kBottom[] = {0, 150, 8, 40, 0.6f, 3, 0.25f, 20, 0.1f, 0.4f, 60};
  static const float kModulus[] = {0, 0.9f, 0.45f, 0.7f, 0.37f, 0.55f, 0.6f, 1.2f, 0.5f, 0.3f, 0.8f};
  SearchInput in = traven_test::full_range(mode, n, increment);
  for (int k = 1; k <= n; ++k) {
    in.ssa[k] = kSsa[k];
    in.zrx[k] = 1.0e10 * kSsa[k] * kSsa[k] * kSsa[k];
  }
  in.ssa_target = 1.5f;
  in.zrx_target = 3.0e10;
  // Grid from 2378 um (index 5) down to the first size below 0.1 um.
  const int first = traven_test::kBenchFirstIndex;
  in.npts = traven_test::bench_grid_points();
  for (int i = 1; i <= in.npts; ++i) in.size[i] = qv::grid_size_log(first + i - 2);
  for (int k = 1; k <= n; ++k) {
    const double a = std::pow(kBottom[k], kModulus[k]);
    const double b = std::pow(kTop[k], kModulus[k]) - a;
    for (int i = 1; i <= in.npts; ++i) {
      const double c = (std::pow(in.size[i], kModulus[k]) - a) * 100 / b;
      in.cpft[k][i] = static_cast<float>(std::clamp(c, 0.0, 100.0));
    }
  }
  return in;
}

void fast_search(benchmark::State& state, SearchMode mode, int n, int increment, int threads) {
  const SearchInput in = bench_input(mode, n, increment);
  std::int64_t evaluated = 0;
  for (auto _ : state) {
    const traven::SearchResult r = traven::run_search_on_threads(in, {}, threads);
    benchmark::DoNotOptimize(r.slots[1].value);
    evaluated = r.evaluated;
  }
  state.counters["compositions"] = static_cast<double>(evaluated);
  state.counters["threads"] = threads;
}

void literal_search(benchmark::State& state, SearchMode mode, int n, int increment) {
  const SearchInput in = bench_input(mode, n, increment);
  std::int64_t evaluated = 0;
  for (auto _ : state) {
    const traven::SearchResult r = traven_reference::literal_search(in).result;
    benchmark::DoNotOptimize(r.slots[1].value);
    evaluated = r.evaluated;
  }
  state.counters["compositions"] = static_cast<double>(evaluated);
  state.counters["per_second"] =
      benchmark::Counter(static_cast<double>(evaluated), benchmark::Counter::kIsIterationInvariantRate);
}

int register_all() {
  const int all_cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (SearchMode mode : {SearchMode::TargetSsa, SearchMode::DensestPacking}) {
    const bool densest = mode == SearchMode::DensestPacking;
    const std::string letter = densest ? "D" : "S";
    for (int n : {3, 5, 6, 7, 10}) {
      for (int increment : {10, 5, 2, 1}) {
        const std::string name = letter + "/n" + std::to_string(n) + "/inc" + std::to_string(increment);
        const double count = composition_count(n, increment);
        if (densest && n == 10 && increment == 1) continue;
        for (int threads : {2, all_cores}) {
          if (threads == all_cores && threads == 2) continue;
          benchmark::RegisterBenchmark((name + "/fast/threads" + std::to_string(threads)).c_str(), fast_search,
                                       mode, n, increment, threads)
              ->Iterations(1)
              ->UseRealTime()
              ->Unit(benchmark::kMillisecond);
        }
        if (count <= (densest ? 1.2e8 : 1.0e8)) {
          benchmark::RegisterBenchmark((name + "/literal").c_str(), literal_search, mode, n, increment)
              ->Iterations(1)
              ->UseRealTime()
              ->Unit(benchmark::kMillisecond);
        }
      }
    }
  }
  return 0;
}

const int registered = register_all();

}  // namespace
