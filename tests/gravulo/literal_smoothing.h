// The smoothing set up as the normal equations over raw reading numbers and
// solved by Gaussian elimination with partial pivoting: the slow reference
// the program's smoothing is checked against where that set-up is sound
// (filter degree 3 or less, whole-range degree 6 or less).
#pragma once

#include "gravulo/smoothing.h"

namespace gravulo::testing {

void literal_fit_whole_range(Readings& y, int degree);
void literal_filter_moving(Readings& y, int passes, int degree, int points);

}  // namespace gravulo::testing
