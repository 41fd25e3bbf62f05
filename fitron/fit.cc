#include "fitron/fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace fitron {
namespace {

// The constants of the start search and the grid bounds, as 4-byte values.
constexpr float kDsBelowI1 = 0.1f;  // Ds starts this far below the size of row i1
constexpr float kDsFloor = 0.1f;    // the smallest Ds the start search and the grid take
constexpr float kDlFloor = 0.5f;    // the smallest DL a grid point takes
constexpr float kNStart = 0.3f;
constexpr float kNFloor = 0.01f;
constexpr float kDlStep = 20.0f;
constexpr float kDsStep = 0.2f;
constexpr float kNStep = 0.2f;

// n beyond this can't be a distribution modulus of a powder; the fitting of
// n at row j25 stops there instead of running on (D^n overflows soon after).
constexpr float kMaxFittedN = 20.0f;
// Bounds on loops that end after a few rounds for any real distribution.
constexpr int kMaxDsRounds = 100000;
constexpr int kMaxMovesPerStage = 100000;

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// Ds^n and DL^n - Ds^n, formed once per parameter set.
struct Model {
  explicit Model(const ZvPoint& p) : n(p.n) {
    ds_n = static_cast<float>(std::pow(static_cast<double>(p.ds_um), n));
    denominator = static_cast<float>(std::pow(static_cast<double>(p.dl_um), n) - ds_n);
  }
  float cpft(float d_um) const {
    if (denominator == 0) return std::numeric_limits<float>::quiet_NaN();
    const float d_n = static_cast<float>(std::pow(static_cast<double>(d_um), n));
    return static_cast<float>(100.0 * (static_cast<double>(d_n) - ds_n) / denominator);
  }
  double n;
  float ds_n;
  float denominator;
};

float add(float a, float b) { return static_cast<float>(static_cast<double>(a) + b); }
float sub(float a, float b) { return static_cast<float>(static_cast<double>(a) - b); }

FitRange clamp_range(const Rows& rows, FitRange r) {
  r.first = std::clamp(r.first, 1, std::max(rows.count, 1));
  r.last = std::clamp(r.last, 1, std::max(rows.count, 1));
  return r;
}

bool has_measured_row(const Rows& rows, FitRange r) {
  for (int i = r.first; i <= r.last; ++i)
    if (rows.cpft[i] > 0) return true;
  return false;
}

float evaluate(const Rows& rows, FitRange range, const ZvPoint& p, int stage, Progress& progress) {
  const float s = sum_of_squares(rows, range, p);
  progress.count(Evaluation{stage, p, s});
  return s;
}

// Raises n in steps of hn while the model at row j25 holds at least the
// measured CPFT there, then takes one step back (to 0.01 if that leaves n
// at 0 or below, where the model has no value).
std::optional<std::string> fit_n_at(const Rows& rows, int j25, ZvPoint& p) {
  const float x = rows.size_um[j25];
  const float y = rows.cpft[j25];
  for (;;) {
    const float m = zv_cpft(x, p);
    if (!std::isfinite(m) || p.n > kMaxFittedN)
      return "n can't be fitted at the row of " + number(x) + " um (DL=" + number(p.dl_um) + " um)";
    if (!(m >= y)) break;
    p.n = add(p.n, kNStep);
  }
  p.n = sub(p.n, kNStep);
  if (p.n <= 0) p.n = kNFloor;
  return std::nullopt;
}

}  // namespace

