// The refinement of a fit to the least-squares minimum: the same sum as the
// pattern search (log10 model against log10 measured CPFT over the fit range,
// rows at 0 % left out), evaluated in double with the model in a form that
// is continuous through n = 0, minimised over scale-free variables from
// several starts by a bounded derivative-free local method. Numbers only.
#pragma once

#include <optional>
#include <vector>

#include "fitron/fit.h"

namespace fitron {

// The Z-V model CPFT (%) at d_um in double, written as
//   100 * expm1(n ln(D/Ds)) / expm1(n ln(DL/Ds)),
// which tends to 100 ln(D/Ds)/ln(DL/Ds) as n tends to 0. Not above 0 at or
// below Ds; NaN when DL is not above Ds.
double zv_cpft_continuous(double d_um, double dl_um, double ds_um, double n);

// The sum of squares in double over the range, as the pattern search takes
// it: a row whose measured CPFT is 0 or less is left out, a row where the
// model is not above 0 (or has no value) adds 100.
double sum_of_squares_double(const Rows& rows, FitRange range, double dl_um, double ds_um, double n);

// The values as the count line holds them: DL to F10.3, Ds to its field, n
// to F6.4, read back as a reader takes them.
ZvPoint as_written(const ZvPoint& p);

// Moves a point held as written (and its sum) to the best of its neighbours
// one last digit away in each written field while one has a smaller sum.
void lattice_descent(const Rows& rows, FitRange range, ZvPoint& p, double& sum, long& evaluations);

// The refinement's result: the point as written on the count line and the
// double sum there. nullopt when no start could be taken (no fitted row
// above 0 %, a finest fitted size at or below 1E-8 um).
struct Refined {
  ZvPoint point;
  double sum_of_squares = 0;
  int starts = 0;        // local searches run
  long evaluations = 0;  // sums evaluated by them
};
std::optional<Refined> refine(const Rows& rows, FitRange range, const std::optional<ZvPoint>& pattern_result);

}  // namespace fitron
