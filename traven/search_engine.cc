#include "traven/search_engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "common/disttable.h"

namespace traven {

namespace {

constexpr int kLevels = kMaxDistributions;
constexpr int kStride = qv::kMaxPoints + 2;

// A composition's percentages P(1..10) at [0..9]: compared bytewise they
// give the order in which the nested loops visit compositions.
using Seq = std::array<std::uint8_t, kLevels>;

struct Entry {
  double value = 0;
  Seq seq{};
  bool empty = true;
};

// How a kept list orders its entries: by value, ascending or descending;
// equal values by the order of enumeration, the later or the earlier one
// first. An empty slot counts as enumerated before every composition.
struct Rule {
  bool ascending;
  bool later_first;
};

constexpr Rule kUpperRule{true, true};     // above the target: nearest first, later wins ties
constexpr Rule kLowerRule{false, true};    // at or below: nearest first, later wins ties
constexpr Rule kDensestRule{true, false};  // porosity: lowest first, earlier wins ties

int compare_seq(const Entry& a, const Entry& b) {
  if (a.empty || b.empty) return a.empty == b.empty ? 0 : (a.empty ? -1 : 1);
  return std::memcmp(a.seq.data(), b.seq.data(), kLevels);
}

bool goes_before(const Rule& rule, const Entry& a, const Entry& b) {
  if (a.value != b.value) return rule.ascending ? a.value < b.value : a.value > b.value;
  const int c = compare_seq(a, b);
  return rule.later_first ? c > 0 : c < 0;
}

// A kept list ordered by its full key (value, then enumeration order), so
// that compositions may be offered in any order and the list still comes out
// as the one-by-one insertion in enumeration order makes it.
class KeptList {
 public:
  KeptList(Rule rule, int capacity, double empty_value) : rule_(rule), capacity_(capacity) {
    for (Entry& e : slots_) e.value = empty_value;
  }
  void offer(const Entry& e) {
    if (!goes_before(rule_, e, slots_[capacity_ - 1])) return;
    int p = 0;
    while (!goes_before(rule_, e, slots_[p])) ++p;
    for (int i = capacity_ - 1; i > p; --i) slots_[i] = slots_[i - 1];
    slots_[p] = e;
  }
  const Entry& last() const { return slots_[capacity_ - 1]; }
  const Entry& operator[](int i) const { return slots_[i]; }
  int capacity() const { return capacity_; }

 private:
  Rule rule_;
  int capacity_;
  std::array<Entry, 20> slots_{};
};

double next_up(double v, bool single) {
  return single ? std::nextafter(static_cast<float>(v), std::numeric_limits<float>::infinity())
                : std::nextafter(v, std::numeric_limits<double>::infinity());
}
double next_down(double v, bool single) {
  return single ? std::nextafter(static_cast<float>(v), -std::numeric_limits<float>::infinity())
                : std::nextafter(v, -std::numeric_limits<double>::infinity());
}

// The exponent-0.37 class weight of the porosity, as PORCALC forms it.
double coarse_class_weight() {
  static const float w = static_cast<float>(
      (100.0 - std::pow(10.0, 2.0 - static_cast<double>(0.37f) * qv::grid_step())) / 100.0);
  return w;
}

// Porosity from the fractions finer F(1..m) (4-byte, indexed from 1). Once
// a partial maximum reaches give_up the porosity can only come out above the
// kept list's worst, and infinity is returned instead.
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

inline float porosity_of_maximum(float smax) {
  return smax > 0 ? static_cast<float>(40.0 * (1.0 - 1.0 / smax)) : 40.0f;
}

// The least partial maximum S whose porosity lies above `worst`.
float give_up_maximum(float worst) {
  if (!(worst < 40.0f)) return std::numeric_limits<float>::infinity();
  float s = static_cast<float>(1.0 / (1.0 - worst / 40.0));
  const float inf = std::numeric_limits<float>::infinity();
  while (s > 0 && porosity_of_maximum(s) > worst) s = std::nextafter(s, -inf);
  while (porosity_of_maximum(s) <= worst) s = std::nextafter(s, inf);
  return s;
}

// Everything the workers share: the loop ranges, the count of compositions
// below every node, the coefficients and the bounds' tables.
struct Plan {
  SearchMode mode{};
  bool single = true;  // values held as 4-byte (modes S and D)
  int n = 0, inc = 1;
  std::array<int, kLevels + 2> lo{}, passes{};
  // count[k][s]: compositions totalling 100 that the loops from level k on
  // reach when the levels above total s (s = 100: the one with zeros below).
  std::array<std::array<std::int64_t, 101>, kLevels + 2> count{};
  std::array<float, 101> pct{};
  // Modes S and Z.
  double target = 0;
  std::array<double, kLevels + 2> coef{}, coef_min{}, coef_max{}, coef_abs{};
  // Mode D.
  int npts = 0;
  double w = 0;
  std::vector<double> cp;        // cp[k*kStride + i] = CPFT(k,i)
  std::vector<double> bound_a;   // bound_a[j*(kLevels+2) + k]: level k's share of S(j)'s numerator
  std::array<double, kLevels + 2> bound_d{};  // level k's share of the denominator 1 - F(NPTS)

