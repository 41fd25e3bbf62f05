#include "fitron/refine.h"

#include <nlopt.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "common/countline.h"
#include "fitron/datafile.h"

namespace fitron {
namespace {

constexpr double kLn10 = 2.302585092994045684;
constexpr double kLn100 = 4.605170185988091368;
constexpr double kPenalty = 100;

// Bounds of the variables (ln Ds, ln(DL/Ds), n): Ds from 1E-8 um to just
// below the finest fitted size, DL just above Ds, n on both sides of 0 (a
// result at or below 0 is refused afterwards).
constexpr double kMinLnGap = 1e-7;
constexpr double kMaxLnGap = 50;
constexpr double kMinN = -5;
constexpr double kMaxN = 9.99;
constexpr int kMaxEvaluationsPerStart = 4000;
// The rounded minimum lies next to the lattice's least point; a valley of
// nearly equal sums would let the descent crawl along it.
constexpr int kMaxLatticeMoves = 50;

// ln |expm1(a)| for a != 0, without overflow for large a.
double ln_abs_expm1(double a) {
  if (a > 30) return a + std::log1p(-std::exp(-a));
  return a > 0 ? std::log(std::expm1(a)) : std::log(-std::expm1(a));
}

// A row taking part in the sum: ln of its size, log10 of its CPFT.
struct FitRow {
  double ln_d;
  double log10_y;
};

struct Problem {
  std::vector<FitRow> rows;
  double ln_finest = 0;  // ln of the finest fitted size
  long evaluations = 0;
  // With Ds fixed (the polish at the written Ds): the variables are
  // (ln(DL/Ds), n).
  bool ds_fixed = false;
  double fixed_ln_ds = 0;
};

// The sum at ln Ds, ln(DL/Ds), n; every fitted size lies above Ds here.
double sum_at(const Problem& pb, double ln_ds, double ln_gap, double n) {
  double total = 0;
  const double b = n * ln_gap;
  const bool near_zero = std::fabs(b) < 1e-10;
  const double ln_b = near_zero ? std::log(ln_gap) : ln_abs_expm1(b);
  for (const FitRow& r : pb.rows) {
    const double l = r.ln_d - ln_ds;
    if (!(l > 0)) {
      total += kPenalty;
      continue;
    }
    const double ln_ratio = near_zero ? std::log(l) - ln_b : ln_abs_expm1(n * l) - ln_b;
    const double dev = (kLn100 + ln_ratio) / kLn10 - r.log10_y;
    total += std::isfinite(dev) ? dev * dev : kPenalty;
  }
  return total;
}

double objective3(unsigned, const double* x, double*, void* data) {
  auto& pb = *static_cast<Problem*>(data);
  ++pb.evaluations;
  return sum_at(pb, x[0], x[1], x[2]);
}

double objective2(unsigned, const double* x, double*, void* data) {
  auto& pb = *static_cast<Problem*>(data);
  ++pb.evaluations;
  return sum_at(pb, pb.fixed_ln_ds, x[0], x[1]);
}

// A bounded local minimisation from x (changed in place); the sum reached.
double minimise(Problem& pb, unsigned dim, double* x, const double* lower, const double* upper,
                const double* step) {
  for (unsigned i = 0; i < dim; ++i) x[i] = std::clamp(x[i], lower[i], upper[i]);
  nlopt_opt opt = nlopt_create(NLOPT_LN_BOBYQA, dim);
  nlopt_set_lower_bounds(opt, lower);
  nlopt_set_upper_bounds(opt, upper);
  nlopt_set_min_objective(opt, dim == 3 ? objective3 : objective2, &pb);
  nlopt_set_xtol_rel(opt, 1e-12);
  nlopt_set_ftol_abs(opt, 1e-18);
  nlopt_set_maxeval(opt, kMaxEvaluationsPerStart);
  nlopt_set_initial_step(opt, step);
  double reached = std::numeric_limits<double>::infinity();
  if (nlopt_optimize(opt, x, &reached) < 0 && !std::isfinite(reached)) {
    reached = std::numeric_limits<double>::infinity();
  }
  nlopt_destroy(opt);
  return reached;
}

// n for which the model through DL and Ds passes through (x_um, y): the
// model at a size between Ds and DL falls as n rises.
double n_through(double x_um, double y, double dl_um, double ds_um) {
  double lo = 0.01, hi = 5;
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (lo + hi);
    (zv_cpft_continuous(x_um, dl_um, ds_um, mid) > y ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// The next value the count line can hold above (up) or below a written
// value: DL by 0.001 um, n by 0.0001, Ds by a unit of its field's last digit.
float next_dl(float dl, bool up) { return as_written(ZvPoint{static_cast<float>(dl + (up ? 1e-3 : -1e-3)), 1, 1}).dl_um; }
float next_n(float n, bool up) { return as_written(ZvPoint{1, 1, static_cast<float>(n + (up ? 1e-4 : -1e-4))}).n; }
float next_ds(float ds, bool up) {
  const std::string field = qv::ds_field(ds);
  double unit = 1e-3;
  if (const size_t e = field.find('E'); e != std::string::npos) {
    unit = std::pow(10.0, std::stoi(field.substr(e + 1)));
  } else if (const size_t point = field.find('.'); point != std::string::npos) {
    unit = std::pow(10.0, -static_cast<double>(field.size() - point - 1));
  }
  return as_written(ZvPoint{1, static_cast<float>(ds + (up ? unit : -unit)), 1}).ds_um;
}

}  // namespace

void lattice_descent(const Rows& rows, FitRange range, ZvPoint& p, double& sum, long& evaluations) {
  // The written values form a lattice; rounding the continuous minimum onto
  // it can land beside the lattice's own least point. Steps to the best
  // neighbour while one is strictly better.
  for (int moves = 0; moves < kMaxLatticeMoves; ++moves) {
    ZvPoint best = p;
    double best_sum = sum;
    const float dls[3] = {next_dl(p.dl_um, false), p.dl_um, next_dl(p.dl_um, true)};
    const float dss[3] = {next_ds(p.ds_um, false), p.ds_um, next_ds(p.ds_um, true)};
    const float ns[3] = {next_n(p.n, false), p.n, next_n(p.n, true)};
    for (const float dl : dls)
      for (const float ds : dss)
        for (const float n : ns) {
          if (!(ds >= qv::kMinWrittenDs_um) || !(ds < dl)) continue;
          ++evaluations;
          const double s = sum_of_squares_double(rows, range, dl, ds, n);
          if (s < best_sum) best_sum = s, best = ZvPoint{dl, ds, n};
        }
    if (best == p) return;
    p = best;
    sum = best_sum;
  }
}

double zv_cpft_continuous(double d_um, double dl_um, double ds_um, double n) {
  if (!(dl_um > ds_um) || !(ds_um > 0)) return std::numeric_limits<double>::quiet_NaN();
  if (!(d_um > ds_um)) return d_um == ds_um ? 0.0 : -1.0;
  const double l = std::log(d_um / ds_um);
  const double g = std::log(dl_um / ds_um);
  if (std::fabs(n * g) < 1e-10) return 100 * l / g;
  return 100 * std::exp(ln_abs_expm1(n * l) - ln_abs_expm1(n * g));
}

double sum_of_squares_double(const Rows& rows, FitRange range, double dl_um, double ds_um, double n) {
  const int first = std::max(range.first, 1);
  const int last = std::min(range.last, rows.count);
  double total = 0;
  for (int r = first; r <= last; ++r) {
    const double y = rows.cpft[r];
    if (!(y > 0)) continue;
    const double m = zv_cpft_continuous(rows.size_um[r], dl_um, ds_um, n);
    if (std::isfinite(m) && m > 0) {
      const double dev = std::log10(m) - std::log10(y);
      total += dev * dev;
    } else {
      total += kPenalty;
    }
  }
  return total;
}

ZvPoint as_written(const ZvPoint& p) {
  qv::FittedValues<float> v;
  if (qv::read_fitted_count_line(qv::fitted_count_line(1, p.dl_um, p.ds_um, p.n, 0), v, qv::FitMark::NotNeeded))
    return p;
  return ZvPoint{v.dl_um, v.ds_um, v.n};
}

std::optional<Refined> refine(const Rows& rows, FitRange range, const std::optional<ZvPoint>& pattern_result) {
  Problem pb;
  const int first = std::max(range.first, 1);
  const int last = std::min(range.last, rows.count);
  double finest = 0;
  for (int r = first; r <= last; ++r) {
    if (!(rows.cpft[r] > 0)) continue;
    const double d = rows.size_um[r];
    if (pb.rows.empty()) finest = d;
    finest = std::min(finest, d);
    pb.rows.push_back({std::log(d), std::log10(static_cast<double>(rows.cpft[r]))});
  }
  if (pb.rows.empty() || !(finest > qv::kMinWrittenDs_um)) return std::nullopt;
  pb.ln_finest = std::log(finest);

  const std::array<double, 3> lower = {std::log(qv::kMinWrittenDs_um), kMinLnGap, kMinN};
  const std::array<double, 3> upper = {pb.ln_finest - 1e-9, kMaxLnGap, kMaxN};
  const std::array<double, 3> step = {0.5, 0.2, 0.05};

  // Starts: the pattern search's result, and starts from the rows: DL a
  // little and well above the largest size below 100 %, Ds a fraction of
  // the finest fitted size, n through the row nearest 50 %.
  std::vector<std::array<double, 3>> starts;
  if (pattern_result && pattern_result->ds_um > 0 && pattern_result->dl_um > pattern_result->ds_um) {
    const double ds = pattern_result->ds_um;
    starts.push_back({std::log(ds), std::log(pattern_result->dl_um / ds), pattern_result->n});
  }
  double below_100 = 0;
  int nearest_50 = 0;
  for (int r = 1; r <= rows.count; ++r) {
    if (rows.cpft[r] < 100) below_100 = std::max<double>(below_100, rows.size_um[r]);
    if (rows.cpft[r] > 0 && (nearest_50 == 0 || std::fabs(rows.cpft[r] - 50) < std::fabs(rows.cpft[nearest_50] - 50)))
      nearest_50 = r;
  }
  if (!(below_100 > finest)) below_100 = std::max<double>(finest, rows.size_um[rows.count]);
  for (const double dl_factor : {1.1, 2.0}) {
    for (const double ds_fraction : {0.5, 0.1, 1e-3}) {
      const double dl = below_100 * dl_factor;
      const double ds = finest * ds_fraction;
      const double x50 = rows.size_um[nearest_50];
      const double n = x50 > ds && x50 < dl ? n_through(x50, rows.cpft[nearest_50], dl, ds) : 0.5;
      starts.push_back({std::log(ds), std::log(dl / ds), n});
    }
  }

  Refined out;
  double best_sum = std::numeric_limits<double>::infinity();
  std::array<double, 3> best{};
  for (auto x : starts) {
    const double s = minimise(pb, 3, x.data(), lower.data(), upper.data(), step.data());
    ++out.starts;
    if (s < best_sum) best_sum = s, best = x;
  }
  if (!std::isfinite(best_sum)) return std::nullopt;

  // Ds as its field holds it, then DL and n minimised again at that Ds, and
  // all three as the count line holds them.
  const double ds = std::exp(best[0]);
  const ZvPoint ds_written = as_written(ZvPoint{1, static_cast<float>(ds), 1});
  pb.fixed_ln_ds = std::log(static_cast<double>(ds_written.ds_um));
  const double ln_dl = best[0] + best[1];
  std::array<double, 2> y = {std::max(ln_dl - pb.fixed_ln_ds, kMinLnGap), best[2]};
  const std::array<double, 2> lower2 = {kMinLnGap, kMinN};
  const std::array<double, 2> upper2 = {kMaxLnGap, kMaxN};
  const std::array<double, 2> step2 = {0.05, 0.01};
  minimise(pb, 2, y.data(), lower2.data(), upper2.data(), step2.data());
  ++out.starts;

  const double dl = std::exp(pb.fixed_ln_ds + y[0]);
  ZvPoint written = as_written(ZvPoint{static_cast<float>(dl), ds_written.ds_um, static_cast<float>(y[1])});
  double sum = sum_of_squares_double(rows, range, written.dl_um, written.ds_um, written.n);
  lattice_descent(rows, range, written, sum, pb.evaluations);
  out.point = written;
  out.sum_of_squares = sum;
  out.evaluations = pb.evaluations;
  return out;
}

}  // namespace fitron
