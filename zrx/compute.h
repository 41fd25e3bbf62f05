// ZRX's numbers: slurry values, the working distribution (a fitted file's
// measured rows extended along the power law, or a Z-V distribution on the
// grid), the cut of the fine end to the measured volume surface area, and
// the particle number density, porosity and interparticle spacing that
// follow from it. Nothing here prints.
#pragma once

#include <optional>
#include <vector>

#include "common/checked.h"
#include "common/disttable.h"
#include "common/distribution.h"

namespace zrx {

// The smallest size of the DL-mode Z-V distribution, um.
constexpr float kDsDlMode_um = 4.0E-4f;

// The densest solids (osmium, iridium) are about 22.6 g/cm**3; a larger
// particle density is a mistyped value.
constexpr float kMaxParticleDensity = 25.0f;

enum class Mode { QvFile, DL };

// How the user gives the slurry's solids content.
enum class SlurryUnit { Weight, Volume, SpecificGravity };

// The slurry, the liquid's density taken as 1 g/cm**3.
struct Slurry {
  float weight_pct = 0;
  float volume_pct = 0;
  float specific_gravity = 0;
};

// What a value or a distribution can't be used for, so that the dialogue can
// refuse it, in words naming the file the rows came from, and ask again.
enum class Problem {
  NonPositiveModulus,       // n <= 0
  DlTooSmall,               // DL not above 4.0E-4 um (DL mode)
  TooFewPoints,             // fewer than 3 measured rows
  BadSizes,                 // a size <= 0, or sizes not falling row by row
  BadCpft,                  // CPFT outside 0..100, or rising toward finer sizes
  FinestCpftIs100,          // nothing finer than the finest size to extend
  DlNotAboveFinestSize,     // the power law can't continue below the finest size
  SeveralSizesAt100,        // the porosity column would divide by 100 - 100
  NoMaterial,               // the grid holds no material (DL far above 4760 um)
  NonPositiveSurfaceArea,   // SSA <= 0
  DensityNotAboveLiquid,    // rho <= 1 g/cm**3
  DensityTooHigh,           // rho above kMaxParticleDensity
  SlurryOutOfRange,         // solids content that no slurry of this powder has
  NotFinite,                // a result without a value
};

// The other two slurry values from the one given.
Slurry slurry_from(SlurryUnit unit, float value, float rho_g_per_cc);

// The slurry of a solids content in the given unit, when it is one a slurry
// of particles of density rho can have: 0 < wt % <= 100, 0 < vol % <= 100,
// 1 < SG <= rho; rho itself must lie above 1 and at most kMaxParticleDensity.
qv::Checked<Slurry, Problem> check_slurry(SlurryUnit unit, float value, float rho_g_per_cc);

// The working distribution before the cut: points 1..count, 1 the coarsest,
// cpft(count+1) = 0.
struct WorkingTable : qv::Distribution {
  float scale = 1;  // QV-file mode: the factor f applied to the measured classes
};

// The Z-V distribution with Ds = 4.0E-4 um on the grid 4760 * 10^(-(k-1)*s),
// kept from the smallest grid size above DL down to the first below 4.0E-4.
// Refused for n not above 0, DL not above Ds, a table without material and
// one whose porosity column can't be formed.
qv::Checked<WorkingTable, Problem> dl_mode_table(float dl_um, float n);

// The measured rows (coarsest first) scaled so that their finest CPFT lies
// on 100*(D/DL)^n, extended along that law in grid steps down to point 100;
// 99 points. Refused for fewer than 3 rows, n not above 0, sizes or CPFTs
// out of order or range, a finest CPFT of 100, DL not above the finest size
// and a table whose porosity column can't be formed.
qv::Checked<WorkingTable, Problem> qv_mode_table(const qv::Distribution& measured, float dl_um, float n);

// The porosity column of the working table: F(1) = 40, F(i) the calculated
// porosity of points 1..i renormalised, by PORCALC interpolated (QV file: the
// points are put on the grid) or on the grid (DL: they are on it).
qv::Column porosity_column(Mode mode, const WorkingTable& w);

// One evaluation of the cut: classes 1..k with the fraction t of class k kept,
// shares normalised to 1, spheres.
struct CutEvaluation {
  int k = 0;
  float t = 1;
  qv::Column share{};      // q(j), fractions
  qv::Column sa{};         // A(j), m**2/cm**3
  qv::Column csa{};        // CS(j)
  qv::Column8 num{};       // N(j), per cm**3 of solids
  qv::Column8 cnum{};      // CN(j)
};

// Class mean sizes G(j) = sqrt(X(j)*X(j+1)), j = 1..m-1.
qv::Column class_sizes(const WorkingTable& w);
void evaluate_cut(const WorkingTable& w, const qv::Column& class_size, int k, float t, CutEvaluation& out);

// Where the fine end is cut: NPTS = k+1 for the first class k whose surface
// area exceeds the volume surface area, T the smallest fraction on a 0.0001
// grid that still exceeds it (1 when NPTS = M or when no class reaches it).
struct Cut {
  int npts = 0;
  float t = 1;
  CutEvaluation eval;
};
Cut cut_to_surface_area(const WorkingTable& w, float vsa_m2_per_cc);

// Everything the printout and the output file show (points 1..npts, 1 the
// coarsest; the class columns hold classes 1..npts-1, spheres).
struct Result {
  Slurry slurry;
  float vsa_m2_per_cc = 0;  // SSA*rho/SF
  int m = 0;                // points before the cut
  int npts = 0;
  float t = 1;
  qv::Column size{}, cpft{}, pct{}, sa{}, csa{}, poros{};
  qv::Column8 num{}, cnum{};
  float ds_um = 0;            // effective smallest size
  float porosity_pct = 0;     // POR
  float porosity_fraction = 0;  // PORF
  float ips_nm = 0;
  double zrx = 0;             // particles per cm**3 of solids
  float total_sa_m2_per_cc = 0;  // CS(npts-1), spheres
};

struct Inputs {
  Mode mode = Mode::QvFile;
  // QV-file mode: the measured rows, coarsest first.
  qv::Distribution measured;
  float dl_um = 0;
  float n = 0;
  float ssa_m2_per_g = 0;
  float rho_g_per_cc = 0;
  float shape_factor = 1;
  SlurryUnit unit = SlurryUnit::Weight;
  float slurry_value = 0;
};

// The whole computation; a Problem when the inputs can't give a result.
using Outcome = qv::Checked<Result, Problem>;
Outcome compute(const Inputs& in);
// The same from the working table of the inputs' distribution, as its
// check (dl_mode_table or qv_mode_table) returned it.
Outcome compute(const Inputs& in, const WorkingTable& w);

// One row of the table of IPS against slurry solids content.
struct IpsRow {
  float ips_nm = 0;
  float specific_gravity = 0;
  float volume_pct = 0;
  float weight_pct = 0;
};

// IPS for specific gravities 1.20, 1.25, ... up to rho (in hundredths, to
// the nearest), ending at the first that leaves no room between particles;
// no rows for a density outside 1 .. kMaxParticleDensity.
std::vector<IpsRow> ips_table(float rho_g_per_cc, float porosity_fraction, float vsa_m2_per_cc);

// Whether the calculated surface area (spheres) meets the measured volume
// surface area to within 1 %. When the distribution can't give the measured
// value, the cut keeps the whole table (or its top class) and the results
// are those of that table.
bool surface_area_met(const Result& r);

// The interparticle spacing in nm at a volume percent of solids; negative
// when the solids reach the packing limit 1 - PORF.
double interparticle_spacing_nm(float vsa_m2_per_cc, float volume_pct, float porosity_fraction);

}  // namespace zrx
