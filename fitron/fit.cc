#include "fitron/fit.h"

#include "common/countline.h"
#include "common/message_numbers.h"
#include "common/zentra_volm.h"
#include "fitron/refine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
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

// The loops of the start search (n fitted at row j25, the DL descent with
// its n fittings, Ds fitted at row i1) run at most this many rounds in all;
// rows no distribution follows can keep them going for ever.
constexpr long kMaxStartRounds = 100000;
// A stage of the pattern search moves at most this many times. Every move
// goes to a strictly smaller sum, so a stage always ends, but on rows that
// make the search wander it may take millions of moves; at the bound the
// stage ends where it is and the result is judged as any other.
constexpr int kMaxMovesPerStage = 10000;

// Ds^n and DL^n - Ds^n, formed once per parameter set.
struct Model {
  explicit Model(const ZvPoint& p)
      : n(p.n), terms(qv::zentra_volm_terms<float>(static_cast<double>(p.dl_um), static_cast<double>(p.ds_um), n)) {}
  float cpft(float d_um) const {
    if (terms.denominator == 0) return std::numeric_limits<float>::quiet_NaN();
    const float d_n = qv::zentra_volm_power<float>(static_cast<double>(d_um), n);
    return static_cast<float>(qv::zentra_volm_percent(static_cast<double>(d_n), terms));
  }
  double n;
  qv::ZentraVolmTerms<float> terms;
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

float evaluate(RangeSums& sums, const ZvPoint& p, int stage, Progress& progress) {
  const float s = sums.sum(p);
  progress.count(Evaluation{stage, p, s});
  return s;
}

// The rounds the start search has left.
struct RoundBudget {
  long left = kMaxStartRounds;
  // Takes one round; false once none is left.
  bool take() {
    if (left == 0) return false;
    --left;
    return true;
  }
};

// A double as a 4-byte value, infinite beyond the float range (a DL estimate
// no 4-byte value holds).
float to_float(double v) {
  if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// Raises n in steps of hn while the model at row j25 holds at least the
// measured CPFT there, then takes one step back (to 0.01 if that leaves n
// at 0 or below). A model without a value ends the raising, as a model
// below the measured CPFT does. False when the rounds ran out first.
bool fit_n_at(const Rows& rows, int j25, ZvPoint& p, RoundBudget& budget) {
  const float x = rows.size_um[j25];
  const float y = rows.cpft[j25];
  while (zv_cpft(x, p) >= y) {
    if (!budget.take()) return false;
    p.n = add(p.n, kNStep);
  }
  p.n = sub(p.n, kNStep);
  if (p.n <= 0) p.n = kNFloor;
  return true;
}

}  // namespace

Rows in_file_order(const qv::Distribution& d) {
  Rows rows;
  rows.count = d.count;
  for (int r = 1; r <= d.count; ++r) {
    rows.size_um[r] = d.size[d.count + 1 - r];
    rows.cpft[r] = d.cpft[d.count + 1 - r];
  }
  return rows;
}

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

RangeSums::RangeSums(const Rows& rows, FitRange range) {
  const int first = std::max(range.first, 1);
  const int last = std::min(range.last, rows.count);
  for (int row = first; row <= last; ++row) {
    const auto r = static_cast<size_t>(row);
    if (!(rows.cpft[r] > 0)) continue;  // no logarithm: the row takes no part
    const auto i = static_cast<size_t>(count_++);
    size_um_[i] = rows.size_um[r];
    log10_y_[i] = std::log10(static_cast<double>(rows.cpft[r]));
  }
}

const RangeSums::Terms& RangeSums::terms(float n, float ds_um) {
  const std::uint64_t key =
      std::uint64_t{std::bit_cast<std::uint32_t>(n)} << 32 | std::bit_cast<std::uint32_t>(ds_um);
  // The points of a search share few values of n and Ds at a time.
  for (int k = 0; k < kKept; ++k) {
    const int e = (last_ + k) % kKept;
    const Terms& t = kept_[static_cast<size_t>(e)];
    if (t.used && t.key == key) {
      last_ = e;
      return t;
    }
  }
  last_ = next_;
  next_ = (next_ + 1) % kKept;
  Terms& t = kept_[static_cast<size_t>(last_)];
  t.used = true;
  t.key = key;
  const double nd = n;
  t.ds_n = qv::zentra_volm_power<float>(static_cast<double>(ds_um), nd);
  t.min_log = std::numeric_limits<double>::infinity();
  t.max_log = -std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < static_cast<size_t>(count_); ++i) {
    const float d_n = qv::zentra_volm_power<float>(static_cast<double>(size_um_[i]), nd);
    const double a = qv::zentra_volm_numerator(static_cast<double>(d_n), static_cast<double>(t.ds_n));
    t.numerator[i] = a;
    // At a positive denominator a row whose numerator is not a number above
    // 0 has a model value that is not either: it adds 100.
    const bool adds_100 = !(std::isfinite(a) && a > 0);
    t.adds[i] = adds_100 ? 100 : 0;
    t.takes[i] = adds_100 ? 0 : 1;
    const double log_numerator = adds_100 ? 0 : std::log10(a);
    t.offset[i] = adds_100 ? 0 : log_numerator - log10_y_[i];
    t.per_numerator[i] = adds_100 ? 0 : 1 / a;
    if (!adds_100) {
      t.min_log = std::min(t.min_log, log_numerator);
      t.max_log = std::max(t.max_log, log_numerator);
    }
  }
  // Past the last row, up to a multiple of four: rows that add nothing.
  for (size_t i = static_cast<size_t>(count_); i < static_cast<size_t>(count_ + 3) / 4 * 4; ++i) {
    t.numerator[i] = 1;
    t.adds[i] = t.takes[i] = t.offset[i] = t.per_numerator[i] = 0;
  }
  return t;
}

