// The ordering of a line's typed points.
#pragma once

#include "common/plotfiles.h"

namespace pointprep {

// Puts points 1..count into ascending X by exchanging neighbours (X and Y
// together) and removes repeated X values as they meet: of several points
// with one X only the first typed remains, whatever their Y.
void order_points(qv::PlotLine& line);

}  // namespace pointprep
