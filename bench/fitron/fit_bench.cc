// The fit of DL, Ds and n: a typical 100-row file, and rows that make the
// search wander (the longest the start search and the stages can take).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "common/disttable.h"
#include "common/zentra_volm.h"
#include "fitron/fit.h"
#include "fitron/refine.h"

namespace {

// Andreasen CPFT = 100 (D/DL)^n on the grid from the size above DL down to
// `count` rows, finest first as a file holds them.
fitron::Rows andreasen_rows(double dl, double n, int count) {
  int first = 0;
  while (qv::grid_size(first + 1) > dl) ++first;
  fitron::Rows r;
  r.count = count;
  for (int i = 0; i < count; ++i) {
    const double d = qv::grid_size(first + i);
    r.size_um[count - i] = static_cast<float>(d);
    r.cpft[count - i] = static_cast<float>(std::min(100.0, 100.0 * std::pow(d / dl, n)));
  }
  return r;
}

void fit_rows(benchmark::State& state, const fitron::Rows& rows) {
  long long evaluations = 0;
  for (auto _ : state) {
    fitron::Progress progress;
    benchmark::DoNotOptimize(fitron::fit(rows, std::nullopt, progress));
    evaluations = progress.evaluations;
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
}

// 100 rows of an Andreasen powder, 3000 um down to 0.0006 um: the whole fit
// (start search, pattern search, refinement).
void BM_Fit100Rows(benchmark::State& state) { fit_rows(state, andreasen_rows(3000, 0.37, 100)); }
BENCHMARK(BM_Fit100Rows)->Unit(benchmark::kMillisecond);

// The refinement alone on those rows, from the pattern search's result.
void BM_Refine100Rows(benchmark::State& state) {
  const fitron::Rows rows = andreasen_rows(3000, 0.37, 100);
  fitron::Progress progress;
  const fitron::FitOutcome outcome = fitron::fit(rows, std::nullopt, progress);
  const fitron::FitRange range = outcome.refined ? outcome.refined->range : fitron::FitRange{1, rows.count};
  const std::optional<fitron::ZvPoint> start =
      outcome.pattern ? std::optional(outcome.pattern->point) : std::nullopt;
  long evaluations = 0;
  for (auto _ : state) {
    const auto refined = fitron::refine(rows, range, start);
    evaluations = refined ? refined->evaluations : 0;
    benchmark::DoNotOptimize(refined);
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
}
BENCHMARK(BM_Refine100Rows)->Unit(benchmark::kMillisecond);

// A Z-V powder over 99 rows, 4000 um down to 0.0002 um: the whole fit.
void BM_FitZv99Rows(benchmark::State& state) {
  fitron::Rows r;
  int first = 0;
  while (qv::grid_size(first + 1) > 4000) ++first;
  const double dl = 4000, ds = 1.5e-4, n = 0.3;
  int count = 0;
  for (int k = first; k < 100; ++k) ++count;
  r.count = count;
  for (int i = 0; i < count; ++i) {
    const double d = qv::grid_size(first + i);
    const double c =
        qv::zentra_volm_percent(qv::zentra_volm_power<double>(d, n), qv::zentra_volm_terms<double>(dl, ds, n));
    r.size_um[count - i] = static_cast<float>(d);
    r.cpft[count - i] = static_cast<float>(std::clamp(c, 0.0, 100.0));
  }
  fit_rows(state, r);
}
BENCHMARK(BM_FitZv99Rows)->Unit(benchmark::kMillisecond);

// Shuffled rows (a file the reader refuses, fitted directly): the search
// wanders; of 200 shuffles the slowest is timed.
void BM_WanderingSearch(benchmark::State& state) {
  std::mt19937 shuffle(7);
  fitron::Rows worst;
  long long most = -1;
  for (int t = 0; t < 200; ++t) {
    fitron::Rows rows = andreasen_rows(1000, 0.25, 69);
    std::vector<std::pair<float, float>> v;
    for (int i = 1; i <= rows.count; ++i) v.emplace_back(rows.size_um[i], rows.cpft[i]);
    std::shuffle(v.begin(), v.end(), shuffle);
    for (int i = 1; i <= rows.count; ++i) std::tie(rows.size_um[i], rows.cpft[i]) = v[static_cast<size_t>(i - 1)];
    fitron::Progress progress;
    fitron::fit(rows, std::nullopt, progress);
    if (progress.evaluations > most) most = progress.evaluations, worst = rows;
  }
  fit_rows(state, worst);
}
BENCHMARK(BM_WanderingSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

// A start DL not above Ds: the DL descent runs until its rounds are used up.
void BM_StartRoundsRunOut(benchmark::State& state) {
  fitron::Rows rows;
  rows.count = 3;
  rows.size_um[1] = 400, rows.size_um[2] = 500, rows.size_um[3] = 1000;
  rows.cpft[1] = 0, rows.cpft[2] = 10, rows.cpft[3] = 100;
  fit_rows(state, rows);
}
BENCHMARK(BM_StartRoundsRunOut)->Unit(benchmark::kMillisecond);

}  // namespace
