// Model distributions on the fourth-root-of-two grid: the Zentra-Volm (Z-V)
// truncated power law, the Andreasen power law and the log-normal
// distribution. Numbers only: the parameter dialogue lives in dialogue.cc.
#pragma once

#include <array>
#include <optional>

#include "common/disttable.h"
#include "common/distribution.h"

namespace datumo {

// The 100 model sizes, index 1 the largest: SIZE(k) = G(k-1), from 4760 um
// down to 0.000164 um.
const qv::Column& model_grid();

// Whether the file would hold fewer than the two rows a distribution needs:
// fewer than two grid sizes, or every one at CPFT 100 (an Andreasen n of
// 1E-9, typed points within one grid size), which is written as one row.
bool too_few_rows(const qv::Distribution& d);

// The model's CPFT (percent) at every model size, CM(1..100).
using ModelValues = qv::Column;

// Z-V: CM(k) = (SIZE(k)^n - Ds^n) * 100 / (DL^n - Ds^n), limited to 0..100.
// nullopt when n is so close to 0 (or so large) that the formula has no
// finite value on the grid.
std::optional<ModelValues> zv_values(float dl_um, float ds_um, float n);

// Andreasen: CM(k) = 100 * (SIZE(k)/DL)^n, limited to 0..100.
ModelValues andreasen_values(float dl_um, float n);

// The area under the standard normal density between 0 and z, in percent,
// at z = 0, 0.02, ..., 2.34 (entries 1..118).
constexpr int kNormalTableSize = 118;
const std::array<float, kNormalTableSize + 1>& normal_table();

// Log-normal working values: M = log10 D50 and S = log10 GSD.
struct LogNormal {
  float d99_um = -1, gsd = -1, d50_um = -1;
  float m = 0, s = 0;
};

// Completes the log-normal parameters from the two that were entered (a
// value of -1 means "not entered"): the third one and M, S follow with
// z99 = 2.327.
LogNormal complete_log_normal(float d99_um, float gsd, float d50_um);

// Log-normal CM(k) from the standard normal table: 100 at z >= 2.327, 1 at
// z <= -2.327, otherwise 50 +- the interpolated area, then limited to 1..100
// (above 99 becomes 100).
ModelValues log_normal_values(const LogNormal& p);

// First index: the grid size just above DL (its CM is 100); 1 when DL lies
// above SIZE(2).
int first_index(float dl_um);

// Last index of a Z-V distribution: the first size after the first index
// below Ds; the grid's end (100) when Ds lies below the finest grid size.
int zv_last_index(int first, float ds_um);

// Last index of an Andreasen distribution: the first size after the first
// index below 0.01 um.
int andreasen_last_index(int first);

// Last index of a log-normal distribution: the last size above the 1 % floor
// before index 100; the grid's end (100) when no size up to 99 reaches the
// floor.
int log_normal_last_index(int first, const ModelValues& cm);

// The points first..last of the model grid, renumbered from 1.
qv::Distribution take_points(const ModelValues& cm, int first, int last);

}  // namespace datumo