  bool member(int k, int v) const {
    const int t = v - lo[k];
    return t >= 0 && t % inc == 0 && t / inc < passes[k];
  }
  // The last pass of level k whose percentage keeps the total at most 100.
  int last_pass(int k, int s) const {
    const int room = 100 - s - lo[k];
    if (room < 0 || passes[k] <= 0) return -1;
    return std::min(passes[k] - 1, room / inc);
  }
};

bool plan_supported(const SearchInput& in) {
  if (in.increment <= 0 || in.n < 1 || in.n > kLevels) return false;
  for (int k = 1; k <= kLevels; ++k) {
    if (k <= in.n && in.lo[k] < 0) return false;
    if (k > in.n && (in.lo[k] != 0 || in.hi[k] != 0)) return false;
  }
  if (in.mode == SearchMode::DensestPacking && (in.npts < 1 || in.npts > qv::kMaxPoints)) return false;
  return true;
}

Plan make_plan(const SearchInput& in) {
  Plan plan;
  plan.mode = in.mode;
  plan.single = in.mode != SearchMode::TargetZrx;
  plan.n = in.n;
  plan.inc = in.increment;
  for (int k = 1; k <= plan.n; ++k) {
    plan.lo[k] = in.lo[k];
    plan.passes[k] = std::max(0, (in.hi[k] - in.lo[k] + in.increment) / in.increment);
  }
  for (int p = 0; p <= 100; ++p) plan.pct[p] = fraction_of_percent(p);
  for (int s = 0; s <= 100; ++s) plan.count[plan.n + 1][s] = s == 100 ? 1 : 0;
  for (int k = plan.n; k >= 1; --k) {
    for (int s = 0; s <= 100; ++s) {
      std::int64_t c = 0;
      if (s == 100) {
        c = 1;
      } else {
        for (int t = 0; t <= plan.last_pass(k, s); ++t) c += plan.count[k + 1][s + plan.lo[k] + t * plan.inc];
      }
      plan.count[k][s] = c;
    }
  }
  if (in.mode == SearchMode::DensestPacking) {
    plan.npts = in.npts;
    plan.w = coarse_class_weight();
    const int m = plan.npts;
    plan.cp.assign(static_cast<size_t>(kLevels + 2) * kStride, 0.0);
    plan.bound_a.assign(static_cast<size_t>(m + 1) * (kLevels + 2), 0.0);
    for (int k = 1; k <= plan.n; ++k) {
      for (int i = 1; i <= m; ++i) plan.cp[k * kStride + i] = in.cpft[k][i];
      double above = 1.0;  // fraction finer than the size above class j (1 above the top)
      for (int j = 1; j <= m; ++j) {
        const double f = in.cpft[k][j] / 100.0;
        plan.bound_a[j * (kLevels + 2) + k] = (1.0 - above) + (above - f) / plan.w;
        above = f;
      }
      plan.bound_d[k] = 1.0 - in.cpft[k][m] / 100.0;
    }
  } else {
    plan.target = in.mode == SearchMode::TargetZrx ? in.zrx_target : static_cast<double>(in.ssa_target);
    for (int k = 1; k <= plan.n; ++k)
      plan.coef[k] = in.mode == SearchMode::TargetZrx ? in.zrx[k] : static_cast<double>(in.ssa[k]);
    plan.coef_min[plan.n + 1] = std::numeric_limits<double>::infinity();
    plan.coef_max[plan.n + 1] = -std::numeric_limits<double>::infinity();
    for (int k = plan.n; k >= 1; --k) {
      plan.coef_min[k] = std::min(plan.coef_min[k + 1], plan.coef[k]);
      plan.coef_max[k] = std::max(plan.coef_max[k + 1], plan.coef[k]);
      plan.coef_abs[k] = std::max(plan.coef_abs[k + 1], std::fabs(plan.coef[k]));
    }
  }
  return plan;
}

// A node of the enumeration handed to a worker: the percentages fixed so
// far (levels 1..level-1) and their total; a total of 100 is a complete
// composition (the levels below at 0).
struct Task {
  Seq prefix{};
  int level = 1;
  int sum = 0;
};

void collect_tasks(const Plan& plan, int depth, int k, int s, Seq& prefix, std::vector<Task>& tasks) {
  if (k > depth) {
    tasks.push_back(Task{prefix, k, s});
    return;
  }
  for (int t = 0; t <= plan.last_pass(k, s); ++t) {
    const int v = plan.lo[k] + t * plan.inc;
    const int s2 = s + v;
    if (plan.count[k + 1][s2] == 0) continue;
    prefix[k - 1] = static_cast<std::uint8_t>(v);
    if (s2 == 100) {
      Seq closed = prefix;
      for (int j = k; j < kLevels; ++j) closed[j] = 0;
      tasks.push_back(Task{closed, k + 1, 100});
    } else {
      collect_tasks(plan, depth, k + 1, s2, prefix, tasks);
    }
  }
  prefix[k - 1] = 0;
}

// Tasks in enumeration order, enough of them to keep every thread busy.
std::vector<Task> make_tasks(const Plan& plan, int threads) {
  const size_t wanted = static_cast<size_t>(threads) * 64;
  std::vector<Task> tasks;
  const int deepest = std::max(0, plan.n - 2);
  for (int depth = 0; depth <= deepest; ++depth) {
    tasks.clear();
    Seq prefix{};
    if (plan.count[1][0] > 0) collect_tasks(plan, depth, 1, 0, prefix, tasks);
    if (tasks.size() >= wanted || tasks.size() > 200000) break;
  }
  return tasks;
}

// One thread's share of the search: a depth-first walk of its tasks with
// the running sums kept per level, and its own kept lists.
class Worker {
 public:
  explicit Worker(const Plan& plan, std::atomic<std::int64_t>& done)
      : plan_(plan),
        done_(done),
        upper_(kUpperRule, 10, plan.mode == SearchMode::TargetZrx ? kEmptyUpperZrx : kEmptyUpperSsa),
        lower_(kLowerRule, 10, 0.0),
        densest_(kDensestRule, 20, kEmptyPorosity) {
    if (plan.mode == SearchMode::DensestPacking) {
      blend_.assign(static_cast<size_t>(kLevels + 2) * kStride, 0.0);
      bound_u_.assign(static_cast<size_t>(kLevels + 2) * kStride, 0.0);
    }
  }

