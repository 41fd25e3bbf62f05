// TRAVEN's searches on the input families that defeat cutting branches off:
// identical powders (one powder's lots), evenly spread and grouped SSAs,
// Z-V files made by DATUMO, 18 realistic sets from the three models and
// typed points, and the densest packing of ten realistic distributions
// (files and typed Z-V; files and TRAVEN's blends of them; one
// laboratory's ten blends of the same three powders) and of ten identical
// distributions (typed Z-V, and one blend file loaded ten times). Ten distributions at 1 % each, on 2 workers (run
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

  // Densest packing over five DATUMO files, one or two of each model, and
  // five blends of them mixed by TRAVEN and loaded back from their blend
  // files.
  {
    const std::vector<Powder> files = {zv_powder(100, 1, 0.37f, 1),          zv_powder(600, 8, 0.45f, 2.44f),
                                       andreasen_powder(300, 0.4f, 1.37f),   log_normal_powder(20, 2.2f, 1),
                                       andreasen_powder(40, 0.5f, 1.18f)};
    const std::vector<Powder> blends = {
        blend_powder({files[0], files[1]}, {30}),
        blend_powder({files[2], files[3], files[4]}, {20, 30}),
        blend_powder({files[0], files[2], files[4]}, {50, 25}),
        blend_powder({files[1], files[3]}, {60}),
        blend_powder(files, {20, 20, 20, 20}),
    };
    std::vector<Powder> ten = files;
    ten.insert(ten.end(), blends.begin(), blends.end());
    add("D/files-and-blends/n10/inc1", densest_input(ten, {}, 1), false);
    const std::vector<Powder> six = {files[0], files[1], files[2], blends[0], blends[1], blends[2]};
    add("D/files-and-blends/n6/inc2", densest_input(six, {}, 2), true);
  }

  // A laboratory's usual set: ten blends of the same coarse, medium and fine
  // powders in different proportions.
  {
    const std::vector<Powder> parts = {zv_powder(2000, 150, 0.9f, 1.37f), andreasen_powder(250, 0.45f, 1),
                                       log_normal_powder(5, 2.0f, 2.44f)};
    static const float kPercent[10][2] = {{60, 25}, {50, 30}, {40, 40}, {70, 10}, {30, 30},
                                          {20, 50}, {55, 35}, {45, 20}, {35, 50}, {65, 30}};
    std::vector<Powder> ten;
    for (const auto& p : kPercent) ten.push_back(blend_powder(parts, {p[0], p[1]}));
    add("D/blends-of-three/n10/inc1", densest_input(ten, {}, 1), false);
    const std::vector<Powder> six(ten.begin(), ten.begin() + 6);
    add("D/blends-of-three/n6/inc2", densest_input(six, {}, 2), true);
    // One of those blend files loaded ten times (and six times).
    add("D/one-blend-file/n10/inc1", densest_input(std::vector<Powder>(10, ten[0]), {}, 1), false);
    add("D/one-blend-file/n6/inc2", densest_input(std::vector<Powder>(6, ten[0]), {}, 2), true);
    // Lots of that blend that differ from the first in a row or two by the
    // file's last decimal, 0.01 % (the CPFT kept falling).
    std::vector<Powder> lots(10, ten[0]);
    for (int k = 1; k < 10; ++k) {
      qv::Distribution& d = lots[static_cast<size_t>(k)].d;
      for (int change = 0; change < 1 + k % 2; ++change) {
        const int i = 2 + (7 * k + 5 * change) % (d.count - 2);
        if (d.cpft[i] + 0.01f <= d.cpft[i - 1]) d.cpft[i] += 0.01f;
      }
    }
    // Ten such lots at 1 % take longer than 15 minutes; they are left out so
    // that the whole benchmark binary ends.
    const std::vector<Powder> six_lots(lots.begin(), lots.begin() + 6);
    add("D/near-identical-lots/n6/inc1", densest_input(six_lots, {}, 1), false);
    add("D/near-identical-lots/n6/inc2", densest_input(six_lots, {}, 2), true);
  }
  return 0;
}

const int registered = register_all();

}  // namespace