ReferenceRows reference_rows(const Rows& rows) {
  const int count = rows.count;
  const auto& y = rows.cpft;
  ReferenceRows r;
  r.limit = (y[1] > 25 || rows.size_um[count] <= 40) ? 90.0f : 75.0f;
  r.i1 = count;
  for (int i = 1; i <= count; ++i) {
    if (y[i] >= 1.0f) {
      r.i1 = i;
      break;
    }
  }
  int first_measured = 0;
  for (int i = 1; i <= count; ++i) {
    if (y[i] > 0) {
      first_measured = i;
      break;
    }
  }
  for (int i = 1; i <= count; ++i) {
    if (y[i] > 0 && y[i] < 25) r.j25 = i;
    if (y[i] > 0 && y[i] < r.limit) r.i2 = i;
  }
  if (r.j25 == 0) r.j25 = first_measured;
  if (r.i2 == 0) r.i2 = first_measured;
  return r;
}

FitRange range_from_limits(const Rows& rows, float lower_um, float upper_um) {
  if (upper_um < lower_um) std::swap(lower_um, upper_um);
  FitRange r{1, 2};
  for (int i = 1; i <= rows.count; ++i) {
    if (rows.size_um[i] < lower_um) r.first = i;
  }
  for (int i = 1; i <= rows.count; ++i) {
    if (rows.size_um[i] < upper_um) r.last = i;
  }
  return clamp_range(rows, r);
}

float zv_cpft(float d_um, const ZvPoint& p) { return Model(p).cpft(d_um); }

float sum_of_squares(const Rows& rows, FitRange range, const ZvPoint& p) {
  const Model model(p);
  const int first = std::max(range.first, 1);
  const int last = std::min(range.last, rows.count);
  double total = 0;
  for (int r = first; r <= last; ++r) {
    const float y = rows.cpft[r];
    if (!(y > 0)) continue;  // no logarithm: the row takes no part
    const float m = model.cpft(rows.size_um[r]);
    if (std::isfinite(m) && m > 0) {
      const double dev = std::log10(static_cast<double>(m)) - std::log10(static_cast<double>(y));
      total += dev * dev;
    } else {
      total += 100;
    }
  }
  return static_cast<float>(total);
}

float start_dl(double estimate_um) {
  return static_cast<float>(10.0 * std::trunc(std::trunc(estimate_um) / 10.0) + 20.0);
}

std::optional<double> line_estimate(const Rows& rows, int j25, int i2) {
  if (j25 < 1 || i2 < 1 || j25 > rows.count || i2 > rows.count) return std::nullopt;
  if (!(rows.cpft[j25] > 0) || !(rows.cpft[i2] > 0)) return std::nullopt;
  // Steps of one formula, held in double: in single precision g would be a
  // rounding residue instead of 0 when j25 and i2 are the same row.
  const double a = std::log10(static_cast<double>(rows.cpft[i2]));
  const double b = std::log10(static_cast<double>(rows.size_um[i2]));
  const double g = a - std::log10(static_cast<double>(rows.cpft[j25]));
  const double d = b - std::log10(static_cast<double>(rows.size_um[j25]));
  if (g == 0) return std::nullopt;
  const double e = std::pow(10.0, b + (2 - a) * d / g);
  if (!std::isfinite(e) || !(e > 0)) return std::nullopt;
  return e;
}

Steps stage_steps(int regime, int stage) {
  // Steps (hDL um, hDs um, hn) by stage; regime 2 (DL above 100 um) holds DL
  // fixed in stages 1, 2, 5, 8 and 9 and searches n more finely.
  static constexpr Steps kRegime1[11] = {
      {1.0f, 0.1f, 0.1f}, {1.0f, 0, 0},        {0, 0, 0.1f},     {1.0f, 0, 0.1f},
      {1.0f, 0.1f, 0.1f}, {1.0f, 0.01f, 0.05f}, {1.0f, 0, 0},     {0, 0, 0.05f},
      {0, 0.01f, 0},      {1.0f, 0.01f, 0.05f}, {1.0f, 0.01f, 0.01f}};
  static constexpr Steps kRegime2[11] = {
      {0, 0.1f, 0.1f},     {0, 0.1f, 0.01f},     {1.0f, 0.1f, 0.01f}, {1.0f, 0.1f, 0.005f},
      {0, 0, 0.005f},      {1.0f, 0, 0.005f},    {1.0f, 0.1f, 0.005f}, {0, 0, 0.005f},
      {0, 0.01f, 0},       {1.0f, 0.01f, 0.005f}, {1.0f, 0.01f, 0.001f}};
  return (regime == 2 ? kRegime2 : kRegime1)[stage - 1];
}