  void run_task(const Task& task) {
    seq_ = task.prefix;
    for (int k = 1; k < task.level; ++k) fix_level(k, seq_[k - 1], true);
    if (task.sum == 100) {
      evaluate_closed(task.level - 1);
      pending_ += 1;
    } else {
      if (prunable(task.level, task.sum)) pending_ += plan_.count[task.level][task.sum];
      else visit(task.level, task.sum);
    }
    flush();
  }

  void flush() {
    if (pending_ != 0) done_.fetch_add(pending_, std::memory_order_relaxed);
    pending_ = 0;
  }

  const KeptList& upper() const { return upper_; }
  const KeptList& lower() const { return lower_; }
  const KeptList& densest() const { return densest_; }

 private:
  bool densest_mode() const { return plan_.mode == SearchMode::DensestPacking; }
  bool forward() const { return densest_mode(); }

  // Level k takes percentage v: the running sums after level k.
  void fix_level(int k, int v, bool with_bound) {
    seq_[k - 1] = static_cast<std::uint8_t>(v);
    const double f = plan_.pct[v];
    if (!densest_mode()) {
      acc_[k] = acc_[k - 1] + f * plan_.coef[k];
      return;
    }
    const double* prev = &blend_[(k - 1) * kStride];
    double* cur = &blend_[k * kStride];
    const double* c = &plan_.cp[k * kStride];
    for (int i = 1; i <= plan_.npts; ++i) cur[i] = prev[i] + c[i] * f;
    if (with_bound) {
      const double exact = v / 100.0;
      const double* uprev = &bound_u_[(k - 1) * kStride];
      double* ucur = &bound_u_[k * kStride];
      for (int j = 1; j <= plan_.npts; ++j) ucur[j] = uprev[j] + exact * plan_.bound_a[j * (kLevels + 2) + k];
      bound_d_[k] = bound_d_[k - 1] + exact * plan_.bound_d[k];
    }
  }

