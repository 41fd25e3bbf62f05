// The enumeration of a search laid out once before the walk: each level's
// loop range, how many compositions totalling 100 % lie below every node,
// the coefficients of the blend values and the nodes handed to the workers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/disttable.h"
#include "traven/kept_list.h"
#include "traven/level_loops.h"
#include "traven/search.h"

namespace traven {

// The unit of a blend value in whole units: 1e-5 (the SSA's last decimal)
// per percent.
constexpr double kUnit = 1e-7;
// The most lattice points a unit table is kept for.
constexpr int kMaxUnitPoints = 1000;

// Row length of the per-level grid tables (grid indices 1..100 and a spare).
constexpr int kStride = qv::kMaxPoints + 2;

// The walk fixes the levels one by one, at depths 1..n. Mostly depth k is
// level k; in mode Z with every range starting at 0 the levels with the
// largest ZRX go first (ZRX values span orders of magnitude, and a branch
// whose large shares are fixed has a narrow range), and the tables below
// are by depth. The composition's enumeration index (Seq) is always by
// level.
struct Plan : LevelLoops {
  SearchMode mode{};
  bool single = true;  // values held as 4-byte (modes S and D)
  bool permuted = false;
  int order[kLevels + 2]{};  // order[d]: the level fixed at depth d
  // known[d]: with depths 1..d fixed, levels 1..known[d] are all fixed (the
  // part of the enumeration index a branch determines).
  int known[kLevels + 2]{};
  double level_coef[kLevels + 2]{};  // by level, for the values themselves
  // Where depth d's percentage sits in a composition's Seq.
  size_t pos(int d) const { return static_cast<size_t>(order[static_cast<size_t>(d)] - 1); }
  // Modes S and Z.
  double target = 0;
  double coef[kLevels + 2]{}, coef_min[kLevels + 2]{}, coef_max[kLevels + 2]{}, coef_abs[kLevels + 2]{};
  // tail_min[k][s], tail_max[k][s]: the least and the greatest sum of
  // PCT(j)*coefficient(j) over levels k..n that a composition below a node
  // of level k whose levels above total s can have (the stored 4-byte
  // fractions, so the rounding of each percentage is in them).
  double tail_min[kLevels + 2][101]{}, tail_max[kLevels + 2][101]{};
  // Mode S in whole units: SSAs carry five decimals on a file's header, so
  // coefficient k is nearly units[k] * 1e-5, and the real sum of levels
  // k..n for a share r left to them is a whole number of kUnit plus a
  // small gap. Where the SSAs are few multiples of a coarse step (one
  // powder's lots, 0.1, 0.2, ... or two groups), those whole numbers are
  // r*unit_base + y*unit_step for y = 0..unit_points, and the table gap_min /
  // gap_max holds the least and greatest gap of the compositions below a
  // node of level k (levels above totalling s) with each y: a window between
  // two lattice points, or at one that no gap reaches, rules the node out.
  bool lattice = false;
  std::int64_t units[kLevels + 2]{};
  std::int64_t unit_base = 0, unit_step = 0;
  int unit_points = 0;
  std::vector<double> gap_min, gap_max;  // [(k*101 + s)*(unit_points+1) + y]
  double gap_least(int k, int s, int y) const { return gap_min[gap_index(k, s, y)]; }
  double gap_most(int k, int s, int y) const { return gap_max[gap_index(k, s, y)]; }
  size_t gap_index(int k, int s, int y) const {
    return (static_cast<size_t>(k) * 101 + static_cast<size_t>(s)) * static_cast<size_t>(unit_points + 1) +
           static_cast<size_t>(y);
  }
  // Mode D.
  int npts = 0;
  double w = 0;
  std::vector<double> cp;        // cp[k*kStride + i] = CPFT(k,i)
  std::vector<double> bound_a;   // bound_a[j*(kLevels+2) + k]: level k's share of S(j)'s numerator
  double bound_d[kLevels + 2]{};  // level k's share of the denominator 1 - F(NPTS)
  // blend_min/blend_max[(k*101 + s)*kStride + i]: the least and the greatest
  // sum of CPFT(j,i)*PCT(j) over levels k..n that a composition below a node
  // of level k whose levels above total s can have (PCT the stored 4-byte
  // fractions).
  std::vector<double> blend_min, blend_max;
  // alike_from[k]: levels k..n hold the same CPFT column. share_min[k][s],
  // share_max[k][s]: the least and greatest sum of the stored fractions of
  // levels k..n below a node of level k whose levels above total s.
  bool alike_from[kLevels + 2]{};
  double share_min[kLevels + 2][101]{}, share_max[kLevels + 2][101]{};
  size_t blend_index(int k, int s) const {
    return (static_cast<size_t>(k) * 101 + static_cast<size_t>(s)) * static_cast<size_t>(kStride);
  }

};

// Whether the input is one the loading dialogue hands over: 1 to 10
// distributions, a positive increment, lower limits 0 or more, both limits 0
// beyond n, and 1 to 100 grid sizes for a densest-packing search.
bool plan_supported(const SearchInput& in);

Plan make_plan(const SearchInput& in);

// A node of the enumeration handed to a worker: the percentages fixed so
// far (levels 1..level-1) and their total; a total of 100 is a complete
// composition (the levels below at 0).
struct Task {
  Seq prefix{};
  int level = 1;
  int sum = 0;
};

// Nodes in enumeration order, enough of them to keep every thread busy.
std::vector<Task> make_tasks(const Plan& plan, int threads);

}  // namespace traven
