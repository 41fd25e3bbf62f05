// TRAVEN's searches on the input families that defeat cutting branches off:
// identical powders (one powder's lots), evenly spread and grouped SSAs,
// Z-V files made by DATUMO, 18 realistic sets from the three models and
// typed points, and the densest packing of ten realistic and of ten
// identical distributions. Ten distributions at 1 % each, on 2 workers (run
// under taskset -c 0,1); the same families cut down to six distributions at
// 2 % beside the plain nested loops.
//
// Counters: compositions (totalling 100 %), computed (whose value the
// search worked out) and pruned (cut off with their branch).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/traven/inputs.h"
#include "tests/traven/search_reference.h"
#include "traven/search_engine.h"

namespace {

using namespace traven_bench;

constexpr int kWorkers = 2;

void fast(benchmark::State& state, SearchInput in) {
  traven::SearchResult r;
  for (auto _ : state) {
    r = traven::run_search_on_threads(in, {}, kWorkers);
    benchmark::DoNotOptimize(r.slots[1].value);
  }
  state.counters["compositions"] = static_cast<double>(r.evaluated);
  state.counters["computed"] = static_cast<double>(r.computed);
  state.counters["pruned"] = static_cast<double>(r.evaluated - r.computed);
}

void literal(benchmark::State& state, SearchInput in) {
  traven::SearchResult r;
  for (auto _ : state) {
    r = traven_reference::literal_search(in).result;
    benchmark::DoNotOptimize(r.slots[1].value);
  }
  state.counters["compositions"] = static_cast<double>(r.evaluated);
  state.counters["computed"] = static_cast<double>(r.evaluated);
  state.counters["pruned"] = 0;
}

void add(const std::string& name, const SearchInput& in, bool with_literal) {
  benchmark::RegisterBenchmark((name + "/fast").c_str(), fast, in)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  if (with_literal)
    benchmark::RegisterBenchmark((name + "/literal").c_str(), literal, in)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

// A target family at ten distributions, 1 %, and cut down to the first six
// at 2 % beside the literal loops.
void add_target_family(const std::string& name, const std::vector<float>& ssa, const std::vector<double>& zrx,
                       float ssa_target, double zrx_target) {
  for (SearchMode mode : {SearchMode::TargetSsa, SearchMode::TargetZrx}) {
    const std::string letter = mode == SearchMode::TargetSsa ? "S/" : "Z/";
    add(letter + name + "/n10/inc1", target_input(mode, ssa, zrx, ssa_target, zrx_target, 1), false);
    const std::vector<float> ssa6(ssa.begin(), ssa.begin() + 6);
    const std::vector<double> zrx6(zrx.begin(), zrx.begin() + 6);
    add(letter + name + "/n6/inc2", target_input(mode, ssa6, zrx6, ssa_target, zrx_target, 2), true);
  }
}

void add_ssa_family(const std::string& name, const std::vector<float>& ssa, float target) {
  std::vector<double> zrx;
  for (float s : ssa) zrx.push_back(zrx_of_ssa(s));
  add_target_family(name, ssa, zrx, target, zrx_of_ssa(target));
}

int register_all() {
  add_ssa_family("identical-0.74167", std::vector<float>(10, 0.74167f), 0.74167f);
  add_ssa_family("spread-0.1-to-1.0", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f}, 0.55f);
  add_ssa_family("five-0.5-five-1.5", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f}, 1.0f);

  std::vector<Powder> r1 = r1_powders();
  {
    std::vector<float> ssa;
    std::vector<double> zrx;
    for (const Powder& p : r1) ssa.push_back(p.ssa), zrx.push_back(p.zrx);
    add_target_family("R1/0.5", ssa, zrx, 0.5f, zrx[0]);
    std::vector<Powder> sorted = r1;
    std::sort(sorted.begin(), sorted.end(), [](const Powder& a, const Powder& b) { return a.ssa < b.ssa; });
    std::vector<float> sorted_ssa;
    std::vector<double> sorted_zrx;
    for (const Powder& p : sorted) sorted_ssa.push_back(p.ssa), sorted_zrx.push_back(p.zrx);
    std::vector<double> z = sorted_zrx;
    std::sort(z.begin(), z.end());
    add_target_family("R1-sorted/median", sorted_ssa, sorted_zrx, median(sorted_ssa), (z[4] + z[5]) / 2);
  }

  // The realistic scan: 18 sets, targets at the mean, median and lower
  // quartile of their SSAs and at 1.5, in turn.
  for (unsigned set = 1; set <= 18; ++set) {
    const std::vector<Powder> powders = realistic_powders(set);
    std::vector<float> ssa;
    for (const Powder& p : powders) ssa.push_back(p.ssa);
    std::vector<float> sorted = ssa;
    std::sort(sorted.begin(), sorted.end());
    double mean = 0;
    for (float s : ssa) mean += s;
    mean /= 10;
    static const char* kTargets[] = {"mean", "median", "quartile", "1.5"};
    const int which = static_cast<int>(set % 4);
    const float target = which == 0   ? header_ssa(mean)
                         : which == 1 ? median(ssa)
                         : which == 2 ? sorted[2]
                                      : 1.5f;
    add("S/realistic/set" + std::to_string(set) + "/" + kTargets[which] + "/n10/inc1",
        target_input(SearchMode::TargetSsa, powders, target, 0, 1), false);
  }

  // Mode Z on ten identical distributions (one powder's lots, its ZRX).
  {
    const Powder p = r1[0];
    add_target_family("identical-R1-first", std::vector<float>(10, p.ssa), std::vector<double>(10, p.zrx), p.ssa,
                      p.zrx);
  }

  // Densest packing: DATUMO files of the three models and typed points
  // with Z-V distributions typed into TRAVEN; and ten identical.
  {
    const std::vector<Powder> files = realistic_powders(3);
    const std::vector<Powder> six(files.begin(), files.begin() + 6);
    const std::vector<ZvTyped> typed = {{100, 1, 0.37f}, {2000, 150, 0.9f}, {60, 0.6f, 0.37f}, {8, 0.1f, 0.5f}};
    add("D/realistic/n10/inc1", densest_input(six, typed, 1), false);
    const std::vector<Powder> three(files.begin(), files.begin() + 3);
    add("D/realistic/n6/inc2", densest_input(three, {typed[0], typed[1], typed[2]}, 2), true);
    add("D/realistic/n6/inc1", densest_input(three, {typed[0], typed[1], typed[2]}, 1), true);
    add("D/identical/n10/inc1", densest_input({}, std::vector<ZvTyped>(10, typed[0]), 1), false);
    add("D/identical/n6/inc1", densest_input({}, std::vector<ZvTyped>(6, typed[0]), 1), true);
    add("D/identical/n6/inc2", densest_input({}, std::vector<ZvTyped>(6, typed[0]), 2), true);
  }
  return 0;
}

const int registered = register_all();

}  // namespace
