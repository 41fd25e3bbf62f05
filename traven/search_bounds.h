// What a branch of the enumeration can still give: the window of values a
// composition needs to enter the kept lists, and the bounds that show a
// whole branch (or most passes of its last two levels) falls outside it.
// The bounds allow for the rounding of the searches' 4-byte and double
// arithmetic, so a branch is cut off only when no composition in it can
// enter a list.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "traven/kept_list.h"
#include "traven/search_plan.h"

namespace traven {

// The neighbouring value of the stored precision (4-byte or double).
inline double next_up(double v, bool single) {
  return single ? std::nextafter(static_cast<float>(v), std::numeric_limits<float>::infinity())
                : std::nextafter(v, std::numeric_limits<double>::infinity());
}
inline double next_down(double v, bool single) {
  return single ? std::nextafter(static_cast<float>(v), -std::numeric_limits<float>::infinity())
                : std::nextafter(v, -std::numeric_limits<double>::infinity());
}

// The exponent-0.37 class weight of the porosity, as PORCALC forms it.
double coarse_class_weight();

// Porosity from the fractions finer F(1..m) (4-byte, indexed from 1), as
// PORCALC in its on-grid mode computes it, bit for bit. Once a partial
// maximum reaches give_up the porosity can only come out above the kept
// list's worst, and infinity is returned instead.
inline float porosity_of_fractions(const float* frac, int m, double w,
                                   float give_up = std::numeric_limits<float>::infinity()) {
  if (m <= 1) return 40.0f;
  const float d = static_cast<float>(1.0 - frac[m]);
  if (d <= 0) return 40.0f;
  double run = 0;
  float smax = 0;
  float x = static_cast<float>((1.0 - frac[1]) / d);
  smax = std::max(smax, static_cast<float>(run + x / w));
  run += x;
  for (int j = 2; j <= m; ++j) {
    x = static_cast<float>((frac[j - 1] - static_cast<double>(frac[j])) / d);
    smax = std::max(smax, static_cast<float>(run + x / w));
    if (smax >= give_up) return std::numeric_limits<float>::infinity();
    run += x;
  }
  return smax > 0 ? static_cast<float>(40.0 * (1.0 - 1.0 / smax)) : 40.0f;
}

// The least partial maximum S whose porosity lies above `worst`.
float give_up_maximum(float worst);

// Target searches. The values a composition of the branch whose depths
// 1..len are fixed (their percentages in prefix) must have to enter one of
// the two lists: [low, high]; false when none can.
bool target_window(const Plan& plan, const KeptList& upper, const KeptList& lower, const Seq& prefix, int len,
                   double& low, double& high);

// Whether every composition below a node of level k (levels above total s,
// their blend value summed so far acc) has a value outside [low, high]. The
// value is linear in the composition, so below the node it lies between
// acc + r*min(coefficient) and acc + r*max(coefficient).
bool target_branch_outside(const Plan& plan, double acc, int k, int s, double low, double high);

// Where the plan counts values in units: whether no composition below a
// node of level k (levels above total s, summed so far to acc, and to
// units whole units) can have a value in [low, high]. A value is its units
// times kUnit plus a gap whose range the plan holds; the units of the
// levels left lie on a lattice, and a window narrower than the lattice's
// step is often missed by all of its points.
bool target_lattice_outside(const Plan& plan, double acc, std::int64_t units, int k, int s, double low,
                            double high);

// The last two levels of a target search below a node whose levels above
// total s: level n-1 takes a pass, level n the rest. The value is linear in
// the pass, so only the passes first_t..last_t can give a value in [low,
// high]; false when none can.
bool target_fiber_passes(const Plan& plan, double acc, int s, double low, double high, int& first_t,
                         int& last_t);

// Densest packing. Below a node, S(j) = u_j/D with u_j and D linear in the
// composition (u0, d0: the levels above k's shares). Whether no composition
// below the node of level k (levels above total s) can have a porosity as
// low as worst. weighed: where no single S(j) stays high enough over the
// whole branch, whether a weighted mean of them does (the best weights from
// a small linear program): blends of a few powders, whose compositions fall
// close together, have their least porosity where several S(j) are equal.
// reached, where given, is set to the bound on the largest S(j) found
// (infinity where none was worked out).
bool densest_branch_outside(const Plan& plan, const double* u0, double d0, int k, int s, double worst,
                            bool weighed = false, double* reached = nullptr);

// Densest packing, exactly as the porosity is computed: whether no
// composition below the node of level k (levels above total s, their blend
// CPFT summed so far to prefix, indexed from 1) can have a porosity below
// worst, or equal to it where tie is false. Each blend CPFT lies between
// two 4-byte values that the least and greatest sums below the node give,
// and every step of the porosity is monotone in each of its inputs, so the
// same 4-byte and double steps taken on the right ends give the least
// porosity any composition of the branch can have, to the last bit.
bool densest_exact_outside(const Plan& plan, const double* prefix, int k, int s, float worst, bool tie);

// The same where levels k..n all hold one CPFT column (one powder's lots):
// their blend CPFT sums are then that column times one number, the sum of
// their fractions, so the branch's blends move together as it grows. Its
// range is cut where a blend CPFT steps from one 4-byte value to the next,
// and the exact bound is taken on each piece: false where the levels differ.
bool densest_alike_outside(const Plan& plan, const double* prefix, int k, int s, float worst, bool tie);

// The last two levels of a densest-packing search: narrows first_t..last_t
// to the passes of level n-1 whose porosity can be as low as worst
// (last_t < first_t when none can).
void densest_fiber_passes(const Plan& plan, const double* u0, double d0, int rest, double worst, int& first_t,
                          int& last_t);

}  // namespace traven
