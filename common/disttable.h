// The fourth-root-of-two size grid, PORCALC and the distribution table.
//
// Arithmetic: every formula is evaluated in double precision and rounded to
// float where its result is a 4-byte value; sums run in double in the order
// written, each stored element being the running total rounded. Exact
// comparisons (CPFT = 100) and the order of ties depend on the last bit.
#pragma once

#include <array>

namespace qv {

constexpr int kMaxPoints = 100;

// Arrays indexed from 1 as the suite's tables are; element 0 is unused and
// element N+1 holds the 0 below the finest size.
using Column = std::array<float, kMaxPoints + 2>;
using Column8 = std::array<double, kMaxPoints + 2>;

// s = (log10 1190 - log10 841)/2, computed in double and stored as float
// (0.07537548).
float grid_step();

// G(k) = 4760 * 10^(-k*s): DATUMO, KOLVER, GRAVULO and PORCALC's grid.
// G(0) = 4760, G(2) = 3364.000.
float grid_size(int k);

// G(0) to G(99) at indices 1 to 100: the sizes PORCALC converts onto.
const Column& porcalc_grid();

// 10^(log10 4760 - k*s) with log10 4760 held as a 4-byte value: TRAVEN's and
// ZRX's grid. k = 1 gives 4001.581, k = 2 gives 3364.001.
float grid_size_log(int k);

// x rounded to the 4-byte value a variable of the suite holds, for a value
// that is stored and then used again at once. The volatile keeps optimisers
// from carrying the unrounded double into the next step: GCC 12's vectoriser
// at -O3 does so in KOLVER's class loop, and the files would then depend on
// the build's optimisation level.
inline float stored_float(double x) {
  volatile float stored = static_cast<float>(x);
  return stored;
}

// pi as the suite takes it (a 4-byte value).
constexpr float kPi = 3.14159f;

// PORCALC's two duties: putting a distribution measured at arbitrary sizes
// on the grid, and the calculated minimum porosity of a distribution.
namespace PORCALC {

// How the SIZE and CPFT given are taken (the routine's MODE 1 and 0; its
// MODE 2, a porosity summed from class 2, is asked by no caller).
enum class Mode {
  OnGrid,        // on the grid already: used as they are
  Interpolated,  // interpolated onto the grid first (CPFT(1) must be 100)
};

// The exponent of the porosity's class weight.
constexpr float kExponent = 0.37f;

// Puts a measured distribution on the fourth-root-of-two grid: SIZE and CPFT
// are interpolated onto the grid (CPFT(1) must be 100) and n becomes the grid
// count M.
void to_grid(int& n, Column& size, Column& cpft);

// The grid count M that the conversion of these points gives.
int grid_count(int n, const Column& size, const Column& cpft);

// The calculated minimum porosity (percent) of n points taken as the mode
// says. When the material between the top and the finest size is nil the
// porosity is 40.
float porosity(Mode mode, int n, const Column& size, const Column& cpft);

}  // namespace PORCALC

// Whether PORCALC's interpolation of these points reaches their finest size
// within the 100 grid points (a span of more than 99 grid steps does not).
bool fits_on_grid(int n, const Column& size, const Column& cpft);

// The table of one distribution (rows 1..n, 1 the largest size).
struct DistTable {
  int n = 0;
  Column size{}, cpft{}, sa{}, csa{}, poros{};
  // Percent in class as written: a 4-byte value in DATUMO's and KOLVER's
  // tables, TRAVEN's 100*FR(i) evaluated in double and never stored in 4 bytes.
  Column8 pct{};
  Column8 num{}, cnum{};
  float ssa = 0;   // CSA(n-1), m**2/cc
  double zrx = 0;  // CNUM(n-1), particles per cc of solids
};

// The calculated porosity column from row t0 down (rows 1..t0 get 40): row R
// is the porosity of the material from size(t0) down to size(R),
// renormalised to 100 %, by PORCALC::porosity(mode, R-t0+1, ...). A
// renormalisation by 100 - 100 gives 40.
void porosity_column(PORCALC::Mode mode, const Column& size, const Column& cpft, int n, int t0, Column& poros);

// DATUMO's table (also GRAVULO's): the distribution on the grid with
// CPFT(1) = 100, the shape factor; porosity column from row 1.
DistTable compute_table(const Column& size, const Column& cpft, int n, float shape_factor);

}  // namespace qv
