// The table of one blend: the blend CPFT on the grid and its derived
// columns, each component's particles with their own shape factor. Numbers
// only: nothing here prints.
#pragma once

#include <array>

#include "common/disttable.h"
#include "traven/load.h"

namespace traven {

// Fractions PCT(1..n) from the typed percentages of distributions 1..n-1:
// PCT(k) = P(k)/100, and distribution n takes the remainder
// 1 - (PCT(1) + ... + PCT(n-1)). The mixing loop refuses percentages that
// total more than 100; the numbers here are formed for any shares.
using Fractions = std::array<float, kMaxDistributions + 1>;
Fractions blend_fractions(const std::array<float, kMaxDistributions + 1>& percent, int n);

struct BlendTable {
  qv::DistTable table;       // rows 1..npts; cpft is the blend CPFT itself
  float average_shape_factor = 0;  // AveSF = PCT(1)*SF(1) + ... + PCT(n)*SF(n)
  int t0 = 1;                // the finest row whose blend CPFT is exactly 100 (1 if none)
};

// The blend of the loaded distributions at the fractions given: blend CPFT
// (at least 0.00001), class shares over the total, surface area with each
// component's shape factor, number of particles, cumulative columns, and the
// porosity column from the finest 100 % row down.
BlendTable compute_blend(const BlendGrid& grid, const Fractions& fraction);

}  // namespace traven
