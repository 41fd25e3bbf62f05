// TRAVEN's blend table (the blend CPFT, its class table with each
// component's own shape factor, and the porosity column) for 2, 5 and 10
// Zentra-Volm distributions on the grid, as the mixing loop forms it for
// every blend it shows.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "traven/blend.h"
#include "traven/load.h"

namespace {

traven::BlendGrid bench_grid(int n) {
  static const float kTop[] = {0, 2000, 600, 1200, 60, 250, 20, 700, 8, 40, 1500};
  static const float kBottom[] = {0, 150, 8, 40, 0.6f, 3, 0.25f, 20, 0.1f, 0.4f, 60};
  static const float kModulus[] = {0, 0.9f, 0.45f, 0.7f, 0.37f, 0.55f, 0.6f, 1.2f, 0.5f, 0.3f, 0.8f};
  static const float kShapeFactor[] = {0, 1, 1.2f, 1.5f, 1, 2, 1.1f, 1.3f, 1, 1.8f, 1.4f};
  traven::BlendGrid grid = traven::new_blend_grid(n);
  for (int k = 1; k <= n; ++k) {
    const qv::Checked<traven::Placement> placed = traven::place_zentra_volm(grid, k, kTop[k], kBottom[k], kModulus[k]);
    if (!placed.ok()) std::abort();
    traven::widen_span(grid, *placed);
    grid.shape_factor[static_cast<std::size_t>(k)] = kShapeFactor[k];
  }
  traven::fix_blend_span(grid);
  return grid;
}

void blend_table(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const traven::BlendGrid grid = bench_grid(n);
  std::array<float, traven::kMaxDistributions + 1> percent{};
  for (int k = 1; k < n; ++k) percent[static_cast<std::size_t>(k)] = 100.0f / static_cast<float>(n);
  const traven::Fractions fraction = traven::blend_fractions(percent, n);
  for (auto _ : state) {
    const traven::BlendTable blend = traven::compute_blend(grid, fraction);
    benchmark::DoNotOptimize(blend.table.ssa);
  }
  state.counters["points"] = grid.npts;
}

BENCHMARK(blend_table)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