  // Chooses level k's percentage below a node whose levels above total s;
  // counts every composition below it as done.
  void visit(int k, int s) {
    const int n = plan_.n;
    if (k == n) {
      const int v = 100 - s;
      if (!plan_.member(n, v)) return;
      pending_ += 1;
      seq_[n - 1] = static_cast<std::uint8_t>(v);
      if (densest_mode()) {
        evaluate_blend(&blend_[(n - 1) * kStride], n, v);
      } else {
        offer_target(acc_[n - 1] + static_cast<double>(plan_.pct[v]) * plan_.coef[n]);
      }
      return;
    }
    if (k == n - 1) {
      if (densest_mode()) fiber_densest(s);
      else fiber_target(s);
      pending_ += plan_.count[k][s];
      if (pending_ >= (1 << 16)) flush();
      return;
    }
    const int last = plan_.last_pass(k, s);
    for (int i = 0; i <= last; ++i) {
      const int t = forward() ? i : last - i;
      const int v = plan_.lo[k] + t * plan_.inc;
      const int s2 = s + v;
      const std::int64_t below = plan_.count[k + 1][s2];
      if (below == 0) continue;
      fix_level(k, v, k + 1 <= n - 1);
      if (s2 == 100) {
        for (int j = k; j < kLevels; ++j) seq_[j] = 0;
        evaluate_closed(k);
        pending_ += 1;
      } else if (prunable(k + 1, s2)) {
        pending_ += below;
        if (pending_ >= (1 << 16)) flush();
      } else {
        visit(k + 1, s2);
      }
    }
  }

  // The complete composition whose levels 1..k total 100.
  void evaluate_closed(int k) {
    if (densest_mode()) {
      evaluate_blend(&blend_[k * kStride], 0, 0);
    } else {
      offer_target(acc_[k]);
    }
  }

  // Porosity of the blend prefix + level `last` at percentage v.
  void evaluate_blend(const double* prefix, int last, int v) {
    const int m = plan_.npts;
    float frac[qv::kMaxPoints + 2];
    if (last > 0 && v > 0) {
      const double f = plan_.pct[v];
      const double* c = &plan_.cp[last * kStride];
      for (int i = 1; i <= m; ++i)
        frac[i] = static_cast<float>(static_cast<float>(prefix[i] + c[i] * f) / 100.0);
    } else {
      for (int i = 1; i <= m; ++i) frac[i] = static_cast<float>(static_cast<float>(prefix[i]) / 100.0);
    }
    offer_densest(porosity_of_fractions(frac, m, plan_.w, give_up()));
  }

  // The partial maximum beyond which a blend cannot enter the list.
  float give_up() {
    const Entry& worst = densest_.last();
    if (worst.empty) return std::numeric_limits<float>::infinity();
    if (worst.value != give_up_for_) {
      give_up_for_ = worst.value;
      give_up_ = give_up_maximum(static_cast<float>(worst.value));
    }
    return give_up_;
  }

  void offer_target(double sum) {
    const double value = plan_.single ? static_cast<double>(static_cast<float>(sum)) : sum;
    if (std::isnan(value)) return;
    Entry e{value, seq_, false};
    if (plan_.target - value < 0) upper_.offer(e);
    else lower_.offer(e);
  }

  void offer_densest(float porosity) {
    if (std::isnan(porosity)) return;
    densest_.offer(Entry{porosity, seq_, false});
  }

