#include "common/disttable.h"

#include <algorithm>
#include <cmath>

#include "common/classtable.h"

namespace qv {
namespace {

// The conversion's tolerance: a size within 0.01 % either way of a grid size
// counts as equal to it (4-byte constants, used in double).
const double kUp = 1.0001f;
const double kDown = 0.9999f;
const double kTrace = 0.00001f;

// Steps 1 to 4 of the conversion: the working grid g(1..100) and its length.
struct WorkingGrid {
  int k = 1;  // last point of the leading 100 % run
  std::array<float, kMaxPoints + 1> g{};
  int m = kMaxPoints;
  bool reaches_finest = true;  // false when 100 grid points don't reach the finest size
};

WorkingGrid working_grid(int n, const Column& size, const Column& cpft) {
  WorkingGrid w;
  w.k = 1;
  for (int i = 1; i <= n && i <= kMaxPoints && cpft[i] >= 100; ++i) w.k = i;
  const double top = size[w.k];
  int i0 = kMaxPoints;
  for (int i = 1; i <= kMaxPoints; ++i) {
    const float gi = grid_size(i);
    if (gi <= kUp * top) {
      i0 = gi >= top ? i : i - 1;
      break;
    }
  }
  for (int m = 1; m <= kMaxPoints; ++m) w.g[m] = grid_size(i0 + m - 1);
  const double last = size[n];
  const float last_cpft = cpft[n];
  w.m = kMaxPoints;
  w.reaches_finest = false;
  for (int m = 1; m <= kMaxPoints; ++m) {
    if (kDown * last < w.g[m] && w.g[m] <= kUp * last) {
      w.m = last_cpft > kTrace ? m + 1 : m;
      w.reaches_finest = w.m <= kMaxPoints;
      w.m = std::min(w.m, kMaxPoints);
      break;
    }
    if (w.g[m] < last) {
      w.m = m;
      w.reaches_finest = true;
      break;
    }
  }
  return w;
}

// Linear in log10 size and log10 CPFT through points u (upper) and v (lower);
// outside them it extrapolates.
float log_log(const Column& size, const Column& cpft, int u, int v, float at) {
  const double lv = std::log10(static_cast<double>(size[v]));
  const float t = static_cast<float>((std::log10(static_cast<double>(at)) - lv) /
                                     (std::log10(static_cast<double>(size[u])) - lv));
  const double cv = std::log10(static_cast<double>(cpft[v]));
  return static_cast<float>(std::pow(10.0, cv + t * (std::log10(static_cast<double>(cpft[u])) - cv)));
}

}  // namespace

float grid_step() {
  static const float s = static_cast<float>((std::log10(1190.0) - std::log10(841.0)) / 2.0);
  return s;
}

float grid_size(int k) {
  return static_cast<float>(4760.0 * std::pow(10.0, -static_cast<double>(k) * grid_step()));
}

const Column& porcalc_grid() {
  static const Column grid = [] {
    Column g{};
    for (int k = 1; k <= kMaxPoints; ++k) g[k] = grid_size(k - 1);
    return g;
  }();
  return grid;
}

float grid_size_log(int k) {
  static const float log_top = static_cast<float>(std::log10(4760.0));
  return static_cast<float>(std::pow(10.0, static_cast<double>(log_top) - static_cast<double>(k) * grid_step()));
}

bool fits_on_grid(int n, const Column& size, const Column& cpft) {
  if (n < 1) return false;
  return working_grid(n, size, cpft).reaches_finest;
}

namespace PORCALC {
namespace {

// A distribution on the grid as the conversion holds it: the grid sizes
// g(1..M) and the fractions finer F(1..M), CPFT/100 in 4 bytes.
struct GridFractions {
  std::array<float, kMaxPoints + 1> g{}, frac{};
  int m = 0;
};

// The points as they are, taken to be on the grid.
GridFractions as_on_grid(int n, const Column& size, const Column& cpft) {
  GridFractions d;
  d.m = std::min(n, kMaxPoints);
  for (int m = 1; m <= d.m; ++m) {
    d.g[m] = size[m];
    d.frac[m] = static_cast<float>(cpft[m] / 100.0);
  }
  return d;
}

// The conversion: the points interpolated onto the working grid.
GridFractions interpolated(int n, const Column& size, const Column& cpft) {
  GridFractions d;
  const int count = std::min(n, kMaxPoints);
  WorkingGrid w = working_grid(count, size, cpft);
  d.g = w.g;
  d.m = w.m;
  int p = w.k;
  for (int m = 1; m <= d.m; ++m) {
    float f = 0;
    for (;;) {
      if (kDown * size[p] < d.g[m] && d.g[m] <= kUp * size[p]) {
        f = cpft[p];
        break;
      }
      if (p == count) {  // no input point below: extrapolate from the two finest
        if (cpft[count] <= 0) f = 0;
        else if (count == 1) f = cpft[1];
        else f = log_log(size, cpft, count - 1, count, d.g[m]);
        break;
      }
      if (m < d.m && size[p] < d.g[m]) {  // above the coarsest 100 % point
        f = 100;
        break;
      }
      if (d.g[m] <= kDown * size[p] && d.g[m] > kUp * size[p + 1]) {  // between p and p+1
        if (cpft[p] <= 0) f = 0;
        else if (cpft[p + 1] > 0) f = log_log(size, cpft, p, p + 1, d.g[m]);
        else if (p == 1) f = 100;  // nothing above the top to extrapolate from: flat
        else f = log_log(size, cpft, p - 1, p, d.g[m]);
        break;
      }
      ++p;
    }
    d.frac[m] = static_cast<float>(f / 100.0);
  }
  return d;
}

// The calculated minimum porosity of a grid distribution.
float minimum_porosity(const GridFractions& d) {
  const int m_count = d.m;
  const auto& frac = d.frac;
  if (m_count <= 1) return 40;
  const float dm = static_cast<float>(1.0 - frac[m_count]);
  if (dm <= 0) return 40;  // no material between the top and the finest size
  std::array<float, kMaxPoints + 1> x{};
  x[1] = static_cast<float>((1.0 - frac[1]) / dm);
  for (int j = 2; j <= m_count; ++j) x[j] = static_cast<float>((frac[j - 1] - static_cast<double>(frac[j])) / dm);
  const float s = grid_step();
  const float w = static_cast<float>((100.0 - std::pow(10.0, 2.0 - static_cast<double>(kExponent) * s)) / 100.0);
  double run = 0;
  float smax = 0;
  for (int j = 1; j <= m_count; ++j) {
    const float sj = static_cast<float>(run + x[j] / static_cast<double>(w));
    smax = std::max(smax, sj);
    run += x[j];
  }
  return smax > 0 ? static_cast<float>(40.0 * (1.0 - 1.0 / smax)) : 40.0f;
}

}  // namespace

void to_grid(int& n, Column& size, Column& cpft) {
  const GridFractions d = interpolated(n, size, cpft);
  for (int m = 1; m <= d.m; ++m) {
    size[m] = d.g[m];
    cpft[m] = static_cast<float>(100.0 * d.frac[m]);
  }
  n = d.m;
}

int grid_count(int n, const Column& size, const Column& cpft) { return interpolated(n, size, cpft).m; }

float porosity(Mode mode, int n, const Column& size, const Column& cpft) {
  if (mode == Mode::OnGrid) return minimum_porosity(as_on_grid(n, size, cpft));
  return minimum_porosity(interpolated(n, size, cpft));
}

}  // namespace PORCALC

void porosity_column(PORCALC::Mode mode, const Column& size, const Column& cpft, int n, int t0, Column& poros) {
  Column cp = cpft;
  cp[n + 1] = 0;
  for (int i = 1; i <= std::min(t0, n); ++i) poros[i] = 40;
  for (int r = t0 + 1; r <= n; ++r) {
    const double below = 100.0 - cp[r + 1];
    if (below == 0) {  // renormalising by 100 - 100: nothing below, as at the top
      poros[r] = 40;
      continue;
    }
    const int m = r - t0 + 1;
    Column s{}, h{};
    h[1] = cp[t0];
    s[1] = size[t0];
    for (int j = 2; j <= m; ++j) {
      const double v = h[j - 1] - (static_cast<double>(cp[t0 + j - 2]) - cp[t0 + j - 1]) * 100.0 / below;
      h[j] = v <= 0 ? 0.0f : static_cast<float>(v);
      s[j] = size[t0 + j - 1];
    }
    poros[r] = PORCALC::porosity(mode, m, s, h);
  }
}

DistTable compute_table(const Column& size, const Column& cpft, int n, float shape_factor) {
  DistTable t;
  t.n = n;
  for (int i = 1; i <= n; ++i) {
    t.size[i] = size[i];
    t.cpft[i] = cpft[i];
  }
  t.size[n + 1] = 0;
  t.cpft[n + 1] = 0;
  porosity_column(PORCALC::Mode::OnGrid, t.size, t.cpft, n, 1, t.poros);

  const Column mean_size = class_mean_sizes(t.size, n, n);
  constexpr ClassArithmetic datumo{.particle = ParticleMeasure::RoundedAreaAndVolume,
                               .total_order = SumOrder::CoarsestFirst,
                               .total = TotalPrecision::FourBytes,
                               .percent = PercentPrecision::FourBytes,
                               .empty = EmptyDivisor::CountsNothing};
  class_table(t.cpft, mean_size, ClassRange{.shared = n, .written = n}, datumo, OneShapeFactor{shape_factor},
              columns_of(t));
  // The CPFT column rebuilt from the class shares is the input itself when
  // the table starts at 100 %; only otherwise is it rebuilt.
  if (t.cpft[1] != 100) {
    t.cpft[1] = 100;
    for (int i = 1; i < n; ++i) t.cpft[i + 1] = static_cast<float>(static_cast<double>(t.cpft[i]) - t.pct[i]);
  }
  if (n >= 2) {
    t.ssa = t.csa[n - 1];
    t.zrx = t.cnum[n - 1];
  }
  return t;
}

}  // namespace qv
