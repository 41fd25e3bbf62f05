/*
 * Computes the CPFT of three model distributions at the 100 grid sizes and cuts out the span to be
 * tabulated. A values function fills a whole column, the index functions choose its first and last
 * row, and take_points copies that span into a distribution numbered from 1. Columns are used from
 * index 1 to 100, largest size first, and all models read the same grid. The log-normal end search
 * depends on the exact floor value that log_normal_values writes.
 */
#include "datumo/models.h"

#include <cmath>

#include "common/qvfile.h"
#include "common/zentra_volm.h"

namespace datumo {

namespace {

// The standard normal quantile of 99 %, as a 4-byte constant.
constexpr float kZ99 = 2.327f;
// Step of the standard normal table.
constexpr float kTableStep = 0.02f;
// Andreasen distributions end at the first grid size below this.
constexpr float kAndreasenFloor_um = 0.01f;

// Infinities are cut to the limits, but a NaN fails both comparisons and comes back as NaN, so
// zv_values has to test for it before calling.
float limit(double v, double low, double high) {
  if (v > high) return static_cast<float>(high);
  if (v < low) return static_cast<float>(low);
  return static_cast<float>(v);
}

}  // namespace

const qv::Column& model_grid() {
  // Built on the first call and shared afterwards, so the returned reference stays valid for the
  // whole run.
  static const qv::Column grid = [] {
    qv::Column g{};
    for (int k = 1; k <= qv::kMaxPoints; ++k) g[k] = qv::grid_size(k - 1);
    return g;
  }();
  return grid;
}

std::optional<ModelValues> zv_values(float dl_um, float ds_um, float n) {
  const qv::Column& size = model_grid();
  const double dl = dl_um, ds = ds_um, e = n;
  const qv::ZentraVolmTerms<double> terms = qv::zentra_volm_terms<double>(dl, ds, e);
  ModelValues cm{};
  for (int k = 1; k <= qv::kMaxPoints; ++k) {
    const double d = size[k];
    double v = qv::zentra_volm_percent(qv::zentra_volm_power<double>(d, e), terms);
    if (std::isnan(v)) {
      // The powers overflowed: the same fraction scaled by the largest of
      // the three powers (DL^n for n > 0, Ds^n for n < 0).
      v = e > 0 ? qv::zentra_volm_percent_relative_to_dl(d, dl, ds, e)
                : qv::zentra_volm_percent_relative_to_ds(d, dl, ds, e);
    }
    // Still no number, as with n = 0 where the fraction is 0/0: the whole model is given up rather
    // than returned with a gap.
    if (std::isnan(v)) return std::nullopt;
    // Sizes above DL come out over 100 and sizes below Ds under 0; the limits turn them into 100
    // and 0.
    cm[k] = limit(v, 0, 100);
  }
  return cm;
}

ModelValues andreasen_values(float dl_um, float n) {
  const qv::Column& size = model_grid();
  ModelValues cm{};
  for (int k = 1; k <= qv::kMaxPoints; ++k) {
    cm[k] = limit(100 * std::pow(static_cast<double>(size[k]) / dl_um, static_cast<double>(n)), 0, 100);
  }
  return cm;
}

const std::array<float, kNormalTableSize + 1>& normal_table() {
  // 100*(Phi(z) - 0.5) at z = 0, 0.02, ..., 2.34; element 0 unused.
  static const std::array<float, kNormalTableSize + 1> table = {
      0,
      0.00f,   0.80f,   1.60f,   2.39f,   3.19f,   3.98f,   4.78f,   5.57f,   6.36f,   7.14f,
      7.93f,   8.71f,   9.48f,   10.26f,  11.03f,  11.79f,  12.55f,  13.31f,  14.06f,  14.80f,
      15.54f,  16.28f,  17.00f,  17.72f,  18.44f,  19.15f,  19.85f,  20.54f,  21.23f,  21.90f,
      22.57f,  23.24f,  23.89f,  24.54f,  25.17f,  25.80f,  26.42f,  27.04f,  27.64f,  28.23f,
      28.81f,  29.39f,  29.95f,  30.51f,  31.06f,  31.59f,  32.12f,  32.64f,  33.15f,  33.65f,
      34.13f,  34.61f,  35.08f,  35.54f,  35.99f,  36.43f,  36.86f,  37.29f,  37.70f,  38.10f,
      38.49f,  38.88f,  39.25f,  39.62f,  39.97f,  40.32f,  40.658f, 40.988f, 41.309f, 41.621f,
      41.924f, 42.220f, 42.507f, 42.785f, 43.056f, 43.319f, 43.574f, 43.822f, 44.062f, 44.295f,
      44.520f, 44.738f, 44.950f, 45.154f, 45.352f, 45.543f, 45.728f, 45.907f, 46.080f, 46.246f,
      46.407f, 46.562f, 46.712f, 46.856f, 46.995f, 47.128f, 47.257f, 47.381f, 47.500f, 47.615f,
      47.725f, 47.831f, 47.932f, 48.030f, 48.124f, 48.214f, 48.300f, 48.382f, 48.461f, 48.537f,
      48.610f, 48.679f, 48.745f, 48.809f, 48.870f, 48.928f, 48.983f, 49.0358f,
  };
  return table;
}

// A negative GSD is tested first, then a negative D99; otherwise D50 is calculated, replacing any
// value passed in. With D50 = 1 and D99 = 10, M is 0, S is 1/2.327 = 0.4297 and GSD becomes 2.69.
LogNormal complete_log_normal(float d99_um, float gsd, float d50_um) {
  LogNormal p{d99_um, gsd, d50_um};
  if (gsd < 0) {
    p.m = static_cast<float>(std::log10(static_cast<double>(d50_um)));
    p.s = static_cast<float>((std::log10(static_cast<double>(d99_um)) - p.m) / kZ99);
    p.gsd = static_cast<float>(std::pow(10.0, static_cast<double>(p.s)));
  } else if (d99_um < 0) {
    p.s = static_cast<float>(std::log10(static_cast<double>(gsd)));
    p.m = static_cast<float>(std::log10(static_cast<double>(d50_um)));
    p.d99_um = static_cast<float>(std::pow(10.0, p.m + static_cast<double>(kZ99) * p.s));
  } else {
    p.s = static_cast<float>(std::log10(static_cast<double>(gsd)));
    p.m = static_cast<float>(std::log10(static_cast<double>(d99_um)) - static_cast<double>(kZ99) * p.s);
    p.d50_um = static_cast<float>(std::pow(10.0, static_cast<double>(p.m)));
  }
  return p;
}

ModelValues log_normal_values(const LogNormal& p) {
  const qv::Column& size = model_grid();
  const auto& table = normal_table();
  const double step = kTableStep;
  ModelValues cm{};
  for (int k = 1; k <= qv::kMaxPoints; ++k) {
    const float z = static_cast<float>((std::log10(static_cast<double>(size[k])) - p.m) / p.s);
    float value;
    if (z >= kZ99) {
      value = 100;
    } else if (z <= -kZ99) {
      value = 1;
    } else {
      const double az = std::fabs(z);
      // Entry j holds the area at (j - 1) * 0.02. For z = 0.05, j is 3 and the area lies halfway
      // between 1.60 and 2.39, 1.995, giving 51.995 %; z = -0.05 gives 48.005 %.
      const int j = static_cast<int>(az / step + 1);
      const double upper = j < kNormalTableSize ? table[j + 1] : table[j];
      const float area = static_cast<float>(table[j] + (upper - table[j]) * (az - (j - 1) * step) / step);
      value = static_cast<float>(z >= 0 ? 50.0 + area : 50.0 - area);
      if (value > 99) value = 100;
      // The floor is exactly 1, which log_normal_last_index compares for equality.
      if (value < 1) value = 1;
    }
    cm[k] = value;
  }
  return cm;
}

// For DL = 3000 the sizes 4003 and 3366 are passed, 2830 stops the search at k = 4, and the result
// is 3. A DL equal to a grid size gives the size above it.
int first_index(float dl_um) {
  const qv::Column& size = model_grid();
  int k = 2;
  while (k <= qv::kMaxPoints && size[k] > dl_um) ++k;
  return k - 1;
}

int zv_last_index(int first, float ds_um) {
  const qv::Column& size = model_grid();
  for (int k = first + 1; k <= qv::kMaxPoints; ++k) {
    // The row kept here lies below Ds, so its CPFT is 0 and the table runs down to zero.
    if (size[k] < ds_um) return k;
  }
  return qv::kMaxPoints;
}

int andreasen_last_index(int first) {
  const qv::Column& size = model_grid();
  for (int k = first + 1; k <= qv::kMaxPoints; ++k) {
    // The search starts after the first index, so a DL already below the floor still gets a second
    // row.
    if (size[k] < kAndreasenFloor_um) return k;
  }
  return qv::kMaxPoints;
}

int log_normal_last_index(int first, const ModelValues& cm) {
  for (int k = first + 1; k <= qv::kMaxPoints - 1; ++k) {
    // The floor row itself is left out. If the row right after the first is at the floor, only one
    // row remains, which too_few_rows reports.
    if (cm[k] == 1) return k - 1;
  }
  return qv::kMaxPoints;
}

qv::Distribution take_points(const ModelValues& cm, int first, int last) {
  const qv::Column& size = model_grid();
  qv::Distribution d;
  d.count = last - first + 1;
  // A last index below the first gives an empty distribution instead of a negative count.
  if (d.count < 0) d.count = 0;
  for (int j = 1; j <= d.count; ++j) {
    d.size[j] = size[j + first - 1];
    d.cpft[j] = cm[j + first - 1];
  }
  return d;
}

bool too_few_rows(const qv::Distribution& d) { return d.count < 2 || qv::rows_to_write(d.cpft, d.count).size() < 2; }

}  // namespace datumo