void Progress::count(const Evaluation& e) {
  ++evaluations;
  if (evaluations % 10 == 1 && notify) notify();
  if (trace) trace(e);
}

std::optional<std::string> start_search(const Rows& rows, Progress& progress, StartValues& out) {
  const ReferenceRows ref = reference_rows(rows);
  out.reference = ref;
  if (ref.j25 == 0) return std::string("no row has a CPFT above 0: there is nothing to fit");
  const auto& x = rows.size_um;
  const auto& y = rows.cpft;
  ZvPoint p;

  p.ds_um = sub(x[ref.i1], kDsBelowI1);
  if (p.ds_um <= 0) p.ds_um = kDsFloor;

  if (const std::optional<double> e = line_estimate(rows, ref.j25, ref.i2)) {
    if (*e > kMaxStartEstimateUm)
      return "the start line puts DL at " + number(*e) + " um, beyond any particle size";
    p.dl_um = start_dl(*e);
  } else {
    p.dl_um = start_dl(y[rows.count]);
  }
  if (!(p.dl_um > p.ds_um))
    return "the start value of DL (" + number(p.dl_um) + " um) is not above Ds (" + number(p.ds_um) + " um)";

  p.n = kNStart;
  float h_dl = kDlStep;
  const float h_ds = kDsStep;
  if (auto refusal = fit_n_at(rows, ref.j25, p)) return refusal;

  const FitRange start_range{ref.j25, ref.i2};
  float best = evaluate(rows, start_range, p, 0, progress);

  // Walk DL down while the sum over j25..i2 keeps falling; a step that would
  // reach Ds is cut to a fifth until it doesn't.
  for (;;) {
    float trial = sub(p.dl_um, h_dl);
    while (!(trial > p.ds_um)) {
      h_dl = static_cast<float>(h_dl / 5.0);
      trial = sub(p.dl_um, h_dl);
    }
    // A step too small to change DL in single precision: the walk has ended.
    if (trial == p.dl_um) break;
    p.dl_um = trial;
    if (auto refusal = fit_n_at(rows, ref.j25, p)) return refusal;
    const float s = evaluate(rows, start_range, p, 0, progress);
    if (s > best) {
      p.dl_um = add(p.dl_um, h_dl);
      break;
    }
    best = s;
  }

  // Raise Ds while the model at row i1 holds at least its CPFT, then step back.
  for (int round = 0;; ++round) {
    const float m = zv_cpft(x[ref.i1], p);
    if (!(m >= y[ref.i1])) break;
    if (round == kMaxDsRounds)
      return "Ds can't be fitted at the row of " + number(x[ref.i1]) + " um";
    p.ds_um = add(p.ds_um, h_ds);
  }
  if (const float back = sub(p.ds_um, h_ds); back > 0) p.ds_um = back;

  out.point = p;
  return std::nullopt;
}

