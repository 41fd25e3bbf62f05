// Loading distributions onto TRAVEN's blend grid: the grid itself, QV data
// file points and Zentra-Volm parameters, the percentage limits and the
// blend span. Numbers only: nothing here prints.
#pragma once

#include <array>
#include <string>

#include "common/checked.h"
#include "common/disttable.h"
#include "common/qvfile.h"
#include "traven/search.h"

namespace traven {

// The grid sizes and the grid CPFT table every later step works on (arrays
// indexed from 1; distribution k's column is cpft[k]).
struct BlendGrid {
  int n = 0;         // distributions, 2..10
  qv::Column size{};  // SIZE(1..100) in um; after the re-indexing SIZE(1..npts)
  std::array<qv::Column, kMaxDistributions + 1> cpft{};
  std::array<float, kMaxDistributions + 1> shape_factor{};
  std::array<float, kMaxDistributions + 1> ssa{};    // m**2/cc, from the file header
  std::array<double, kMaxDistributions + 1> zrx{};   // particles per cc, from the file header
  int first = 100;   // first grid index used by any distribution
  int last = 0;      // last grid index used by any distribution
  int npts = 0;      // grid sizes of the blend span, set by fix_blend_span
};

// TRAVEN's size grid: SIZE(1) = 4760, SIZE(i+1) = 10^(log10 4760 - i*s).
qv::Column blend_grid_sizes();

// A fresh grid: the sizes built and every CPFT cell at 100.
BlendGrid new_blend_grid(int n);

// Where a distribution landed on the grid.
struct Placement {
  int start = 0;
  int end = 0;
};

// Whether points read from a QV data file can be put on the grid. Refused,
// in words for the user, for fewer than two rows, sizes not positive and
// rising row by row, a CPFT outside 0 to 100 or rising toward finer sizes, a
// largest size below 100 %.
qv::Checked<void> check_points(const qv::QvPoints& points);

// Puts the points of a QV data file on the grid as distribution k: PORCALC's
// conversion onto the fourth-root-of-two grid, then placement at the grid
// index within 2 % of the first converted size. Cells coarser than the start
// keep 100, cells past the end become 0. Where it landed, or, when it can't
// be placed, why, in words for the user; on a refusal the grid is unchanged.
// The span is widened by the caller (widen_span) once the load is accepted.
qv::Checked<Placement> place_points(BlendGrid& grid, int k, const qv::QvPoints& points);

// Whether DL, Ds and n pass the checks a Z-V distribution gets when typed,
// or the message to show when they don't.
// n_refusals counts the refusals of a non-positive n for this distribution:
// the first is refused, a second accepted, except n = 0, refused every time.
qv::Checked<void> check_zentra_volm(float dl, float ds, float n, int& n_refusals);

// Z-V distribution k on the grid: CPFT = (SIZE^n - Ds^n)*100/(DL^n - Ds^n),
// held to 0..100; starts at the grid size just above DL, ends at the first
// grid size below Ds. Refused when Ds isn't above the finest grid size.
qv::Checked<Placement> place_zentra_volm(BlendGrid& grid, int k, float dl, float ds, float n);

// Widens the blend span to take in a placed distribution.
void widen_span(BlendGrid& grid, const Placement& placed);

// The blend span: npts = last - first + 1, and the grid moved so that the
// first used index becomes 1.
void fix_blend_span(BlendGrid& grid);

// Percentage limits as the searches use them: in order, rounded down (toward
// zero) to multiples of the increment, the lower at least 0, the upper at
// most 100.
struct Limits {
  int lower = 0;
  int upper = 0;
};
Limits normalise_limits(int lower, int upper, int increment);

}  // namespace traven