  // Whether the compositions with the current percentages of levels 1..len
  // all come before entry e in the order of enumeration.
  bool branch_before(const Entry& e, int len) const {
    return !e.empty && len > 0 && std::memcmp(seq_.data(), e.seq.data(), len) < 0;
  }

  // The values a composition below level k (levels above fixed) must have to
  // enter one of the two target lists: [low, high]; false when none can.
  bool target_window(int k, double& low, double& high) const {
    const bool single = plan_.single;
    const Entry& up = upper_.last();
    const Entry& down = lower_.last();
    const double up_max = branch_before(up, k - 1) ? next_down(up.value, single) : up.value;
    const double down_min = branch_before(down, k - 1) ? next_up(down.value, single) : down.value;
    const bool up_open = up_max > plan_.target;
    const bool down_open = down_min <= plan_.target;
    if (!up_open && !down_open) return false;
    low = down_open ? down_min : next_up(plan_.target, single);
    high = up_open ? up_max : plan_.target;
    return true;
  }

  // Rounding allowance of a blend value: the 4-byte fractions, the double
  // sums and, for 4-byte values, the final rounding.
  double value_allowance(double acc, double rest, double coef_abs) const {
    return rest * coef_abs * 0x1p-22 + (std::fabs(acc) + rest * coef_abs) * 0x1p-50 + 1e-300;
  }

  bool prunable(int k, int s) const {
    return densest_mode() ? prunable_densest(k, s) : prunable_target(k, s);
  }

  // Target modes: the blend value is linear in the composition, so below a
  // node it lies between acc + r*min(SSA) and acc + r*max(SSA).
  bool prunable_target(int k, int s) const {
    double low = 0, high = 0;
    if (!target_window(k, low, high)) return true;
    const double acc = acc_[k - 1];
    const double rest = (100 - s) / 100.0;
    const double allow = value_allowance(acc, rest, plan_.coef_abs[k]);
    double min_value = acc + rest * plan_.coef_min[k] - allow;
    double max_value = acc + rest * plan_.coef_max[k] + allow;
    if (plan_.single) {
      min_value = static_cast<float>(min_value);
      max_value = static_cast<float>(max_value);
    }
    return max_value < low || min_value > high;
  }

  // The last two levels of a target search: level n-1 takes v, level n the
  // rest. The value is linear in v, so only the passes whose value can lie
  // in the window are evaluated.
  void fiber_target(int s) {
    const int n = plan_.n;
    const int k = n - 1;
    const int last = plan_.last_pass(k, s);
    if (last < 0) return;
    double low = 0, high = 0;
    if (!target_window(k, low, high)) return;
    const int rest = 100 - s;
    const double acc = acc_[k - 1];
    const double c1 = plan_.coef[k], c2 = plan_.coef[n];
    const double r = rest / 100.0;
    double allow = value_allowance(acc, r, std::max(std::fabs(c1), std::fabs(c2)));
    const double edge = std::max(std::fabs(low), std::fabs(high));
    allow += plan_.single ? edge * 0x1p-23 : edge * 0x1p-51;
    const double base = acc + r * c2;
    const double slope = (c1 - c2) / 100.0;
    int first_t = 0, last_t = last;
    if (slope != 0) {
      double va = (low - allow - base) / slope;
      double vb = (high + allow - base) / slope;
      if (va > vb) std::swap(va, vb);
      const double ta = std::floor((va - plan_.lo[k]) / plan_.inc) - 1;
      const double tb = std::ceil((vb - plan_.lo[k]) / plan_.inc) + 1;
      if (!(tb >= 0) || !(ta <= last)) return;
      first_t = ta > 0 ? static_cast<int>(ta) : 0;
      last_t = tb < last ? static_cast<int>(tb) : last;
    } else if (base + allow < low || base - allow > high) {
      return;
    }
    for (int t = last_t; t >= first_t; --t) {
      const int v = plan_.lo[k] + t * plan_.inc;
      const int w = rest - v;
      if (w != 0 && !plan_.member(n, w)) continue;
      seq_[k - 1] = static_cast<std::uint8_t>(v);
      seq_[n - 1] = static_cast<std::uint8_t>(w);
      const double sum = acc + static_cast<double>(plan_.pct[v]) * c1;
      offer_target(w == 0 ? sum : sum + static_cast<double>(plan_.pct[w]) * c2);
    }
  }