FitOutcome pattern_search(const Rows& rows, FitRange range, const ZvPoint& start, int regime,
                          Progress& progress) {
  FitOutcome outcome;
  ZvPoint center = start;
  float table[3][3][3];
  for (int stage = 1; stage <= 11; ++stage) {
    const Steps h = stage_steps(regime, stage);
    // 0 marks a point not evaluated yet.
    std::fill(&table[0][0][0], &table[0][0][0] + 27, 0.0f);
    bool have_best = false;
    int bi = 1, bj = 1, bk = 1;
    float best = 0;
    for (int moves = 0;; ++moves) {
      float dl[3] = {sub(center.dl_um, h.dl_um), center.dl_um, add(center.dl_um, h.dl_um)};
      float ds[3] = {sub(center.ds_um, h.ds_um), center.ds_um, add(center.ds_um, h.ds_um)};
      const float n[3] = {sub(center.n, h.n), center.n, add(center.n, h.n)};
      for (float& v : dl)
        if (v <= 0) v = kDlFloor;
      for (float& v : ds)
        if (v <= 0) v = kDsFloor;

      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          for (int k = 0; k < 3; ++k) {
            if (ds[j] >= dl[i] || table[i][j][k] > 0) continue;
            const float s = evaluate(rows, range, ZvPoint{dl[i], ds[j], n[k]}, stage, progress);
            table[i][j][k] = s;
            // Strictly smaller only: on ties the earlier point stays best.
            if (!have_best || s < best) {
              have_best = true;
              best = s;
              bi = i, bj = j, bk = k;
            }
          }
        }
      }
      if (!have_best) {
        outcome.refusal = "no point of the search has Ds below DL (DL=" + number(center.dl_um) +
                          " um, Ds=" + number(center.ds_um) + " um)";
        return outcome;
      }
      if (bi == 1 && bj == 1 && bk == 1) break;

      center = ZvPoint{dl[bi], ds[bj], n[bk]};
      if (center.n <= 0) {
        outcome.refusal = "the search takes n to 0 or below (n=" + number(center.n) +
                          "), where no Z-V curve lies; the search's steps of whole microns may be too coarse for "
                          "rows this fine";
        return outcome;
      }
      if (moves == kMaxMovesPerStage) {
        outcome.refusal = "the search doesn't settle (stage " + std::to_string(stage) + ")";
        return outcome;
      }
      // Shift the table so the best point is the center: the value at
      // (i, j, k) goes to (i - di, j - dj, k - dk).
      const int di = bi - 1, dj = bj - 1, dk = bk - 1;
      float moved[3][3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          for (int k = 0; k < 3; ++k) {
            const int si = i + di, sj = j + dj, sk = k + dk;
            const bool inside = si >= 0 && si < 3 && sj >= 0 && sj < 3 && sk >= 0 && sk < 3;
            moved[i][j][k] = inside ? table[si][sj][sk] : 0.0f;
          }
      std::copy(&moved[0][0][0], &moved[0][0][0] + 27, &table[0][0][0]);
      bi = bj = bk = 1;
    }
  }
  FitResult r;
  r.point = center;
  r.sum_of_squares = table[1][1][1];
  r.regime = regime;
  r.range = range;
  outcome.result = r;
  return outcome;
}

FitOutcome fit(const Rows& rows, std::optional<FitRange> typed_range, Progress& progress) {
  FitOutcome outcome;
  if (rows.count < 1) {
    outcome.refusal = "the file holds no rows";
    return outcome;
  }
  const ReferenceRows ref = reference_rows(rows);
  if (ref.j25 == 0) {
    outcome.refusal = "no row has a CPFT above 0: there is nothing to fit";
    return outcome;
  }
  const FitRange range = clamp_range(rows, typed_range ? *typed_range : FitRange{ref.i1, ref.i2});
  if (!has_measured_row(rows, range)) {
    outcome.refusal = typed_range ? "the size range holds no row with a CPFT above 0: there is nothing to fit"
                                  : "no row between 1 % and " + number(ref.limit) +
                                        " % CPFT: there is nothing to fit";
    return outcome;
  }

  StartValues start;
  if (auto refusal = start_search(rows, progress, start)) {
    outcome.refusal = *refusal;
    return outcome;
  }
  const int regime = start.point.dl_um > 100 ? 2 : 1;
  ZvPoint center = start.point;
  center.dl_um = std::trunc(center.dl_um);

  outcome = pattern_search(rows, range, center, regime, progress);
  if (outcome.result) outcome.result->start = start;
  return outcome;
}

}  // namespace fitron
