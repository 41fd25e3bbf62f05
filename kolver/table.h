// KOLVER's numbers: a size-CPFT distribution put on the fourth-root-of-two
// grid, and its distribution table. Numbers only; nothing here prints.
#pragma once

#include <optional>
#include <string>

#include "common/checked.h"
#include "common/disttable.h"
#include "common/distribution.h"
#include "kolver/input.h"

namespace kolver {

// The grid size GS(k) = G(k-1) = 4760 * 10^(-(k-1)*s), k from 1.
float grid_size_from_one(int k);

// The first grid index k (from 1, up to 100) whose size lies within 2 % of
// size; nullopt when none does.
std::optional<int> grid_index_within_2_percent(float size);

// Whether the rows 1..n (largest first) lie on consecutive grid sizes, each
// within 2 % of the grid size its place gives it, the largest fixing the
// first; gives that first grid index.
std::optional<int> consecutive_grid_start(const qv::Column& size, int n);

// Whether these rows can be interpolated onto the grid. Refused for a finest
// 100 % size above the grid's largest size, 4760 um, a finest size below the
// grid's finest, 0.000164 um, or a span of more than 100 grid sizes; the
// refusal's line is the index of the row at fault (1 the largest).
qv::Checked<void> check_grid(const qv::Column& size, const qv::Column& cpft, int n);

// A distribution on the grid, rows 1..count, largest first.
struct GridDistribution : qv::Distribution {
  // Put on the grid by interpolation (plain input, or a QV-named input whose
  // rows aren't on consecutive grid sizes).
  bool interpolated = false;
  // Point n lies one grid step below the input's finest size, which is on a
  // grid size and still has material below it: an extrapolated point that
  // the table leaves out, so the table ends at the input's finest size.
  bool finest_extrapolated = false;
};

// Puts the input rows (1..n, largest first, CPFT(1) = 100) on the grid. An
// input named as a QV data file keeps its rows when they lie on consecutive
// grid sizes, and takes the exact grid sizes; any other input is
// interpolated by PORCALC. The caller has checked the rows (check_grid).
GridDistribution put_on_grid(const qv::Column& size, const qv::Column& cpft, int n, bool qv_named);

// Whether the file written for a distribution on the grid is a distribution.
// Refused for fewer than the two rows a distribution needs once the 100 %
// rows above the finest are left out. So it
// is when the input's points all lie at one grid size, which PORCALC gives the
// CPFT of the coarsest of them, 100 (4.5981 um at 0 % and 4.5983 um at 100 %
// both read as 4.598).
qv::Checked<void> check_table(const GridDistribution& grid);

// The rows of a file put on the grid, when they can be and they make a
// distribution: an input named as a QV data file whose rows lie on
// consecutive grid sizes as they are, any other checked by check_grid; then
// put_on_grid and check_table. A refusal of the rows names the file's line of
// the row at fault, one of the table no line (line 0).
qv::Checked<GridDistribution> grid_distribution(const SizeCpftFile& file, bool qv_named);

// KOLVER's table of a distribution on the grid: CPFT floored at 0.00001 and
// kept as it is (not rebuilt from the classes), the porosity column from the
// finest 100 % point down (rows above it at 40), the extrapolated finest
// point left out, SSA and ZRX over classes 1 to n-1.
qv::DistTable kolver_table(const GridDistribution& grid, float shape_factor);

}  // namespace kolver