  // The last two levels of a densest-packing search. Along the line
  // p(n-1) + p(n) = rest every S(j) = u_j/D is a ratio of linear functions,
  // so the blends whose largest S(j) stays under a bound T satisfy
  // u_j <= T*D for every j: linear in p(n-1), an interval. Only the passes in
  // that interval are evaluated.
  void fiber_densest(int s) {
    const int n = plan_.n;
    const int k = n - 1;
    int first_t = 0;
    int last_t = plan_.last_pass(k, s);
    const int rest = 100 - s;
    const int m = plan_.npts;
    if (last_t < 0) return;
    narrow_densest_fiber(rest, first_t, last_t);
    const double* prefix = &blend_[(k - 1) * kStride];
    const double* c1 = &plan_.cp[k * kStride];
    const double* c2 = &plan_.cp[n * kStride];
    float frac[qv::kMaxPoints + 2];
    for (int t = first_t; t <= last_t; ++t) {
      const int v = plan_.lo[k] + t * plan_.inc;
      const int w = rest - v;
      if (w != 0 && !plan_.member(n, w)) continue;
      seq_[k - 1] = static_cast<std::uint8_t>(v);
      seq_[n - 1] = static_cast<std::uint8_t>(w);
      const double f1 = plan_.pct[v], f2 = plan_.pct[w];
      if (w == 0) {
        for (int i = 1; i <= m; ++i)
          frac[i] = static_cast<float>(static_cast<float>(prefix[i] + c1[i] * f1) / 100.0);
      } else {
        for (int i = 1; i <= m; ++i)
          frac[i] = static_cast<float>(static_cast<float>((prefix[i] + c1[i] * f1) + c2[i] * f2) / 100.0);
      }
      offer_densest(porosity_of_fractions(frac, m, plan_.w, give_up()));
    }
  }

  void narrow_densest_fiber(int rest, int& first_t, int& last_t) const {
    const Entry& worst = densest_.last();
    const int n = plan_.n;
    const int k = n - 1;
    if (worst.empty || plan_.npts < 2) return;
    const double limit = worst.value + 1e-4;
    if (limit >= 40.0) return;
    const double r = rest / 100.0;
    const double d0 = bound_d_[k - 1];
    const double gamma = d0 + r * plan_.bound_d[n];
    const double delta = (plan_.bound_d[k] - plan_.bound_d[n]) / 100.0;
    const double d_min = std::min(gamma, gamma + delta * rest);
    if (!(d_min >= 1e-3)) return;
    const double bound = (1.0 / (1.0 - limit / 40.0) + 1e-4 / d_min) / (1.0 - 1e-5 / d_min);
    double v_low = 0, v_high = rest;
    const double* u0 = &bound_u_[(k - 1) * kStride];
    for (int j = 1; j <= plan_.npts; ++j) {
      const double* a = &plan_.bound_a[j * (kLevels + 2)];
      const double alpha = u0[j] + r * a[n];
      const double beta = (a[k] - a[n]) / 100.0;
      const double c = beta - bound * delta;
      const double rhs = bound * gamma - alpha;
      if (c > 0) v_high = std::min(v_high, rhs / c);
      else if (c < 0) v_low = std::max(v_low, rhs / c);
      else if (rhs < 0) v_high = -1;
      if (!(v_low <= v_high)) {
        last_t = -1;
        return;
      }
    }
    const double ta = std::floor((v_low - plan_.lo[k]) / plan_.inc) - 1;
    const double tb = std::ceil((v_high - plan_.lo[k]) / plan_.inc) + 1;
    if (ta > first_t) first_t = static_cast<int>(std::min<double>(ta, last_t + 1));
    if (tb < last_t) last_t = static_cast<int>(std::max<double>(tb, first_t - 1));
  }

