// TRAVEN's closest-blend search timed beside the plain nested loops, for 3,
// 5, 7 and 10 distributions at increments 10, 5, 2 and 1 %, towards the Z-V
// curve 100/0.5/0.37. The distributions are curves of the three model kinds
// (Z-V, Andreasen, log-normal) computed on the grid as the data-entry
// program computes them. The plain loops run where they finish in minutes
// (up to 1e8 compositions); the ratio is printed as a counter of the fast
// run ("speedup": the plain loops' time over the fast search's), with
// "same_list" 1 when the two kept lists agree record for record. Also: up
// to ten identical distributions, and a target equal to one of the
// distributions (deviation 0 at 100 % of it). Identical distributions tie
// in deviation but for the rounding of their fractions, so few branches can
// be cut: ten of them at 2 % or 1 % are not run (beyond hours).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>

#include "common/disttable.h"
#include "common/zentra_volm.h"
#include "tests/traven/search_inputs.h"
#include "tests/traven/closest_reference.h"
#include "traven/closest.h"

namespace {

using traven::at;
using traven::ClosestInput;

using traven_test::composition_count;

enum class Family { Models, Identical, TargetIsOne };

// CPFT of model kind `kind` at size d (um).
double model_cpft(int kind, double d, double a, double b, double c) {
  if (kind == 0) {  // Z-V: DL a, Ds b, n c
    const double v = qv::zentra_volm_percent(qv::zentra_volm_power<double>(d, c), qv::zentra_volm_terms<double>(a, b, c));
    return std::clamp(v, 0.0, 100.0);
  }
  if (kind == 1) return std::clamp(100 * std::pow(d / a, c), 0.0, 100.0);  // Andreasen: DL a, n c
  // Log-normal: median a, geometric standard deviation b.
  return 100 * 0.5 * std::erfc(-std::log(d / a) / (std::sqrt(2.0) * std::log(b)));
}

ClosestInput bench_input(int n, int increment, Family family) {
  static const int kKind[] = {0, 0, 1, 2, 0, 2, 1, 0, 2, 1, 0};
  static const double kA[] = {0, 2000, 600, 1200, 60, 250, 20, 700, 8, 40, 1500};
  static const double kB[] = {0, 150, 8, 2.0, 0.6, 2.5, 0.25, 3.0, 0.1, 0.4, 60};
  static const double kC[] = {0, 0.9, 0.45, 0.7, 0.37, 0.55, 0.6, 1.2, 0.5, 0.3, 0.8};
  ClosestInput in = traven_test::closest_full_range(n, increment);
  const int first = traven_test::kBenchFirstIndex;
  in.npts = traven_test::bench_grid_points();
  for (int k = 1; k <= n; ++k) {
    const int m = family == Family::Identical ? 1 : k;
    for (int i = 1; i <= in.npts; ++i)
      at(at(in.cpft, k), i) = static_cast<float>(model_cpft(kKind[m], qv::grid_size_log(first + i - 2), kA[m], kB[m], kC[m]));
  }
  for (int i = 1; i <= in.npts; ++i)
    at(in.target, i) = static_cast<float>(model_cpft(0, qv::grid_size_log(first + i - 2), 100, 0.5, 0.37));
  if (family == Family::TargetIsOne) in.target = at(in.cpft, std::min(n, 4));
  return in;
}

// The plain loops' time and kept list on each case they ran.
struct LiteralRun {
  double seconds = 0;
  traven::SearchResult result;
};
std::map<std::string, LiteralRun>& literal_runs() {
  static std::map<std::string, LiteralRun> runs;
  return runs;
}

bool same_list(const traven::SearchResult& a, const traven::SearchResult& b) {
  if (a.evaluated != b.evaluated) return false;
  for (int slot = 1; slot <= 20; ++slot) {
    if (at(a.slots, slot).value != at(b.slots, slot).value) return false;
    if (at(a.slots, slot).fraction != at(b.slots, slot).fraction) return false;
  }
  return true;
}

void literal(benchmark::State& state, int n, int increment, Family family, std::string key) {
  const ClosestInput in = bench_input(n, increment, family);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const traven::SearchResult r = traven_reference::literal_closest(in);
    benchmark::DoNotOptimize(at(r.slots, 1).value);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    literal_runs()[key] = LiteralRun{seconds, r};
    state.counters["compositions"] = static_cast<double>(r.evaluated);
  }
}

void fast(benchmark::State& state, int n, int increment, Family family, int threads, std::string key) {
  const ClosestInput in = bench_input(n, increment, family);
  double seconds = 0;
  traven::SearchResult r;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    r = traven::closest_search(in, {}, threads);
    benchmark::DoNotOptimize(r.evaluated);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["compositions"] = static_cast<double>(r.evaluated);
  }
  if (const auto it = literal_runs().find(key); it != literal_runs().end() && seconds > 0) {
    state.counters["speedup"] = it->second.seconds / seconds;
    state.counters["same_list"] = same_list(r, it->second.result) ? 1 : 0;
  }
}

int register_all() {
  const struct {
    Family family;
    const char* name;
  } families[] = {{Family::Models, "models"}, {Family::Identical, "identical"}, {Family::TargetIsOne, "target_is_one"}};
  for (const auto& f : families) {
    for (int n : {3, 5, 7, 10}) {
      for (int increment : {10, 5, 2, 1}) {
        if (f.family == Family::Identical && n == 10 && increment < 5) continue;
        if (f.family == Family::TargetIsOne && increment < 5 && n > 5 && !(n == 10 && increment == 1)) continue;
        const std::string key = std::string("C/") + f.name + "/n" + std::to_string(n) + "/inc" + std::to_string(increment);
        // The plain loops first, so that the fast run can print the ratio.
        if (composition_count(n, increment) <= 1.0e8)
          benchmark::RegisterBenchmark((key + "/literal").c_str(), literal, n, increment, f.family, key)
              ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((key + "/fast/threads2").c_str(), fast, n, increment, f.family, 2, key)
            ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
      }
    }
  }
  return 0;
}

const int registered = register_all();

}  // namespace
