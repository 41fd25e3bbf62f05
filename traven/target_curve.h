// The target curve of the closest-blend search: a Z-V (or Andreasen) curve
// from typed DL, Ds and n, or a QV data file's curve, on TRAVEN's grid. The
// target never widens the blend span: only its CPFT at the span's grid
// sizes is used. Numbers only: nothing here prints.
#pragma once

#include <string>

#include "common/checked.h"
#include "common/disttable.h"

namespace traven {

// Why DL, Ds and n don't give a target curve (empty when they do). Ds = 0
// is the Andreasen curve, CPFT/100 = (D/DL)**n, and then n <= 0 is refused
// every time (0**n has no value). With Ds above 0 the checks are those of a
// Z-V distribution typed for blending; n_refusals counts, as there, the
// refusals of a non-positive n.
qv::Checked<void> check_target_zentra_volm(float dl, float ds, float n, int& n_refusals);

// CPFT(i) = (SIZE(i)**n - Ds**n) * 100 / (DL**n - Ds**n), held to 0..100,
// at every grid size (SIZE indexed from 1 to 100).
qv::Column target_zentra_volm(const qv::Column& size, float dl, float ds, float n);

// The target at the blend span's grid sizes: the full-grid column moved as
// the grid is when its first used index becomes 1.
qv::Column target_on_span(const qv::Column& full, int first, int npts);

}  // namespace traven