  // Densest packing: below a node, S(j) = u_j/D with u_j and D linear in the
  // composition; over the compositions left (the remaining share r spread
  // over levels k..n) each ratio is smallest with all of r on one level, so
  // max over j of those minima bounds the largest S(j) from below, and so the
  // porosity. The allowance covers the 4-byte arithmetic of the porosity.
  bool prunable_densest(int k, int s) const {
    const Entry& worst = densest_.last();
    if (worst.empty || plan_.npts < 2 || k > plan_.n - 1) return false;
    if (plan_.count[k][s] < 4) return false;
    const double limit = worst.value + 1e-4;
    if (limit >= 40.0) return false;
    const double rest = (100 - s) / 100.0;
    const double d0 = bound_d_[k - 1];
    double inv_den[kLevels + 2];
    double d_min = std::numeric_limits<double>::infinity();
    for (int q = k; q <= plan_.n; ++q) {
      const double den = d0 + rest * plan_.bound_d[q];
      d_min = std::min(d_min, den);
      inv_den[q] = 1.0 / den;
    }
    if (!(d_min >= 1e-3)) return false;
    const double s_needed = 1.0 / (1.0 - limit / 40.0);
    const double relative = 1e-5 / d_min;
    const double need = (s_needed + 1e-4 / d_min) / (1.0 - relative);
    const double* u0 = &bound_u_[(k - 1) * kStride];
    for (int j = 1; j <= plan_.npts; ++j) {
      const double* a = &plan_.bound_a[j * (kLevels + 2)];
      const double u = u0[j];
      double least = std::numeric_limits<double>::infinity();
      for (int q = k; q <= plan_.n; ++q) least = std::min(least, (u + rest * a[q]) * inv_den[q]);
      if (least >= need) return true;
    }
    return false;
  }

  const Plan& plan_;
  std::atomic<std::int64_t>& done_;
  std::int64_t pending_ = 0;
  Seq seq_{};
  std::array<double, kLevels + 2> acc_{};
  std::vector<double> blend_, bound_u_;
  std::array<double, kLevels + 2> bound_d_{};
  KeptList upper_, lower_, densest_;
  double give_up_for_ = -1;
  float give_up_ = std::numeric_limits<float>::infinity();
};

SearchResult empty_result(const SearchInput& input) {
  SearchResult result;
  for (int slot = 1; slot <= 20; ++slot) {
    KeptSlot& ks = result.slots[slot];
    ks.fraction.fill(kEmptyFraction);
    ks.fraction[0] = 0;
    if (input.mode == SearchMode::DensestPacking) ks.value = kEmptyPorosity;
    else if (slot <= 10) ks.value = input.mode == SearchMode::TargetZrx ? kEmptyUpperZrx : kEmptyUpperSsa;
    else ks.value = 0;
  }
  return result;
}

void fill_slot(KeptSlot& slot, const Entry& e, int n) {
  if (e.empty) return;
  slot.value = e.value;
  for (int k = 1; k <= n; ++k) slot.fraction[k] = fraction_of_percent(e.seq[k - 1]);
}

// The nested loops as they stand, with running sums: for limits the fast
// walk does not take (negative lower limits, limits past n).
void plain_walk(const SearchInput& in, KeptList& upper, KeptList& lower, KeptList& densest,
                std::int64_t& evaluated) {
  std::array<int, kLevels + 1> p{}, sum{};
  const double w = coarse_class_weight();
  auto evaluate = [&] {
    ++evaluated;
    Entry e;
    e.empty = false;
    for (int k = 0; k < kLevels; ++k) e.seq[k] = static_cast<std::uint8_t>(std::clamp(p[k + 1], 0, 255));
    if (in.mode == SearchMode::DensestPacking) {
      float frac[qv::kMaxPoints + 2];
      const int m = std::min(in.npts, qv::kMaxPoints);
      for (int i = 1; i <= m; ++i) {
        double b = 0;
        for (int k = 1; k <= in.n; ++k) b += in.cpft[k][i] * static_cast<double>(fraction_of_percent(p[k]));
        frac[i] = static_cast<float>(static_cast<float>(b) / 100.0);
      }
      e.value = porosity_of_fractions(frac, m, w);
      if (!std::isnan(e.value)) densest.offer(e);
      return;
    }
    double acc = 0;
    for (int k = 1; k <= in.n; ++k) {
      const double f = fraction_of_percent(p[k]);
      acc += in.mode == SearchMode::TargetZrx ? f * in.zrx[k] : f * static_cast<double>(in.ssa[k]);
    }
    e.value = in.mode == SearchMode::TargetZrx ? acc : static_cast<float>(acc);
    const double target = in.mode == SearchMode::TargetZrx ? in.zrx_target : in.ssa_target;
    if (std::isnan(e.value)) return;
    if (target - e.value < 0) upper.offer(e);
    else lower.offer(e);
  };
  auto level = [&](auto& self, int k) -> void {
    const bool forced = k >= 2 && sum[k - 1] >= 100;
    const int low = forced ? 0 : in.lo[k];
    const int high = forced ? 0 : in.hi[k];
    const int passes = (high - low + in.increment) / in.increment;
    for (int t = 0, v = low; t < passes; ++t, v += in.increment) {
      p[k] = v;
      if (k < kLevels) {
        sum[k] = (k == 1 ? 0 : sum[k - 1]) + v;
        self(self, k + 1);
      } else if (sum[kLevels - 1] + v == 100) {
        evaluate();
      }
    }
  };
  level(level, 1);
}

}  // namespace

float blend_porosity(const float* cpft, int npts) {
  const int m = std::min(npts, qv::kMaxPoints);
  float frac[qv::kMaxPoints + 2];
  for (int i = 1; i <= m; ++i) frac[i] = static_cast<float>(cpft[i] / 100.0);
  return porosity_of_fractions(frac, m, coarse_class_weight());
}

SearchResult run_search_on_threads(const SearchInput& input, const ProgressFn& progress, int threads) {
  SearchResult result = empty_result(input);
  if (input.increment <= 0 || input.n < 1 || input.n > kLevels) return result;
  const bool densest_mode = input.mode == SearchMode::DensestPacking;
  KeptList upper(kUpperRule, 10, input.mode == SearchMode::TargetZrx ? kEmptyUpperZrx : kEmptyUpperSsa);
  KeptList lower(kLowerRule, 10, 0.0);
  KeptList densest(kDensestRule, 20, kEmptyPorosity);

  if (!plan_supported(input)) {
    plain_walk(input, upper, lower, densest, result.evaluated);
  } else {
    const Plan plan = make_plan(input);
    result.evaluated = plan.count[1][0];
    threads = std::max(1, threads);
    const std::vector<Task> tasks = make_tasks(plan, threads);
    threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(threads), std::max<size_t>(tasks.size(), 1)));

