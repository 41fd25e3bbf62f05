// What the closest-blend search prints: its heading, the running notice,
// the 20 compositions of least deviation from the target curve, the best
// composition with real percentages, and the surface area and porosity of
// the best of each.
#pragma once

#include <array>

#include "common/console.h"
#include "traven/closest.h"
#include "traven/load.h"

namespace traven {

// zentra_volm[k]: distribution k came from Z-V parameters, so it has no
// SSA of its own and the blends' SSA is not shown.
void closest_dialogue(qv::Console& con, const ClosestInput& input, const BlendGrid& grid,
                      const std::array<bool, kMaxDistributions + 1>& zentra_volm);

}  // namespace traven
