/*
 * Checks a search's input and turns it into the tables and starting nodes that the worker threads
 * walk. make_plan settles the order of the levels, then their loop ranges, then the composition
 * counts, and from these fills the bound tables of the search's mode. The tables of what can lie
 * below a node are filled from the last depth back to the first, as an entry at depth k is built
 * from those at k + 1. make_tasks then cuts the finished enumeration into subtrees that do not
 * overlap.
 */
#include "traven/search_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "traven/search_bounds.h"
#include "traven/search_engine.h"

namespace traven {

namespace {

// The input's arrays indexed by level.
template <class A>
auto& at(A& a, int i) {
  return a[static_cast<size_t>(i)];
}

}  // namespace

// Has to hold before make_plan runs, which divides by the increment, uses percentages as table
// indices and writes entries up to n + 1.
bool plan_supported(const SearchInput& in) {
  if (in.increment <= 0 || in.n < 1 || in.n > kLevels) return false;
  for (int k = 1; k <= kLevels; ++k) {
    if (k <= in.n && at(in.lo, k) < 0) return false;
    if (k > in.n && (at(in.lo, k) != 0 || at(in.hi, k) != 0)) return false;
  }
  if (in.mode == SearchMode::DensestPacking && (in.npts < 1 || in.npts > qv::kMaxPoints)) return false;
  return true;
}

namespace {

// Fills the gap tables of mode S, or leaves plan.lattice false where the SSAs are too large or
// would need too many points. For SSAs of 0.1, 0.2 and 0.4 the units are 10000, 20000 and 40000,
// the base and the step both 10000, and the points 100 * 30000 / 10000 = 300.
void make_unit_table(Plan& plan) {
  if (plan.mode != SearchMode::TargetSsa) return;
  std::int64_t least = 0, most = 0;
  for (int k = 1; k <= plan.n; ++k) {
    const double u = std::round(plan.coef[k] * 1e5);
    // The negated test refuses NaN as well; the limit keeps the later products with 100 well
    // within 64 bits.
    if (!(std::fabs(u) < 1e12)) return;
    plan.units[k] = static_cast<std::int64_t>(u);
    least = k == 1 ? plan.units[k] : std::min(least, plan.units[k]);
    most = k == 1 ? plan.units[k] : std::max(most, plan.units[k]);
  }
  std::int64_t step = 0;
  // gcd(0, x) is x, so the first difference is taken as it is. With all units equal the step stays
  // 0 and the table has the single point y = 0.
  for (int k = 1; k <= plan.n; ++k) step = std::gcd(step, plan.units[k] - least);
  const std::int64_t points = step == 0 ? 0 : 100 * (most - least) / step;
  if (points > kMaxUnitPoints) return;
  plan.lattice = true;
  plan.unit_base = least;
  plan.unit_step = step;
  plan.unit_points = static_cast<int>(points);
  const size_t size = static_cast<size_t>(kLevels + 2) * 101 * static_cast<size_t>(points + 1);
  const double inf = std::numeric_limits<double>::infinity();
  plan.gap_min.assign(size, inf);
  plan.gap_max.assign(size, -inf);
  for (int k = plan.n + 1; k >= 1; --k) {
    plan.gap_min[plan.gap_index(k, 100, 0)] = plan.gap_max[plan.gap_index(k, 100, 0)] = 0;
    if (k > plan.n) continue;
    for (int s = 0; s < 100; ++s) {
      for (int t = 0; t <= plan.last_pass(k, s); ++t) {
        const int v = plan.lo[k] + t * plan.inc;
        if (plan.count[k + 1][s + v] == 0) continue;
        // Level k adds v*units[k]: v*unit_base and v*(units[k]-unit_base)/step points.
        const int shift = step == 0 ? 0 : static_cast<int>(v * (plan.units[k] - least) / step);
        // What the whole units leave out: the rounding in the stored fraction and the part of the
        // coefficient beyond five decimals.
        const double gap =
            static_cast<double>(plan.pct[v]) * plan.coef[k] - static_cast<double>(v * plan.units[k]) * kUnit;
        for (int y = 0; y + shift <= plan.unit_points; ++y) {
          const double lo = plan.gap_min[plan.gap_index(k + 1, s + v, y)];
          if (lo == inf) continue;
          const size_t at = plan.gap_index(k, s, y + shift);
          plan.gap_min[at] = std::min(plan.gap_min[at], gap + lo);
          plan.gap_max[at] = std::max(plan.gap_max[at], gap + plan.gap_max[plan.gap_index(k + 1, s + v, y)]);
        }
      }
    }
  }
}

}  // namespace

Plan make_plan(const SearchInput& in) {
  Plan plan;
  plan.mode = in.mode;
  plan.single = in.mode != SearchMode::TargetZrx;
  plan.n = in.n;
  plan.inc = in.increment;
  for (int k = 0; k <= kLevels + 1; ++k) plan.order[k] = k;
  if (in.mode == SearchMode::TargetZrx && in.n >= kLevels / 2) {
    // Levels may go in any order only where every range holds 0: then the
    // compositions are the same whichever level reaches 100 % first.
    bool free_order = true;
    for (int k = 1; k <= in.n; ++k) free_order = free_order && at(in.lo, k) == 0 && at(in.hi, k) >= 0;
    if (free_order) {
      // Equal magnitudes keep their level order, and permuted is set only if the sort has moved a
      // level.
      std::stable_sort(plan.order + 1, plan.order + in.n + 1,
                       [&](int a, int b) { return std::fabs(at(in.zrx, a)) > std::fabs(at(in.zrx, b)); });
      for (int k = 1; k <= in.n; ++k) plan.permuted = plan.permuted || plan.order[k] != k;
    }
  }
  int rank[kLevels + 2]{};
  for (int d = 1; d <= plan.n; ++d) rank[plan.order[d]] = d;
  // For the order 3, 1, 2 the ranks of levels 1, 2, 3 are 2, 3, 1: depth 1 fixes level 3 alone, so
  // known is 0; depth 2 adds level 1, giving 1; depth 3 completes the run, giving 3.
  for (int d = 0; d <= kLevels + 1; ++d) {
    int known = 0;
    while (known < plan.n && rank[known + 1] <= d) ++known;
    plan.known[d] = d > plan.n ? plan.n : known;
  }
  for (int d = 1; d <= plan.n; ++d) {
    const int k = plan.order[d];
    plan.lo[d] = at(in.lo, k);
    // Limits 10 and 25 with increment 10 give 25 / 10 = 2 passes, at 10 and 20; an upper limit
    // below the lower one gives none.
    plan.passes[d] = std::max(0, (at(in.hi, k) - at(in.lo, k) + in.increment) / in.increment);
  }
  // Needs the ranges above, and has to come before the tables below, which use the counts to skip
  // passes that no composition completes.
  plan.count_compositions();
  if (in.mode == SearchMode::DensestPacking) {
    plan.npts = in.npts;
    plan.w = coarse_class_weight();
    const int m = plan.npts;
    plan.cp.assign(static_cast<size_t>(kLevels + 2) * kStride, 0.0);
    plan.bound_a.assign(static_cast<size_t>(m + 1) * (kLevels + 2), 0.0);
    for (int k = 1; k <= plan.n; ++k) {
      for (int i = 1; i <= m; ++i) plan.cp[static_cast<size_t>(k * kStride + i)] = at(at(in.cpft, k), i);
      // With 100, 60 and 20 % finer at classes 1 to 3, class 3 gets (1 - 0.6) + (0.6 - 0.2) / w:
      // all that is coarser than the class above, plus the class's own amount over w.
      double above = 1.0;  // fraction finer than the size above class j (1 above the top)
      for (int j = 1; j <= m; ++j) {
        const double f = at(at(in.cpft, k), j) / 100.0;
        plan.bound_a[static_cast<size_t>(j * (kLevels + 2) + k)] = (1.0 - above) + (above - f) / plan.w;
        above = f;
      }
      plan.bound_d[k] = 1.0 - at(at(in.cpft, k), m) / 100.0;
    }
    // Level n is alike by itself; a level before it needs its column equal to the next one's and
    // the next one's run unbroken.
    for (int k = plan.n; k >= 1; --k) {
      bool same = true;
      for (int i = 1; i <= m && k < plan.n; ++i)
        same = same && plan.cp[static_cast<size_t>(k * kStride + i)] == plan.cp[static_cast<size_t>((k + 1) * kStride + i)];
      plan.alike_from[k] = same && (k == plan.n || plan.alike_from[k + 1]);
    }
    const double inf = std::numeric_limits<double>::infinity();
    const size_t cells = static_cast<size_t>(kLevels + 2) * 101 * kStride;
    plan.blend_min.assign(cells, inf);
    plan.blend_max.assign(cells, -inf);
    // A node with a total under 100 and no composition below it keeps infinity and -infinity, an
    // empty range.
    for (int k = plan.n + 1; k >= 1; --k) {
      for (int s = 0; s <= 100; ++s) {
        double* least = &plan.blend_min[plan.blend_index(k, s)];
        double* most = &plan.blend_max[plan.blend_index(k, s)];
        plan.share_min[k][s] = inf;
        plan.share_max[k][s] = -inf;
        if (s == 100) {  // the levels below a total of 100 are all at 0
          for (int i = 1; i <= m; ++i) least[i] = most[i] = 0;
          plan.share_min[k][s] = plan.share_max[k][s] = 0;
          continue;
        }
        if (k > plan.n) continue;
        const double* c = &plan.cp[static_cast<size_t>(k * kStride)];
        for (int t = 0; t <= plan.last_pass(k, s); ++t) {
          const int v = plan.lo[k] + t * plan.inc;
          if (plan.count[k + 1][s + v] == 0) continue;
          const double f = plan.pct[v];
          plan.share_min[k][s] = std::min(plan.share_min[k][s], f + plan.share_min[k + 1][s + v]);
          plan.share_max[k][s] = std::max(plan.share_max[k][s], f + plan.share_max[k + 1][s + v]);
          const double* below_min = &plan.blend_min[plan.blend_index(k + 1, s + v)];
          const double* below_max = &plan.blend_max[plan.blend_index(k + 1, s + v)];
          for (int i = 1; i <= m; ++i) {
            least[i] = std::min(least[i], c[i] * f + below_min[i]);
            most[i] = std::max(most[i], c[i] * f + below_max[i]);
          }
        }
      }
    }
  } else {
    plan.target = in.mode == SearchMode::TargetZrx ? in.zrx_target : static_cast<double>(in.ssa_target);
    for (int k = 1; k <= plan.n; ++k)
      plan.level_coef[k] = in.mode == SearchMode::TargetZrx ? at(in.zrx, k) : static_cast<double>(at(in.ssa, k));
    for (int d = 1; d <= plan.n; ++d) plan.coef[d] = plan.level_coef[plan.order[d]];
    // Empty ranges to start from, so that depth n takes its own coefficient; coef_abs starts from
    // the 0 it already holds.
    plan.coef_min[plan.n + 1] = std::numeric_limits<double>::infinity();
    plan.coef_max[plan.n + 1] = -std::numeric_limits<double>::infinity();
    for (int k = plan.n; k >= 1; --k) {
      plan.coef_min[k] = std::min(plan.coef_min[k + 1], plan.coef[k]);
      plan.coef_max[k] = std::max(plan.coef_max[k + 1], plan.coef[k]);
      plan.coef_abs[k] = std::max(plan.coef_abs[k + 1], std::fabs(plan.coef[k]));
    }
    const double inf = std::numeric_limits<double>::infinity();
    for (int k = plan.n + 1; k >= 1; --k) {
      for (int s = 0; s <= 100; ++s) {
        double least = inf, most = -inf;
        if (s == 100) {
          least = most = 0;  // the levels below a total of 100 are all at 0
        } else if (k <= plan.n) {
          for (int t = 0; t <= plan.last_pass(k, s); ++t) {
            const int v = plan.lo[k] + t * plan.inc;
            if (plan.count[k + 1][s + v] == 0) continue;
            const double term = static_cast<double>(plan.pct[v]) * plan.coef[k];
            least = std::min(least, term + plan.tail_min[k + 1][s + v]);
            most = std::max(most, term + plan.tail_max[k + 1][s + v]);
          }
        }
        plan.tail_min[k][s] = least;
        plan.tail_max[k][s] = most;
      }
    }
    // Comes last because it reads the coefficients by depth as well as the counts.
    make_unit_table(plan);
  }
  return plan;
}

namespace {

// Adds a task for each node with depths 1..depth fixed, and one for each composition that reaches
// 100 sooner, so every composition lies under exactly one task. Depth 0 gives the root alone.
void collect_tasks(const Plan& plan, int depth, int k, int s, Seq& prefix, std::vector<Task>& tasks) {
  if (k > depth) {
    tasks.push_back(Task{prefix, k, s});
    return;
  }
  for (int t = 0; t <= plan.last_pass(k, s); ++t) {
    const int v = plan.lo[k] + t * plan.inc;
    const int s2 = s + v;
    if (plan.count[k + 1][s2] == 0) continue;
    prefix[plan.pos(k)] = static_cast<std::uint8_t>(v);
    if (s2 == 100) {
      Seq closed = prefix;
      for (int d = k + 1; d <= plan.n; ++d) closed[plan.pos(d)] = 0;
      tasks.push_back(Task{closed, k + 1, 100});
    } else {
      collect_tasks(plan, depth, k + 1, s2, prefix, tasks);
    }
  }
  prefix[plan.pos(k)] = 0;
}

}  // namespace

// Deepens the cut until there are 64 tasks per thread, 256 for 4 threads, starting the list afresh
// each time. With no composition at all the list stays empty.
std::vector<Task> make_tasks(const Plan& plan, int threads) {
  const size_t wanted = static_cast<size_t>(threads) * 64;
  std::vector<Task> tasks;
  // Leaves at least the last two levels unfixed in a task short of 100, for the worker to handle
  // as a pair.
  const int deepest = std::max(0, plan.n - 2);
  for (int depth = 0; depth <= deepest; ++depth) {
    tasks.clear();
    Seq prefix{};
    if (plan.count[1][0] > 0) collect_tasks(plan, depth, 1, 0, prefix, tasks);
    if (tasks.size() >= wanted || tasks.size() > 200000) break;
  }
  return tasks;
}

}  // namespace traven