float RangeSums::sum(const ZvPoint& p) {
  const Terms& t = terms(p.n, p.ds_um);
  const float denominator = qv::zentra_volm_denominator<float>(static_cast<double>(p.dl_um), static_cast<double>(p.n), t.ds_n);
  double total = 0;
  for (size_t i = 0; i < static_cast<size_t>(count_); ++i) {
    const float m = denominator == 0 ? std::numeric_limits<float>::quiet_NaN()
                                     : static_cast<float>(t.numerator[i] / denominator);
    if (std::isfinite(m) && m > 0) {
      const double dev = std::log10(static_cast<double>(m)) - log10_y_[i];
      total += dev * dev;
    } else {
      total += 100;
    }
  }
  return static_cast<float>(total);
}

bool RangeSums::not_below(const ZvPoint& p, float bound) {
  if (!(p.n > 0) || !(bound > 0)) return false;
  const Terms& t = terms(p.n, p.ds_um);
  if (count_ == 0) return false;
  const float denominator = qv::zentra_volm_denominator<float>(static_cast<double>(p.dl_um), static_cast<double>(p.n), t.ds_n);
  if (!(denominator > 0) || !std::isfinite(denominator)) return false;
  const double log_denominator = std::log10(static_cast<double>(denominator));
  // Every model value within the normal 4-byte range, so that its 4-byte
  // value m is within a relative 2^-24 of the quotient q it rounds.
  if (t.max_log - log_denominator >= 38 || t.min_log - log_denominator <= -37) return false;
  // Any sum above the midpoint between the bound and the 4-byte value below
  // it rounds to the bound or above.
  const double midpoint =
      0.5 * (static_cast<double>(bound) + static_cast<double>(std::nextafter(bound, -std::numeric_limits<float>::infinity())));
  const auto n_rows = static_cast<size_t>(count_ + 3) / 4 * 4;  // rows past the last add nothing
  // The margin for deviations each off by at most `off`: the sum of
  // |deviation| is at most sqrt(rows * sum), and the squares and the sum
  // add relative roundings below 1E-12.
  const auto margin = [this](double total, double off) {
    return off * (2 * std::sqrt(count_ * total) + count_ * off) + 1e-12 * total;
  };

  // First from log10 q alone: log10 m is within log10(1 + 2^-24) < 2.6E-8
  // of it, and the logarithms' and subtractions' own roundings are far
  // below 1E-12 (logarithms below 1000 in size). Four partial sums: this
  // is a bound, not the sum, and rows in any order give it.
  double totals[4] = {};
  for (size_t i = 0; i < n_rows; i += 4) {
    for (size_t k = 0; k < 4; ++k) {
      const double dev = t.takes[i + k] * (t.offset[i + k] - log_denominator);
      totals[k] += dev * dev + t.adds[i + k];
    }
  }
  double total = (totals[0] + totals[1]) + (totals[2] + totals[3]);
  if (total - margin(total, 2.6e-8 + 1e-12) > midpoint) return true;

  // Then with the rounding to 4 bytes itself: log10 m = log10 q +
  // log10(1 + (m - q)/q), where m - q is exact and the first-order term
  // (m - q)/(q ln 10) is off by less than 2E-15.
  constexpr double kLn10 = 2.302585092994045684;
  const double per_q = static_cast<double>(denominator) / kLn10;  // 1/(q ln 10) = per_q / numerator
  std::fill(totals, totals + 4, 0.0);
  for (size_t i = 0; i < n_rows; i += 4) {
    for (size_t k = 0; k < 4; ++k) {
      const double q = t.numerator[i + k] / denominator;
      const double m = static_cast<float>(q);
      const double dev = t.takes[i + k] * (t.offset[i + k] - log_denominator + (m - q) * per_q * t.per_numerator[i + k]);
      totals[k] += dev * dev + t.adds[i + k];
    }
  }
  total = (totals[0] + totals[1]) + (totals[2] + totals[3]);
  return total - margin(total, 1e-12) > midpoint;
}

