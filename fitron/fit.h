// The least-squares fit of DL, Ds and n of the Z-V distribution
//   CPFT(D) = 100 * (D^n - Ds^n) / (DL^n - Ds^n)
// to the rows of a QV data file: a start search from two reference rows, then
// an eleven-stage pattern search on a 3 x 3 x 3 grid. Numbers only.
//
// Every value is single precision; each formula is evaluated in double and
// rounded where its result is stored, so the strict tie rule of the search
// sees the same last bits on every machine.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/checked.h"
#include "common/disttable.h"
#include "common/distribution.h"

namespace fitron {

// The rows of a data file in file order (row 1 the finest size), 1-based:
// the order in which the fit's reference rows, its typed range and its sums
// count them.
struct Rows {
  int count = 0;
  qv::Column size_um{};
  qv::Column cpft{};
};

// A distribution's points (index 1 the largest) as rows in file order.
Rows in_file_order(const qv::Distribution& d);

// First and last row (1-based, in file order) over which the sum is taken.
struct FitRange {
  int first = 1;
  int last = 1;
  bool operator==(const FitRange&) const = default;
};

// A Z-V distribution: largest size, smallest size (um) and modulus.
struct ZvPoint {
  float dl_um = 0;
  float ds_um = 0;
  float n = 0;
  bool operator==(const ZvPoint&) const = default;
};

// The rows the start search works from (1-based):
//  i1  the first row with CPFT >= 1 (the last row if none);
//  j25 the last row with 0 < CPFT < 25, else the first row above 0;
//  i2  the last row with 0 < CPFT < limit, else the first row above 0;
// limit is 90 when the finest row holds more than 25 % or the largest size is
// at most 40 um, 75 otherwise. j25 and i2 are 0 when no row is above 0.
struct ReferenceRows {
  int i1 = 0;
  int j25 = 0;
  int i2 = 0;
  float limit = 0;
};
ReferenceRows reference_rows(const Rows& rows);

// The typed size limits (um) as a fit range: from the last row below the
// lower limit (1 if none) to the last row below the upper limit (2 if none),
// so the row just below the lower limit takes part. Limits in the wrong order
// are swapped. The range stays within the rows.
FitRange range_from_limits(const Rows& rows, float lower_um, float upper_um);

// The model CPFT (%) at size d_um, single precision. NaN when DL^n - Ds^n
// vanishes (n = 0).
float zv_cpft(float d_um, const ZvPoint& p);

// The sum over the range of (log10 model - log10 measured)^2; a row whose
// model value is not a number above 0 adds 100; a row whose measured CPFT is
// 0 or less has no logarithm and is left out. An empty range gives 0.
float sum_of_squares(const Rows& rows, FitRange range, const ZvPoint& p);

// The sum of squares over one range, as sum_of_squares takes it, for the
// many points of a search: the rows that take part, log10 of their measured
// CPFT, and the model's terms that depend on n and Ds alone (D^n and
// 100 (D^n - Ds^n) per row) are formed once and kept for the points that
// share them, so a point costs one power and one log10 per row.
class RangeSums {
 public:
  RangeSums(const Rows& rows, FitRange range);
  // The sum at p, to the last bit what sum_of_squares gives.
  float sum(const ZvPoint& p);
  // True only when sum(p) is certainly not below `bound` (a sum above 0),
  // told without a logarithm per row: log10 of each model value from log10
  // of its numerator and denominator and the first-order term of its
  // rounding to 4 bytes, with a margin far above their roundings. False when
  // that can't be told (n at or below 0, a model value beyond the 4-byte
  // range, a sum too near the bound).
  bool not_below(const ZvPoint& p, float bound);