    std::atomic<std::int64_t> done{0};
    std::atomic<size_t> next{0};
    std::vector<Worker> workers;
    workers.reserve(static_cast<size_t>(threads));
    for (int i = 0; i < threads; ++i) workers.emplace_back(plan, done);
    std::mutex mutex;
    std::condition_variable finished;
    int running = threads;
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
      pool.emplace_back([&, i] {
        Worker& worker = workers[static_cast<size_t>(i)];
        // Modes S and Z take the tasks from the last: later compositions win
        // their ties, so lists filled from the end cut off more branches.
        for (size_t t; (t = next.fetch_add(1)) < tasks.size();)
          worker.run_task(densest_mode ? tasks[t] : tasks[tasks.size() - 1 - t]);
        worker.flush();
        std::lock_guard<std::mutex> lock(mutex);
        if (--running == 0) finished.notify_all();
      });
    }
    {
      std::unique_lock<std::mutex> lock(mutex);
      std::int64_t shown = -1;
      while (running > 0) {
        finished.wait_for(lock, std::chrono::milliseconds(40));
        if (progress) {
          const std::int64_t now = done.load(std::memory_order_relaxed);
          if (now != shown && running > 0) {
            shown = now;
            lock.unlock();
            progress(now);
            lock.lock();
          }
        }
      }
    }
    for (std::thread& t : pool) t.join();
    for (const Worker& w : workers) {
      for (int i = 0; i < 10; ++i) {
        if (!w.upper()[i].empty) upper.offer(w.upper()[i]);
        if (!w.lower()[i].empty) lower.offer(w.lower()[i]);
      }
      for (int i = 0; i < 20; ++i)
        if (!w.densest()[i].empty) densest.offer(w.densest()[i]);
    }
  }
  if (progress) progress(result.evaluated);

  if (densest_mode) {
    for (int i = 0; i < 20; ++i) fill_slot(result.slots[i + 1], densest[i], input.n);
  } else {
    for (int i = 0; i < 10; ++i) {
      fill_slot(result.slots[i + 1], upper[i], input.n);
      fill_slot(result.slots[i + 11], lower[i], input.n);
    }
  }
  return result;
}

}  // namespace traven