float sum_of_squares(const Rows& rows, FitRange range, const ZvPoint& p) { return RangeSums(rows, range).sum(p); }

float start_dl(double estimate_um) { return to_float(10.0 * std::trunc(std::trunc(estimate_um) / 10.0) + 20.0); }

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

void start_search(const Rows& rows, const ReferenceRows& ref, Progress& progress, StartValues& out) {
  out.reference = ref;
  const auto& x = rows.size_um;
  const auto& y = rows.cpft;
  ZvPoint& p = out.point;
  p = ZvPoint{};
  out.rounds_ran_out = false;
  if (ref.j25 == 0) return;  // no row above 0: nothing to start from

  p.ds_um = sub(x[ref.i1], kDsBelowI1);
  if (p.ds_um <= 0) p.ds_um = kDsFloor;

  if (const std::optional<double> e = line_estimate(rows, ref.j25, ref.i2)) {
    p.dl_um = start_dl(*e);
  } else {
    p.dl_um = start_dl(y[rows.count]);
  }

  p.n = kNStart;
  float h_dl = kDlStep;
  const float h_ds = kDsStep;
  RoundBudget budget;
  const auto ran_out = [&out] { out.rounds_ran_out = true; };
  if (!fit_n_at(rows, ref.j25, p, budget)) return ran_out();

  RangeSums sums(rows, FitRange{ref.j25, ref.i2});
  float best = evaluate(sums, p, 0, progress);

  // Walk DL down while the sum over j25..i2 doesn't rise; a step that would
  // not stay above Ds is cut to a fifth until it does.
  for (;;) {
    if (!budget.take()) return ran_out();
    float trial = sub(p.dl_um, h_dl);
    while (!(trial > p.ds_um)) {
      if (!budget.take()) return ran_out();
      h_dl = static_cast<float>(h_dl / 5.0);
      trial = sub(p.dl_um, h_dl);
    }
    p.dl_um = trial;
    if (!fit_n_at(rows, ref.j25, p, budget)) return ran_out();
    const float s = evaluate(sums, p, 0, progress);
    if (s > best) {
      p.dl_um = add(p.dl_um, h_dl);
      break;
    }
    best = s;
  }

  // Raise Ds while the model at row i1 holds at least its CPFT, then step back.
  while (zv_cpft(x[ref.i1], p) >= y[ref.i1]) {
    if (!budget.take()) return ran_out();
    p.ds_um = add(p.ds_um, h_ds);
  }
  if (const float back = sub(p.ds_um, h_ds); back > 0) p.ds_um = back;
}

qv::Checked<void> check_result(const FitResult& r) {
  const ZvPoint& p = r.point;
  const std::string at = "the best fit the search finds (DL=" + qv::general_for_message(p.dl_um) +
                         " um, Ds=" + qv::general_for_message(p.ds_um) + " um, n=" + qv::general_for_message(p.n) + ")";
  if (!(p.n > 0)) return qv::Refusal{at + " has n at or below 0, where no Z-V distribution lies"};
  if (!(p.ds_um < p.dl_um)) return qv::Refusal{at + " has Ds not below DL"};
  if (!(r.sum_of_squares < 100)) {
    return qv::Refusal{at + " leaves the model without a value at a fitted row (SUM SQS " +
                       qv::general_for_message(r.sum_of_squares) + ")"};
  }
  if (qv::fitted_count_line(1, p.dl_um, p.ds_um, p.n, r.sum_of_squares).find('*') != std::string::npos)
    return qv::Refusal{at + " has a value the count line's fields can't hold"};
  return qv::passed();
}