 private:
  // The terms at one n and Ds.
  struct Terms {
    std::uint64_t key = 0;  // the bits of n and Ds
    bool used = false;
    float ds_n = 0;
    // The range of log10 of the numerators that are numbers above 0.
    double min_log = 0, max_log = 0;
    std::array<double, qv::kMaxPoints> numerator{};  // 100 (D^n - Ds^n)
    std::array<double, qv::kMaxPoints> offset{};  // log10 numerator - log10 CPFT
    std::array<double, qv::kMaxPoints> per_numerator{};  // 1 / numerator
    // 0 and 1, or 100 and 0, where the numerator is not a number above 0.
    std::array<double, qv::kMaxPoints> adds{}, takes{};
  };
  const Terms& terms(float n, float ds_um);
  int count_ = 0;
  std::array<float, qv::kMaxPoints> size_um_{};
  std::array<double, qv::kMaxPoints> log10_y_{};
  static constexpr int kKept = 32;
  std::array<Terms, kKept> kept_{};
  int next_ = 0;  // the entry the next new n and Ds replace
  int last_ = 0;  // the entry found last
};

// The start value of DL from the estimate E of the straight line: the largest
// multiple of 10 not above E, plus 20 (63.7 gives 80); infinite when no
// 4-byte value holds it.
float start_dl(double estimate_um);

// The start line's estimate of DL: the line in log10 CPFT against log10 size
// through rows j25 and i2, extended to CPFT 100. nullopt when the line can't
// be formed (the two rows at the same CPFT, or no finite positive estimate).
std::optional<double> line_estimate(const Rows& rows, int j25, int i2);

// Steps (hDL um, hDs um, hn) of a pattern-search stage (1..11).
struct Steps {
  float dl_um = 0;
  float ds_um = 0;
  float n = 0;
};
Steps stage_steps(int regime, int stage);

// One evaluation of the sum of squares: stage 0 is the start search.
struct Evaluation {
  int stage = 0;
  ZvPoint point;
  float sum = 0;
};

// Counts the evaluations of a sum over the whole run of the program and
// reports progress after the 1st, 11th, 21st, ... of them.
struct Progress {
  long long evaluations = 0;
  std::function<void()> notify;                  // the screen's progress record
  std::function<void(const Evaluation&)> trace;  // every evaluation (tests, benchmarks)
  void count(const Evaluation& e);
};

// The result of the start search (before DL is cut to whole um).
struct StartValues {
  ZvPoint point;
  ReferenceRows reference;
  bool rounds_ran_out = false;  // the loops used up their rounds
};

struct FitResult {
  ZvPoint point;           // DL, Ds, n at the end of stage 11
  double sum_of_squares = 0;  // the sum at that point
  int regime = 1;          // 2 when the start search ended above 100 um
  FitRange range;          // the range of the pattern search
  StartValues start;
};

// What the fit returns: the result stored on the count line, or the reason
// these rows can't be fitted (a sentence for the user; nothing about the
// file is changed); and the two searches' own results for the screen.
struct FitOutcome {
  qv::Checked<FitResult> result = qv::Refusal{};
  // The pattern search's result when it is a fit, else why it is not (no
  // words when the rows were refused before it ran).
  qv::Checked<FitResult> pattern = qv::Refusal{};
  // The refinement's result as written (its sum in double), when it ran,
  // and whether it is a fit.
  std::optional<FitResult> refined;
  qv::Checked<void> refined_fit;
  bool refined_stored = false;  // the refinement's result is the one stored
};

// The start search: Ds from row i1, DL from the start line (or from the last
// row's CPFT), n fitted at row j25, the DL descent, Ds fitted at row i1, with
// reference the rows' reference rows (reference_rows). Its loops run at most
// 100 000 rounds in all; at the bound it stops and the values reached are the
// start.
void start_search(const Rows& rows, const ReferenceRows& reference, Progress& progress, StartValues& out);

// Whether a result is a fit. Refused, with a sentence for the user, for n at
// or below 0, Ds not below DL, a fitted row where the model has no value (a
// sum of 100 or more), a value the count line can't hold.
qv::Checked<void> check_result(const FitResult& r);

// The point and sum at which the eleven stages of the pattern search end,
// from a start point, before the result is judged.
FitResult pattern_search_end(const Rows& rows, FitRange range, const ZvPoint& start, int regime,
                             Progress& progress);

// The eleven stages of the pattern search from a start point. Points where
// the model has no value (n = 0, powers beyond 4 bytes) take the penalty
// and the search goes on; only the result is judged (check_result).
qv::Checked<FitResult> pattern_search(const Rows& rows, FitRange range, const ZvPoint& start, int regime,
                          Progress& progress);

// The whole fit: start search over its own rows, then the pattern search over
// the typed range if one is given, else over rows i1..i2, then the
// refinement to the least-squares minimum over the same rows. The refined
// result is stored unless its sum, in double at the values as written, is
// above the pattern search's evaluated the same way; then the pattern
// search's result is stored as it stands. A file is refused only when
// neither result is a fit.
FitOutcome fit(const Rows& rows, std::optional<FitRange> typed_range, Progress& progress);

}  // namespace fitron
