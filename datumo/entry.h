// Typed (experimental) distributions: the checks that decide whether the
// accepted points can be tabulated, the order repair and the conversion onto
// the fourth-root-of-two grid. Numbers only: the entry dialogue and its
// corrections menu live in dialogue.cc.
#pragma once

#include <string>

#include "common/checked.h"
#include "common/disttable.h"
#include "datumo/models.h"

namespace datumo {

// The largest size the entry accepts, just under the grid's top of 4760 um
// (the messages name 3360 um, the top of the usual sieve range).
constexpr float kMaxSize_um = 4759;

// Sizes typed from the smallest up (CPFT still typed from 100 down) are
// turned round: when SIZE(N) > SIZE(1) the N sizes are reversed, the CPFTs
// keep their order.
void repair_order(int n, qv::Column& size);

// The points 1..n, as typed (before the order repair), turned round when
// typed from the smallest up and put on the grid; or why they can't be put on
// the grid and tabulated, as a message for the user. Points are named by
// the numbers the user typed them under, which the corrections menu lists
// and corrects, also when the sizes were typed from the smallest up and are
// turned round for the grid. Points that reach here
// past the entry limits come from the corrections menu.
qv::Checked<qv::Distribution> tabulate(int n, const qv::Column& size, const qv::Column& cpft);

// Puts typed points on the grid: PORCALC::to_grid.
qv::Distribution convert_to_grid(int n, const qv::Column& size, const qv::Column& cpft);

}  // namespace datumo