FitResult pattern_search_end(const Rows& rows, FitRange range, const ZvPoint& start, int regime,
                             Progress& progress) {
  RangeSums sums(rows, range);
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
            const ZvPoint point{dl[i], ds[j], n[k]};
            // A point whose sum is certainly not below the best can't be
            // the best: its place is marked with the best, a value not above
            // its sum, and its sum is not taken in full, unless every sum is
            // traced.
            if (have_best && !progress.trace && sums.not_below(point, best)) {
              table[i][j][k] = best;
              progress.count(Evaluation{stage, point, table[i][j][k]});
              continue;
            }
            const float s = evaluate(sums, point, stage, progress);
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
      // No point evaluated (every Ds at or above its DL): the stage ends at
      // the center, and the result is judged below.
      if (!have_best || (bi == 1 && bj == 1 && bk == 1)) break;

      center = ZvPoint{dl[bi], ds[bj], n[bk]};
      if (moves == kMaxMovesPerStage) {
        table[1][1][1] = table[bi][bj][bk];
        break;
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
  return r;
}

qv::Checked<FitResult> pattern_search(const Rows& rows, FitRange range, const ZvPoint& start, int regime,
                                      Progress& progress) {
  const FitResult r = pattern_search_end(rows, range, start, regime, progress);
  if (const qv::Checked<void> judged = check_result(r); !judged) return judged.refusal();
  return r;
}

FitOutcome fit(const Rows& rows, std::optional<FitRange> typed_range, Progress& progress) {
  FitOutcome outcome;
  if (rows.count < 1) {
    outcome.result = qv::Refusal{"the file holds no rows"};
    return outcome;
  }
  const ReferenceRows ref = reference_rows(rows);
  if (ref.j25 == 0) {
    outcome.result = qv::Refusal{"no row has a CPFT above 0: there is nothing to fit"};
    return outcome;
  }
  const FitRange range = clamp_range(rows, typed_range ? *typed_range : FitRange{ref.i1, ref.i2});
  if (!has_measured_row(rows, range)) {
    outcome.result =
        qv::Refusal{typed_range ? "the size range holds no row with a CPFT above 0: there is nothing to fit"
                                : "no row between 1 % and " + qv::general_for_message(ref.limit) +
                                      " % CPFT: there is nothing to fit"};
    return outcome;
  }

  StartValues start;
  start_search(rows, ref, progress, start);
  const int regime = start.point.dl_um > 100 ? 2 : 1;
  ZvPoint center = start.point;
  center.dl_um = std::trunc(center.dl_um);

  FitResult end = pattern_search_end(rows, range, center, regime, progress);
  end.start = start;
  if (const qv::Checked<void> judged = check_result(end)) {
    outcome.pattern = end;
  } else {
    outcome.pattern = judged.refusal();
  }

  if (const auto refined = refine(rows, range, outcome.pattern ? std::optional(end.point) : std::nullopt)) {
    FitResult r = end;
    r.point = refined->point;
    r.sum_of_squares = refined->sum_of_squares;
    outcome.refined = r;
    outcome.refined_fit = check_result(r);
  }
  const bool refined_fits = outcome.refined && outcome.refined_fit;
  if (outcome.pattern) {
    const ZvPoint written = as_written(outcome.pattern->point);
    const double pattern_sum = sum_of_squares_double(rows, range, written.dl_um, written.ds_um, written.n);
    outcome.refined_stored = refined_fits && outcome.refined->sum_of_squares <= pattern_sum;
    outcome.result = outcome.refined_stored ? qv::Checked<FitResult>(*outcome.refined) : outcome.pattern;
  } else if (refined_fits) {
    outcome.refined_stored = true;
    outcome.result = *outcome.refined;
  } else {
    outcome.result = outcome.refined ? outcome.refined_fit.refusal() : outcome.pattern.refusal();
  }
  return outcome;
}

}  // namespace fitron
