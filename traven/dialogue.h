// What TRAVEN asks and prints: the opening, the modes and settings, the
// loading of the distributions and the mixing loop.
#pragma once

#include "common/console.h"
#include "traven/closest.h"
#include "traven/load.h"
#include "traven/search.h"

namespace traven {

enum class Mode { TargetSsa, TargetZrx, DensestPacking, ClosestCurve, MixOnly };

// Everything the front half of the dialogue gathers.
struct BlendSetup {
  Mode mode = Mode::MixOnly;
  float ssa_target = 0;    // m**2/cc
  double zrx_target = 0;   // particles per cc of solids
  int increment = 0;       // searches only
  std::array<int, kMaxDistributions + 1> lo{}, hi{};  // normalised limits; 0, 0 beyond n
  BlendGrid grid;          // re-indexed to the blend span
  // Which distributions were loaded from Z-V parameters (no file SSA).
  std::array<bool, kMaxDistributions + 1> zentra_volm{};
  // Closest blend: the target curve's CPFT at the blend span's grid sizes.
  qv::Column target{};
};

// The four introductory screens.
void show_remarks(qv::Console& con);

// The mode question, asked until the answer's first letter is S, Z, D, C
// or M.
Mode ask_mode(qv::Console& con);

// The ZRX target: the first 20 characters typed, read as the number they show.
double ask_zrx_target(qv::Console& con);
float ask_ssa_target(qv::Console& con);
// The increment (1, 2, 5, 10, 20, 25 or 50), then the limits help.
int ask_increment(qv::Console& con);
int ask_distribution_count(qv::Console& con);

// The target curve of the closest blend, on the full grid: typed Z-V
// parameters or a QV data file.
qv::Column ask_target_curve(qv::Console& con);

// Loads distribution k from a QV data file the user names, asking again for
// a file that can't be opened or can't be put on the grid.
void load_experimental(qv::Console& con, BlendGrid& grid, int k);
// Loads distribution k from typed Z-V parameters and a shape factor.
void load_zentra_volm(qv::Console& con, BlendGrid& grid, int k);

// Mode, targets, increment, count, the distributions with their limits and
// the blend span: everything up to the searches.
BlendSetup setup_dialogue(qv::Console& con);

// What a search needs from the setup.
SearchInput search_input(const BlendSetup& setup);
ClosestInput closest_input(const BlendSetup& setup);

// Tabulates blends until the user wants no more; each may be stored in a
// new QV data file.
void mixing_loop(qv::Console& con, const BlendGrid& grid);

// The whole program run on a console.
void run(qv::Console& con);

}  // namespace traven
