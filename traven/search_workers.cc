// The walk of the enumeration: each worker thread takes nodes from the plan,
// walks them depth first with the running sums kept per level, cuts off the
// branches the bounds rule out, and keeps its own lists; the lists are
// merged by their full order at the end.
#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <vector>

#include "common/disttable.h"
#include "traven/kept_list.h"
#include "traven/search_bounds.h"
#include "traven/search_engine.h"
#include "traven/search_plan.h"
#include "traven/search_pool.h"
#include "traven/search_tails.h"

namespace traven {

namespace {

// The least number of compositions below a node for which the densest
// search weighs the grid sizes' ratios together (a small linear program)
// when no single ratio rules the branch out: below it the walk is cheaper.
constexpr std::int64_t kWeighedBranch = 512;

// How near (as a share) the bound in real numbers on a branch's largest
// S(j) must come to the worst kept porosity's for the exact bound to be
// worked out.
constexpr double kNearWorst = 1 - 1e-4;

// The least number of compositions below a node for which the densest
// search cuts the range of a branch of one powder's lots into pieces.
constexpr std::int64_t kAlikeBranch = 16;

// The largest S(j) that gives this porosity, 40*(1 - 1/S), in real numbers.
double worst_maximum(double porosity) { return porosity < 40 ? 1.0 / (1.0 - porosity / 40.0) : 1e300; }

class Worker {
 public:
  Worker(const Plan& plan, const TailTable* tails, std::atomic<std::int64_t>& done)
      : plan_(plan),
        tails_(tails),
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
    for (int k = 1; k < task.level; ++k) fix_level(k, seq_[plan_.pos(k)], true);
    if (task.sum == 100) {
      evaluate_closed(task.level - 1);
      pending_ += 1;
    } else {
      if (prunable(task.level, task.sum)) pending_ += plan_.count[static_cast<size_t>(task.level)][static_cast<size_t>(task.sum)];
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
  std::int64_t computed() const { return computed_; }

 private:
  bool densest_mode() const { return plan_.mode == SearchMode::DensestPacking; }
  bool forward() const { return densest_mode(); }
  std::int64_t count(int k, int s) const { return plan_.count[static_cast<size_t>(k)][static_cast<size_t>(s)]; }

  // Level k takes percentage v: the running sums after level k.
  void fix_level(int k, int v, bool with_bound) {
    seq_[plan_.pos(k)] = static_cast<std::uint8_t>(v);
    const double f = plan_.pct[static_cast<size_t>(v)];
    if (!densest_mode()) {
      acc_[static_cast<size_t>(k)] = acc_[static_cast<size_t>(k - 1)] + f * plan_.coef[static_cast<size_t>(k)];
      units_[static_cast<size_t>(k)] = units_[static_cast<size_t>(k - 1)] + v * plan_.units[static_cast<size_t>(k)];
      return;
    }
    const double* prev = &blend_[static_cast<size_t>((k - 1) * kStride)];
    double* cur = &blend_[static_cast<size_t>(k * kStride)];
    const double* c = &plan_.cp[static_cast<size_t>(k * kStride)];
    for (int i = 1; i <= plan_.npts; ++i) cur[i] = prev[i] + c[i] * f;
    if (with_bound) {
      const double exact = v / 100.0;
      const double* uprev = &bound_u_[static_cast<size_t>((k - 1) * kStride)];
      double* ucur = &bound_u_[static_cast<size_t>(k * kStride)];
      for (int j = 1; j <= plan_.npts; ++j)
        ucur[j] = uprev[j] + exact * plan_.bound_a[static_cast<size_t>(j * (kLevels + 2) + k)];
      bound_d_[static_cast<size_t>(k)] = bound_d_[static_cast<size_t>(k - 1)] + exact * plan_.bound_d[static_cast<size_t>(k)];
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
      seq_[plan_.pos(n)] = static_cast<std::uint8_t>(v);
      if (densest_mode()) {
        evaluate_blend(&blend_[static_cast<size_t>((n - 1) * kStride)], n, v);
      } else {
        offer_target(acc_[static_cast<size_t>(n - 1)] +
                     static_cast<double>(plan_.pct[static_cast<size_t>(v)]) * plan_.coef[static_cast<size_t>(n)]);
      }
      return;
    }
    if (tails_ && k == n - kTailLevels + 1) {
      tail_search(s);
      pending_ += count(k, s);
      if (pending_ >= (1 << 16)) flush();
      return;
    }
    if (k == n - 1) {
      if (densest_mode()) fiber_densest(s);
      else fiber_target(s);
      pending_ += count(k, s);
      if (pending_ >= (1 << 16)) flush();
      return;
    }
    const int last = plan_.last_pass(k, s);
    std::array<std::uint8_t, 101> passes;
    if (plan_.permuted && last >= 0) nearest_first(k, s, last, passes);
    for (int i = 0; i <= last; ++i) {
      const int t = plan_.permuted ? passes[static_cast<size_t>(i)] : forward() ? i : last - i;
      const int v = plan_.lo[static_cast<size_t>(k)] + t * plan_.inc;
      const int s2 = s + v;
      const std::int64_t below = count(k + 1, s2);
      if (below == 0) continue;
      fix_level(k, v, k + 1 <= n - 1);
      if (s2 == 100) {
        for (int d = k + 1; d <= n; ++d) seq_[plan_.pos(d)] = 0;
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

  // The passes of depth k in the order of how near the target their
  // branches' ranges come (those that hold it first): where the levels go
  // by ZRX, largest first, the lists then close in on the target at once.
  void nearest_first(int k, int s, int last, std::array<std::uint8_t, 101>& passes) const {
    std::array<double, 101> distance;
    const double acc = acc_[static_cast<size_t>(k - 1)];
    for (int t = 0; t <= last; ++t) {
      const int v = plan_.lo[static_cast<size_t>(k)] + t * plan_.inc;
      const int s2 = s + v;
      const double base = acc + static_cast<double>(plan_.pct[static_cast<size_t>(v)]) * plan_.coef[static_cast<size_t>(k)];
      const double low = base + plan_.tail_min[static_cast<size_t>(k + 1)][static_cast<size_t>(s2)];
      const double high = base + plan_.tail_max[static_cast<size_t>(k + 1)][static_cast<size_t>(s2)];
      distance[static_cast<size_t>(t)] = std::max({0.0, low - plan_.target, plan_.target - high});
      passes[static_cast<size_t>(t)] = static_cast<std::uint8_t>(t);
    }
    std::stable_sort(passes.begin(), passes.begin() + last + 1, [&](std::uint8_t a, std::uint8_t b) {
      return distance[a] < distance[b];
    });
  }

  // The complete composition whose levels 1..k total 100.
  void evaluate_closed(int k) {
    if (densest_mode()) {
      evaluate_blend(&blend_[static_cast<size_t>(k * kStride)], 0, 0);
    } else {
      offer_target(acc_[static_cast<size_t>(k)]);
    }
  }

  // Porosity of the blend prefix + level `last` at percentage v.
  void evaluate_blend(const double* prefix, int last, int v) {
    const int m = plan_.npts;
    float frac[qv::kMaxPoints + 2];
    if (last > 0 && v > 0) {
      const double f = plan_.pct[static_cast<size_t>(v)];
      const double* c = &plan_.cp[static_cast<size_t>(last * kStride)];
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
    ++computed_;
    if (plan_.permuted) {
      // The value as the nested loops sum it: level 1 first.
      sum = 0;
      for (int k = 1; k <= plan_.n; ++k)
        sum += static_cast<double>(plan_.pct[seq_[static_cast<size_t>(k - 1)]]) * plan_.level_coef[static_cast<size_t>(k)];
    }
    const double value = plan_.single ? static_cast<double>(static_cast<float>(sum)) : sum;
    if (std::isnan(value)) return;
    Entry e{value, seq_, false};
    if (plan_.target - value < 0) upper_.offer(e);
    else lower_.offer(e);
  }

  void offer_densest(float porosity) {
    ++computed_;
    if (std::isnan(porosity)) return;
    densest_.offer(Entry{porosity, seq_, false});
  }

  bool prunable(int k, int s) const {
    if (densest_mode()) {
      const Entry& worst = densest_.last();
      if (worst.empty || plan_.npts < 2 || k > plan_.n - 1 || count(k, s) < 4) return false;
      double reached = 0;
      if (densest_branch_outside(plan_, &bound_u_[static_cast<size_t>((k - 1) * kStride)],
                                 bound_d_[static_cast<size_t>(k - 1)], k, s, worst.value,
                                 count(k, s) >= kWeighedBranch, &reached))
        return true;
      // Where the bound in real numbers comes near the worst kept porosity,
      // the compositions left may differ from it by their rounding alone
      // (one powder's lots): then the exact bound decides.
      if (reached < kNearWorst * worst_maximum(worst.value)) return false;
      const double* prefix = &blend_[static_cast<size_t>((k - 1) * kStride)];
      const float worst_value = static_cast<float>(worst.value);
      const bool tie = densest_.tie_can_enter(seq_, k - 1);
      return densest_exact_outside(plan_, prefix, k, s, worst_value, tie) ||
             (count(k, s) >= kAlikeBranch && densest_alike_outside(plan_, prefix, k, s, worst_value, tie));
    }
    double low = 0, high = 0;
    if (!target_window(plan_, upper_, lower_, seq_, k - 1, low, high)) return true;
    const double acc = acc_[static_cast<size_t>(k - 1)];
    return target_branch_outside(plan_, acc, k, s, low, high) ||
           target_lattice_outside(plan_, acc, units_[static_cast<size_t>(k - 1)], k, s, low, high);
  }

  // The last four levels of a target search: the completions whose sum can
  // give a value in the window, found in the sorted table of tails, are
  // worked out as the walk would (the same sums in the same order; a
  // level at 0 adds nothing).
  void tail_search(int s) {
    const int k = plan_.n - kTailLevels + 1;
    double low = 0, high = 0;
    if (!target_window(plan_, upper_, lower_, seq_, k - 1, low, high)) return;
    const double acc = acc_[static_cast<size_t>(k - 1)];
    const int rest = 100 - s;
    // The sums whose stored value lies in [low, high]: for 4-byte values,
    // those that round to them, from half-way to the value below low to
    // half-way to the value above high.
    double a = low, b = high;
    if (plan_.single) {
      a = (next_down(low, true) + low) / 2;
      b = (high + next_up(high, true)) / 2;
    }
    const double allow = (std::fabs(acc) + rest / 100.0 * plan_.coef_abs[static_cast<size_t>(k)]) * 0x1p-47 + 1e-300;
    const std::vector<TailTable::Tail>& tails = tails_->tails(rest);
    auto it = std::lower_bound(tails.begin(), tails.end(), a - acc - allow,
                               [](const TailTable::Tail& t, double v) { return t.sum < v; });
    const double end = b - acc + allow;
    for (; it != tails.end() && it->sum <= end; ++it) {
      double sum = acc;
      for (int j = 0; j < kTailLevels; ++j) {
        const int v = it->percent[static_cast<size_t>(j)];
        seq_[plan_.pos(k + j)] = static_cast<std::uint8_t>(v);
        sum += static_cast<double>(plan_.pct[static_cast<size_t>(v)]) * plan_.coef[static_cast<size_t>(k + j)];
      }
      offer_target(sum);
    }
  }

  // The last two levels of a target search: level n-1 takes v, level n the
  // rest; only the passes whose value can lie in the window are evaluated.
  void fiber_target(int s) {
    const int n = plan_.n;
    const int k = n - 1;
    double low = 0, high = 0;
    if (!target_window(plan_, upper_, lower_, seq_, k - 1, low, high)) return;
    const double acc = acc_[static_cast<size_t>(k - 1)];
    int first_t = 0, last_t = 0;
    if (!target_fiber_passes(plan_, acc, s, low, high, first_t, last_t)) return;
    const int rest = 100 - s;
    const double c1 = plan_.coef[static_cast<size_t>(k)], c2 = plan_.coef[static_cast<size_t>(n)];
    for (int t = last_t; t >= first_t; --t) {
      const int v = plan_.lo[static_cast<size_t>(k)] + t * plan_.inc;
      const int w = rest - v;
      if (w != 0 && !plan_.member(n, w)) continue;
      seq_[plan_.pos(k)] = static_cast<std::uint8_t>(v);
      seq_[plan_.pos(n)] = static_cast<std::uint8_t>(w);
      const double sum = acc + static_cast<double>(plan_.pct[static_cast<size_t>(v)]) * c1;
      offer_target(w == 0 ? sum : sum + static_cast<double>(plan_.pct[static_cast<size_t>(w)]) * c2);
    }
  }

  // The last two levels of a densest-packing search: only the passes of
  // level n-1 whose porosity can enter the list are evaluated.
  void fiber_densest(int s) {
    const int n = plan_.n;
    const int k = n - 1;
    int first_t = 0;
    int last_t = plan_.last_pass(k, s);
    const int rest = 100 - s;
    const int m = plan_.npts;
    if (last_t < 0) return;
    const Entry& worst = densest_.last();
    if (!worst.empty && plan_.npts >= 2)
      densest_fiber_passes(plan_, &bound_u_[static_cast<size_t>((k - 1) * kStride)],
                           bound_d_[static_cast<size_t>(k - 1)], rest, worst.value, first_t, last_t);
    const double* prefix = &blend_[static_cast<size_t>((k - 1) * kStride)];
    const double* c1 = &plan_.cp[static_cast<size_t>(k * kStride)];
    const double* c2 = &plan_.cp[static_cast<size_t>(n * kStride)];
    float frac[qv::kMaxPoints + 2];
    for (int t = first_t; t <= last_t; ++t) {
      const int v = plan_.lo[static_cast<size_t>(k)] + t * plan_.inc;
      const int w = rest - v;
      if (w != 0 && !plan_.member(n, w)) continue;
      seq_[plan_.pos(k)] = static_cast<std::uint8_t>(v);
      seq_[plan_.pos(n)] = static_cast<std::uint8_t>(w);
      const double f1 = plan_.pct[static_cast<size_t>(v)], f2 = plan_.pct[static_cast<size_t>(w)];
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

  const Plan& plan_;
  const TailTable* tails_;
  std::atomic<std::int64_t>& done_;
  std::int64_t pending_ = 0;
  std::int64_t computed_ = 0;
  Seq seq_{};
  std::array<double, kLevels + 2> acc_{};
  std::array<std::int64_t, kLevels + 2> units_{};
  std::vector<double> blend_, bound_u_;
  std::array<double, kLevels + 2> bound_d_{};
  KeptList upper_, lower_, densest_;
  double give_up_for_ = -1;
  float give_up_ = std::numeric_limits<float>::infinity();
};

// The tasks of a search whose levels go by ZRX, in the order of how near the
// target their ranges come, those that hold it first (the kept lists take
// compositions in any order).
void order_tasks_nearest_first(const Plan& plan, std::vector<Task>& tasks) {
  std::vector<std::pair<double, size_t>> keyed;
  keyed.reserve(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) {
    const Task& task = tasks[i];
    double acc = 0;
    for (int d = 1; d < task.level; ++d)
      acc += static_cast<double>(plan.pct[task.prefix[plan.pos(d)]]) * plan.coef[static_cast<size_t>(d)];
    const double low = acc + plan.tail_min[static_cast<size_t>(task.level)][static_cast<size_t>(task.sum)];
    const double high = acc + plan.tail_max[static_cast<size_t>(task.level)][static_cast<size_t>(task.sum)];
    keyed.emplace_back(std::max({0.0, low - plan.target, plan.target - high}), i);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Task> sorted;
  sorted.reserve(tasks.size());
  for (const auto& [distance, i] : keyed) sorted.push_back(tasks[i]);
  tasks.swap(sorted);
}

SearchResult empty_result(const SearchInput& input) {
  SearchResult result;
  for (int slot = 1; slot <= 20; ++slot) {
    KeptSlot& ks = result.slots[static_cast<size_t>(slot)];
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
  for (int k = 1; k <= n; ++k) slot.fraction[static_cast<size_t>(k)] = fraction_of_percent(e.seq[static_cast<size_t>(k - 1)]);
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
  if (!plan_supported(input)) return result;
  const bool densest_mode = input.mode == SearchMode::DensestPacking;
  KeptList upper(kUpperRule, 10, input.mode == SearchMode::TargetZrx ? kEmptyUpperZrx : kEmptyUpperSsa);
  KeptList lower(kLowerRule, 10, 0.0);
  KeptList densest(kDensestRule, 20, kEmptyPorosity);

  const Plan plan = make_plan(input);
  result.evaluated = plan.count[1][0];
  threads = std::max(1, threads);
  std::vector<Task> tasks = make_tasks(plan, threads);
  if (plan.permuted) order_tasks_nearest_first(plan, tasks);
  threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(threads), std::max<size_t>(tasks.size(), 1)));

  std::atomic<std::int64_t> done{0};
  std::atomic<size_t> next{0};
  std::vector<Worker> workers;
  workers.reserve(static_cast<size_t>(threads));
  std::unique_ptr<TailTable> tails;
  if (TailTable::wanted(plan)) tails = std::make_unique<TailTable>(plan);
  for (int i = 0; i < threads; ++i) workers.emplace_back(plan, tails.get(), done);
  run_worker_threads(
      threads,
      [&](int i) {
        Worker& worker = workers[static_cast<size_t>(i)];
        // Modes S and Z take the tasks from the last: later compositions win
        // their ties, so lists filled from the end cut off more branches.
        for (size_t t; (t = next.fetch_add(1)) < tasks.size();)
          worker.run_task(densest_mode || plan.permuted ? tasks[t] : tasks[tasks.size() - 1 - t]);
        worker.flush();
      },
      [&] { return done.load(std::memory_order_relaxed); }, progress);
  for (const Worker& w : workers) {
    upper.merge(w.upper());
    lower.merge(w.lower());
    densest.merge(w.densest());
    result.computed += w.computed();
  }
  if (progress) progress(result.evaluated);

  if (densest_mode) {
    for (int i = 0; i < 20; ++i) fill_slot(result.slots[static_cast<size_t>(i + 1)], densest[i], input.n);
  } else {
    for (int i = 0; i < 10; ++i) {
      fill_slot(result.slots[static_cast<size_t>(i + 1)], upper[i], input.n);
      fill_slot(result.slots[static_cast<size_t>(i + 11)], lower[i], input.n);
    }
  }
  return result;
}

}  // namespace traven
