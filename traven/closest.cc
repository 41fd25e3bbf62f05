#include "traven/closest.h"

#include <Eigen/Dense>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "traven/kept_list.h"
#include "traven/level_loops.h"
#include "traven/search_cpus.h"
#include "traven/search_engine.h"
#include "traven/search_pool.h"

namespace traven {

namespace {

constexpr int kStride = qv::kMaxPoints + 2;
constexpr double kInf = std::numeric_limits<double>::infinity();

using Vec = ShareVector;  // 0-based over the distributions

using SmallMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, kLevels + 1, kLevels + 1>;
using SmallVector = Eigen::Matrix<double, Eigen::Dynamic, 1, 0, kLevels + 1, 1>;

// The 20 compositions of least deviation, lowest first, equal deviations
// in the order of enumeration. A composition may be offered more than once
// (the ones tried first around the real optimum are met again in the walk);
// it is kept once.
class ClosestList {
 public:
  // True when the entry went in.
  bool offer(const Entry& e) {
    if (!goes_before(kDensestRule, e, list_.last())) return false;
    for (int i = 0; i < KeptList::kMaxSlots; ++i)
      if (!list_[i].empty && list_[i].seq == e.seq) return false;
    list_.offer(e);
    return true;
  }
  double worst() const { return list_.last().empty ? kInf : list_.last().value; }
  const Entry& operator[](int i) const { return list_[i]; }

 private:
  KeptList list_{kDensestRule, KeptList::kMaxSlots, kInf};
};

// Everything the workers share.
struct Plan : LevelLoops {
  int npts = 0;
  IntArray<double, kLevels + 2> upper{};  // the relaxation's upper bound of each share, HI/100
  std::vector<double> cp;  // cp[k*kStride + i] = CPFT(k,i)
  IntArray<double, kStride> target{};
  // The sum of squares as a quadratic in the fractions: x'Gx - 2h'x + tt.
  BoxSumProblem quad;
  double tt = 0;
  // How far the sum of squares of stored (4-byte) fractions can lie from
  // that of the exact percentages, as a distance in CPFT points; and the
  // allowance for rounding in the quadratic's evaluation.
  double fraction_shift = 0;
  double margin = 0;

  // Whether the enumeration visits this composition.
  bool visited(const Seq& p) const {
    int s = 0;
    for (int k = 1; k <= kLevels; ++k) {
      const int v = at(p, k - 1);
      if (s >= 100 || k > n) {
        if (v != 0) return false;
      } else if (!member(k, v)) {
        return false;
      }
      s += v;
    }
    return s == 100;
  }

  double quadratic(const Vec& x) const {
    double s = tt;
    for (int a = 0; a < n; ++a) {
      double row = 0;
      for (int b = 0; b < n; ++b) row += quad.g[a][b] * x[b];
      s += x[a] * (row - 2 * quad.h[a]);
    }
    return s;
  }
  void gradient(const Vec& x, Vec& grad) const {
    for (int a = 0; a < n; ++a) {
      double row = 0;
      for (int b = 0; b < n; ++b) row += quad.g[a][b] * x[b];
      grad[a] = 2 * (row - quad.h[a]);
    }
  }

  // The least sum of squares a real composition can have once a kept
  // deviation `worst` is to be beaten or tied by a stored composition.
  double threshold(double worst) const {
    if (!(worst < kInf)) return kInf;
    const double root = std::sqrt(worst * worst * npts) * (1 + 1e-12) + fraction_shift;
    return root * root + margin;
  }
};

Plan make_plan(const ClosestInput& in) {
  Plan plan;
  plan.n = in.n;
  plan.inc = in.increment;
  plan.npts = in.npts;
  for (int k = 1; k <= plan.n; ++k) {
    plan.lo[k] = at(in.lo, k);
    plan.passes[k] = std::max(0, (at(in.hi, k) - at(in.lo, k) + in.increment) / in.increment);
    plan.upper[k] = std::clamp(at(in.hi, k), 0, 100) / 100.0;
  }
  plan.count_compositions();
  plan.cp.assign(static_cast<size_t>(kLevels + 2) * kStride, 0.0);
  for (int k = 1; k <= plan.n; ++k)
    for (int i = 1; i <= plan.npts; ++i) plan.cp.data()[k * kStride + i] = at(at(in.cpft, k), i);
  for (int i = 1; i <= plan.npts; ++i) plan.target[i] = at(in.target, i);

  BoxSumProblem& q = plan.quad;
  q.m = plan.n;
  double scale = 0;
  for (int a = 0; a < plan.n; ++a) {
    for (int b = 0; b < plan.n; ++b) {
      double s = 0;
      for (int i = 1; i <= plan.npts; ++i) s += plan.cp.data()[(a + 1) * kStride + i] * plan.cp.data()[(b + 1) * kStride + i];
      q.g[a][b] = s;
    }
    double s = 0;
    for (int i = 1; i <= plan.npts; ++i) s += plan.cp.data()[(a + 1) * kStride + i] * plan.target[i];
    q.h[a] = s;
    scale = std::max(scale, q.g[a][a]);
  }
  for (int i = 1; i <= plan.npts; ++i) plan.tt += plan.target[i] * plan.target[i];
  scale = std::max(scale, plan.tt);
  q.total = 1;

  // A stored fraction differs from its percentage over 100 by half a unit
  // of the 4-byte value at most; the blend moves by that times each CPFT
  // column's length.
  double shift = 0;
  for (int p = 0; p <= 100; ++p)
    shift = std::max(shift, std::fabs(static_cast<double>(plan.pct[p]) - p / 100.0));
  double moved = 0;
  for (int a = 0; a < plan.n; ++a) moved += std::sqrt(q.g[a][a]);
  plan.fraction_shift = 2 * shift * moved + 1e-9;
  // The quadratic's terms are each good to a few units in the 14th digit of
  // the largest of them.
  plan.margin = 1e-12 * scale + 1e-300;
  return plan;
}

// A node handed to a worker: levels 1..level-1 fixed, their total, and the
// best real composition below it with its sum of squares and bound.
struct Task {
  Seq prefix{};
  int level = 1;
  int sum = 0;
  Vec x{};
  double q = 0;
  double bound = 0;
};

class Worker {
 public:
  Worker(const Plan& plan, std::atomic<std::int64_t>& done, std::atomic<double>& shared)
      : plan_(plan), done_(done), shared_(shared), blend_(static_cast<size_t>(kLevels + 2) * kStride, 0.0) {}

  void seed(const ClosestList& list) { list_ = list; }
  const ClosestList& list() const { return list_; }
  std::vector<Task>& tasks() { return tasks_; }

  // The root's relaxation and then, down to `collect_level`, the nodes that
  // may hold kept compositions, gathered as tasks.
  void collect(int collect_level) {
    collect_level_ = collect_level;
    Vec x{};
    for (int a = 0; a < plan_.n; ++a) x[a] = 1.0 / plan_.n;
    double q = 0;
    const double bound = node_bound(1, x, q);
    if (bound > threshold()) return;
    if (collect_level == 1) {
      tasks_.push_back(Task{seq_, 1, 0, x, q, bound});
      return;
    }
    expand(1, 0, x, q);
  }

  void run_task(const Task& task) {
    collect_level_ = 0;
    seq_ = task.prefix;
    for (int k = 1; k < task.level; ++k) fix_level(k, at(seq_, k - 1));
    if (task.bound > threshold()) {
      pending_ += plan_.count[task.level][task.sum];
    } else {
      expand(task.level, task.sum, task.x, task.q);
    }
    flush();
  }

  void flush() {
    if (pending_ != 0) done_.fetch_add(pending_, std::memory_order_relaxed);
    pending_ = 0;
  }

 private:
  double threshold() const { return plan_.threshold(std::min(list_.worst(), shared_.load(std::memory_order_relaxed))); }

  void fix_level(int k, int v) {
    at(seq_, k - 1) = static_cast<std::uint8_t>(v);
    fixed_[k - 1] = v / 100.0;
    const double f = plan_.pct[v];
    const double* prev = &blend_.data()[(k - 1) * kStride];
    double* cur = &blend_.data()[k * kStride];
    const double* c = &plan_.cp.data()[k * kStride];
    for (int i = 1; i <= plan_.npts; ++i) cur[i] = prev[i] + c[i] * f;
  }

  // The least sum of squares of the real compositions below the node whose
  // levels 1..k-1 are fixed: levels k..n between 0 and HI, all totalling 1.
  // x is the start on entry and the relaxation's best on return (q its sum
  // of squares). The bound holds whatever x the solver returns: a convex
  // function lies above its tangent plane at any point.
  double node_bound(int k, Vec& x, double& q) {
    BoxSumProblem& p = problem_;
    p = plan_.quad;
    for (int a = 0; a < plan_.n; ++a) {
      if (a < k - 1) {
        p.lower[a] = p.upper[a] = fixed_[a];
      } else {
        p.lower[a] = 0;
        p.upper[a] = plan_.upper[a + 1];
      }
    }
    if (!solve_box_sum(p, x)) return kInf;
    q = plan_.quadratic(x);
    Vec grad{};
    plan_.gradient(x, grad);
    // The least of the tangent plane over the relaxation's set: every share
    // at its lower bound, the rest filled in order of rising slope.
    double bound = q;
    double room = 1;
    IntArray<int, kLevels> order{};
    int m = 0;
    for (int a = 0; a < plan_.n; ++a) {
      room -= p.lower[a];
      bound += grad[a] * (p.lower[a] - x[a]);
      if (p.upper[a] > p.lower[a]) order[m++] = a;
    }
    std::sort(order.v, order.v + m, [&](int a, int b) { return grad[a] < grad[b]; });
    for (int j = 0; j < m && room > 0; ++j) {
      const int a = order[j];
      const double add = std::min(room, p.upper[a] - p.lower[a]);
      bound += grad[a] * add;
      room -= add;
    }
    return bound;
  }

  double leaf(const double* prefix, int k1, double f1, int k2, double f2) const {
    const double* c1 = &plan_.cp.data()[k1 * kStride];
    const double* c2 = &plan_.cp.data()[k2 * kStride];
    double s = 0;
    for (int i = 1; i <= plan_.npts; ++i) {
      double b = prefix[i];
      if (k1 > 0) b += c1[i] * f1;
      if (k2 > 0) b += c2[i] * f2;
      const double d = b - plan_.target[i];
      s += d * d;
    }
    return std::sqrt(s / plan_.npts);
  }

  void offer(double value) {
    Entry e;
    e.value = value;
    e.seq = seq_;
    e.empty = false;
    if (!list_.offer(e)) return;
    const double worst = list_.worst();
    double seen = shared_.load(std::memory_order_relaxed);
    while (worst < seen && !shared_.compare_exchange_weak(seen, worst, std::memory_order_relaxed)) {
    }
  }

  // Level k's percentages below a node whose levels above total s, walked
  // outward from the relaxation's best share. Along one level the least sum
  // of squares below each child is convex in its share, so once a child's
  // bound is past the threshold and past the node's own best, every child
  // further out is too.
  void expand(int k, int s, const Vec& xnode, double qnode) {
    const int n = plan_.n;
    if (k >= n - 1 && collect_level_ != k) {
      fiber(s);
      return;
    }
    const int last = plan_.last_pass(k, s);
    if (last < 0) return;
    const double tstar = (100 * xnode[k - 1] - plan_.lo[k]) / plan_.inc;
    const int up0 = std::clamp(static_cast<int>(std::ceil(tstar)), 0, last);
    for (int dir = 0; dir < 2; ++dir) {
      const int step = dir == 0 ? 1 : -1;
      for (int t = dir == 0 ? up0 : up0 - 1; t >= 0 && t <= last; t += step) {
        const int v = plan_.lo[k] + t * plan_.inc;
        const int s2 = s + v;
        const std::int64_t below = plan_.count[k + 1][s2];
        if (below == 0) continue;
        fix_level(k, v);
        Vec x = xnode;
        x[k - 1] = v / 100.0;
        if (s2 == 100) {
          for (int j = k; j < kLevels; ++j) at(seq_, j) = 0;
          for (int a = k; a < n; ++a) x[a] = 0;
          offer(leaf(&blend_.data()[k * kStride], 0, 0, 0, 0));
          pending_ += 1;
          continue;
        }
        double q = 0;
        const double bound = node_bound(k + 1, x, q);
        if (bound > threshold()) {
          pending_ += below;
          if (bound > qnode + plan_.margin) {
            for (int u = t + step; u >= 0 && u <= last; u += step) pending_ += plan_.count[k + 1][s + plan_.lo[k] + u * plan_.inc];
            break;
          }
          continue;
        }
        if (k + 1 == collect_level_) {
          tasks_.push_back(Task{seq_, k + 1, s2, x, q, bound});
          continue;
        }
        expand(k + 1, s2, x, q);
        if (pending_ >= (1 << 16)) flush();
      }
    }
    at(seq_, k - 1) = 0;
  }

  // The last two levels: level n-1 takes v, level n the rest. The sum of
  // squares is a quadratic in v, computed rather than walked, and only the
  // shares where it can reach the threshold are evaluated.
  void fiber(int s) {
    const int n = plan_.n;
    const int k = n - 1;
    const int last = plan_.last_pass(k, s);
    if (last < 0) return;
    const int rest = 100 - s;
    Vec base{};
    for (int a = 0; a < k - 1; ++a) base[a] = fixed_[a];
    base[n - 1] = rest / 100.0;
    Vec grad{};
    plan_.gradient(base, grad);
    const double q0 = plan_.quadratic(base);
    const double q1 = (grad[k - 1] - grad[n - 1]) / 100;
    const double q2 = (plan_.quad.g[k - 1][k - 1] - 2 * plan_.quad.g[k - 1][n - 1] + plan_.quad.g[n - 1][n - 1]) / 1e4;
    const double v_low = plan_.lo[k], v_high = plan_.lo[k] + last * plan_.inc;
    double vc = q2 > 0 ? -q1 / (2 * q2) : (q1 > 0 ? v_low : v_high);
    vc = std::clamp(vc, v_low, v_high);
    const double qc = q0 + vc * (q1 + vc * q2);
    const double* prefix = &blend_.data()[(k - 1) * kStride];
    const int up0 = std::clamp(static_cast<int>(std::ceil((vc - plan_.lo[k]) / plan_.inc)), 0, last);
    for (int dir = 0; dir < 2; ++dir) {
      const int step = dir == 0 ? 1 : -1;
      for (int t = dir == 0 ? up0 : up0 - 1; t >= 0 && t <= last; t += step) {
        const int v = plan_.lo[k] + t * plan_.inc;
        const int w = rest - v;
        if (w != 0 && !plan_.member(n, w)) continue;
        const double q = q0 + v * (q1 + v * q2);
        if (q > threshold()) {
          if (q2 > 0 && q > qc + plan_.margin) break;
          continue;
        }
        at(seq_, k - 1) = static_cast<std::uint8_t>(v);
        at(seq_, n - 1) = static_cast<std::uint8_t>(w);
        offer(w == 0 ? leaf(prefix, k, plan_.pct[v], 0, 0) : leaf(prefix, k, plan_.pct[v], n, plan_.pct[w]));
      }
    }
    at(seq_, k - 1) = 0;
    at(seq_, n - 1) = 0;
    pending_ += plan_.count[k][s];
  }

  const Plan& plan_;
  std::atomic<std::int64_t>& done_;
  std::atomic<double>& shared_;
  std::int64_t pending_ = 0;
  Seq seq_{};
  Vec fixed_{};
  std::vector<double> blend_;
  ClosestList list_;
  BoxSumProblem problem_;
  int collect_level_ = 0;
  std::vector<Task> tasks_;
};

// The lattice compositions around the real optimum: it rounded to the
// increment, and every move of one increment from one distribution to
// another from there. They fill the kept list before the walk, so that
// branches are cut from the start.
std::vector<Seq> seeds(const Plan& plan, const ContinuousOptimum& best) {
  std::vector<Seq> out;
  if (!best.feasible) return out;
  const int n = plan.n;
  Seq p{};
  int total = 0;
  for (int k = 1; k <= n; ++k) {
    if (plan.passes[k] <= 0) return out;
    const double t = std::round((100 * best.fraction[k] - plan.lo[k]) / plan.inc);
    const int v = plan.lo[k] + plan.inc * std::clamp(static_cast<int>(t), 0, plan.passes[k] - 1);
    at(p, k - 1) = static_cast<std::uint8_t>(v);
    total += v;
  }
  // Bring the total to 100 one increment at a time, where the limits allow.
  for (int guard = 0; total != 100 && guard < 1000; ++guard) {
    const int step = total < 100 ? plan.inc : -plan.inc;
    int pick = -1;
    double gap = -kInf;
    for (int k = 1; k <= n; ++k) {
      const int v = at(p, k - 1) + step;
      if (!plan.member(k, v)) continue;
      const double want = (100 * best.fraction[k] - at(p, k - 1)) * (step > 0 ? 1 : -1);
      if (want > gap) {
        gap = want;
        pick = k;
      }
    }
    if (pick < 0) return out;
    at(p, pick - 1) = static_cast<std::uint8_t>(at(p, pick - 1) + step);
    total += step;
  }
  if (!plan.visited(p)) return out;
  out.push_back(p);
  for (int a = 1; a <= n; ++a) {
    for (int b = 1; b <= n; ++b) {
      if (a == b) continue;
      Seq q = p;
      if (at(q, a - 1) < plan.inc) continue;
      at(q, a - 1) = static_cast<std::uint8_t>(at(q, a - 1) - plan.inc);
      at(q, b - 1) = static_cast<std::uint8_t>(at(q, b - 1) + plan.inc);
      if (plan.visited(q)) out.push_back(q);
    }
  }
  return out;
}

double seq_deviation(const Plan& plan, const Seq& p) {
  double s = 0;
  for (int i = 1; i <= plan.npts; ++i) {
    double b = 0;
    for (int k = 1; k <= plan.n; ++k) b += plan.cp.data()[k * kStride + i] * static_cast<double>(plan.pct[at(p, k - 1)]);
    const double d = b - plan.target[i];
    s += d * d;
  }
  return std::sqrt(s / plan.npts);
}

// The step from x to the best point of the face where the shares listed in
// `free` move and the others stay: the last free share takes up what the
// others move, and the reduced system is solved by Eigen's LDLT, which
// takes a semidefinite matrix (identical distributions).
Vec face_step(const BoxSumProblem& p, const IntArray<int, kMaxDistributions + 1>& free, int f, const Vec& grad) {
  Vec d{};
  const int r = f - 1;
  const int z = free[r];
  SmallMatrix h(r, r);
  SmallVector g(r);
  for (int i = 0; i < r; ++i) {
    const int a = free[i];
    g(i) = grad[a] - grad[z];
    for (int j = 0; j < r; ++j) {
      const int b = free[j];
      h(i, j) = 2 * (p.g[a][b] - p.g[a][z] - p.g[z][b] + p.g[z][z]);
    }
  }
  double diagonal = 0;
  for (int i = 0; i < r; ++i) diagonal = std::max(diagonal, h(i, i));
  for (int i = 0; i < r; ++i) h(i, i) += 1e-14 * diagonal;  // the least step where the face is flat
  const SmallVector y = h.ldlt().solve(-g);
  for (int i = 0; i < r; ++i) {
    d[free[i]] = std::isfinite(y(i)) ? y(i) : 0;
    d[z] -= d[free[i]];
  }
  return d;
}

}  // namespace

bool solve_box_sum(const BoxSumProblem& p, ShareVector& x, double* multiplier) {
  const int m = p.m;
  double sum_lower = 0, sum_upper = 0;
  for (int a = 0; a < m; ++a) {
    if (!(p.lower[a] <= p.upper[a])) return false;
    sum_lower += p.lower[a];
    sum_upper += p.upper[a];
  }
  const double slack = 1e-12 * (1 + std::fabs(p.total));
  if (sum_lower > p.total + slack || sum_upper < p.total - slack) return false;

  // Into the feasible set: within the bounds, then the total made up.
  double sum = 0;
  for (int a = 0; a < m; ++a) {
    x[a] = std::clamp(x[a], p.lower[a], p.upper[a]);
    sum += x[a];
  }
  for (int a = 0; a < m && sum != p.total; ++a) {
    const double want = p.total - sum;
    const double moved = want > 0 ? std::min(want, p.upper[a] - x[a]) : std::max(want, p.lower[a] - x[a]);
    x[a] += moved;
    sum += moved;
  }

  enum State : std::uint8_t { kFree, kLower, kUpper };
  IntArray<State, kMaxDistributions + 1> state{};
  for (int a = 0; a < m; ++a)
    state[a] = x[a] <= p.lower[a] ? kLower : x[a] >= p.upper[a] ? kUpper : kFree;

  double scale = 1;
  for (int a = 0; a < m; ++a) scale = std::max({scale, std::fabs(p.h[a]), p.g[a][a]});
  const double tolerance = 1e-11 * scale;

  Vec grad{};
  double nu = 0;
  int released = -1;  // the share last let go from its bound
  bool face_done = false;
  bool state_was_lower = false;
  for (int iteration = 0; iteration < 200; ++iteration) {
    for (int a = 0; a < m; ++a) {
      double row = 0;
      for (int b = 0; b < m; ++b) row += p.g[a][b] * x[b];
      grad[a] = 2 * (row - p.h[a]);
    }
    IntArray<int, kMaxDistributions + 1> free{};
    int f = 0;
    for (int a = 0; a < m; ++a)
      if (state[a] == kFree) free[f++] = a;

    // The step to the best point of the current face.
    Vec d{};
    bool moving = false;
    // After a full step the point is the best of its face: a further step
    // there would only chase rounding.
    if (f >= 2 && !face_done) {
      d = face_step(p, free, f, grad);
      double largest = 0;
      for (int i = 0; i < f; ++i) largest = std::max(largest, std::fabs(d[free[i]]));
      moving = largest > 1e-13;  // fractions; a smaller step is rounding
    }
    if (moving) {
      // Does the step lower the function at all? A step that doesn't is
      // rounding; the face is then done.
      double slope = 0, curve = 0;
      for (int i = 0; i < f; ++i) {
        const int a = free[i];
        slope += grad[a] * d[a];
        for (int j = 0; j < f; ++j) curve += d[a] * p.g[a][free[j]] * d[free[j]];
      }
      moving = slope + curve < 0;
    }
    if (moving) {
      double alpha = 1;
      int block = -1;
      for (int i = 0; i < f; ++i) {
        const int a = free[i];
        double t = kInf;
        if (d[a] < 0) t = (p.lower[a] - x[a]) / d[a];
        if (d[a] > 0) t = (p.upper[a] - x[a]) / d[a];
        if (t < alpha) {
          alpha = std::max(0.0, t);
          block = a;
        }
      }
      if (block >= 0 && block == released && alpha <= 0) {
        // The share just let go would be held again at once (a face on
        // which the function is flat in some direction gives a step of no
        // use). Move it alone against the free share with the most room,
        // along the line that its multiplier says goes down.
        int z = -1;
        const bool up = state_was_lower;
        double room = 0;
        for (int i = 0; i < f; ++i) {
          const int a = free[i];
          if (a == block) continue;
          const double r = up ? x[a] - p.lower[a] : p.upper[a] - x[a];
          if (r > room) {
            room = r;
            z = a;
          }
        }
        if (z < 0) break;
        const double sign = up ? 1 : -1;
        const double slope = sign * (grad[block] - grad[z]);
        const double curve = p.g[block][block] - 2 * p.g[block][z] + p.g[z][z];
        double t = std::min(room, up ? p.upper[block] - x[block] : x[block] - p.lower[block]);
        if (curve > 0) t = std::min(t, -slope / (2 * curve));
        if (!(slope < 0) || !(t > 0)) break;
        x[block] += sign * t;
        x[z] -= sign * t;
        if (x[z] <= p.lower[z] || x[z] >= p.upper[z]) {
          x[z] = up ? p.lower[z] : p.upper[z];
          state[z] = up ? kLower : kUpper;
        }
        released = -1;
        continue;
      }
      released = -1;
      for (int i = 0; i < f; ++i) x[free[i]] += alpha * d[free[i]];
      face_done = block < 0;
      if (block >= 0) {
        x[block] = d[block] < 0 ? p.lower[block] : p.upper[block];
        state[block] = d[block] < 0 ? kLower : kUpper;
      }
      continue;
    }

    // At the best of the face: the sum's multiplier, then the share at a
    // bound whose multiplier has the wrong sign is let go.
    if (f >= 1) {
      nu = 0;
      for (int i = 0; i < f; ++i) nu -= grad[free[i]];
      nu /= f;
    } else {
      double low = -kInf, high = kInf;
      for (int a = 0; a < m; ++a) {
        if (p.lower[a] == p.upper[a]) continue;
        if (state[a] == kLower) low = std::max(low, -grad[a]);
        if (state[a] == kUpper) high = std::min(high, -grad[a]);
      }
      nu = std::isfinite(low) ? (std::isfinite(high) ? (std::min(low, high) + std::max(low, high)) / 2 : low)
                              : (std::isfinite(high) ? high : 0);
      if (low > high) nu = low;  // the one bound at `low` stays; another goes
    }
    int release = -1;
    double worst = tolerance;
    for (int a = 0; a < m; ++a) {
      if (p.lower[a] == p.upper[a]) continue;
      const double lambda = grad[a] + nu;
      if (state[a] == kLower && -lambda > worst) {
        worst = -lambda;
        release = a;
      }
      if (state[a] == kUpper && lambda > worst) {
        worst = lambda;
        release = a;
      }
    }
    if (release < 0) break;
    face_done = false;
    state_was_lower = state[release] == kLower;
    state[release] = kFree;
    released = release;
  }
  // One more step on the final face takes out what rounding left of the
  // last solve, as far as the bounds allow.
  for (int polish = 0; polish < 2; ++polish) {
    IntArray<int, kMaxDistributions + 1> free{};
    int f = 0;
    for (int a = 0; a < m; ++a)
      if (state[a] == kFree) free[f++] = a;
    if (f < 2) break;
    for (int a = 0; a < m; ++a) {
      double row = 0;
      for (int b = 0; b < m; ++b) row += p.g[a][b] * x[b];
      grad[a] = 2 * (row - p.h[a]);
    }
    const Vec d = face_step(p, free, f, grad);
    double alpha = 1;
    for (int i = 0; i < f; ++i) {
      const int a = free[i];
      if (d[a] < 0) alpha = std::min(alpha, (p.lower[a] - x[a]) / d[a]);
      if (d[a] > 0) alpha = std::min(alpha, (p.upper[a] - x[a]) / d[a]);
    }
    for (int i = 0; i < f; ++i) x[free[i]] += std::max(0.0, alpha) * d[free[i]];
  }
  if (multiplier) *multiplier = nu;
  return true;
}

double rms_deviation(const ClosestInput& in, const double* fraction) {
  double s = 0;
  for (int i = 1; i <= in.npts; ++i) {
    double b = 0;
    for (int k = 1; k <= in.n; ++k) b += fraction[k] * static_cast<double>(at(at(in.cpft, k), i));
    const double d = b - static_cast<double>(at(in.target, i));
    s += d * d;
  }
  return std::sqrt(s / in.npts);
}

ContinuousOptimum continuous_optimum(const ClosestInput& in) {
  ContinuousOptimum best;
  if (in.n < 1 || in.n > kMaxDistributions || in.npts < 1) return best;
  const Plan plan = make_plan(in);
  BoxSumProblem p = plan.quad;
  for (int a = 0; a < in.n; ++a) {
    p.lower[a] = at(in.lo, a + 1) / 100.0;
    p.upper[a] = at(in.hi, a + 1) / 100.0;
  }
  Vec x{};
  for (int a = 0; a < in.n; ++a) x[a] = p.lower[a];
  if (!solve_box_sum(p, x)) return best;
  best.feasible = true;
  for (int k = 1; k <= in.n; ++k) best.fraction[k] = x[k - 1];
  best.rms = rms_deviation(in, best.fraction.v);
  return best;
}

SearchResult closest_search(const ClosestInput& input, const ProgressFn& progress, int threads) {
  SearchResult result;
  for (int slot = 1; slot <= 20; ++slot) {
    at(result.slots, slot).fraction.fill(kEmptyFraction);
    at(result.slots, slot).fraction[0] = 0;
    at(result.slots, slot).value = kInf;
  }
  if (input.increment <= 0 || input.n < 2 || input.n > kMaxDistributions || input.npts < 1) return result;
  const Plan plan = make_plan(input);
  result.evaluated = plan.count[1][0];
  if (result.evaluated == 0) {
    if (progress) progress(0);
    return result;
  }

  ClosestList kept;
  for (const Seq& p : seeds(plan, continuous_optimum(input))) {
    Entry e;
    e.value = seq_deviation(plan, p);
    e.seq = p;
    e.empty = false;
    kept.offer(e);
  }

  std::atomic<std::int64_t> done{0};
  std::atomic<double> shared{kInf};
  // The nodes two levels down, found with the seeded list and handed out
  // most promising first.
  Worker first(plan, done, shared);
  first.seed(kept);
  first.collect(std::min(3, plan.n - 1));
  first.flush();
  std::vector<Task> tasks = std::move(first.tasks());
  std::stable_sort(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) { return a.bound < b.bound; });

  if (threads <= 0) threads = usable_cpus();
  threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(threads), std::max<size_t>(tasks.size(), 1)));
  std::vector<Worker> workers;
  workers.reserve(static_cast<size_t>(threads));
  for (int i = 0; i < threads; ++i) {
    workers.emplace_back(plan, done, shared);
    workers.back().seed(first.list());
  }
  std::atomic<size_t> next{0};
  run_worker_threads(
      threads,
      [&](int i) {
        Worker& worker = workers[static_cast<size_t>(i)];
        for (size_t t; (t = next.fetch_add(1)) < tasks.size();) worker.run_task(tasks[t]);
        worker.flush();
      },
      [&] { return std::min(done.load(std::memory_order_relaxed), result.evaluated); }, progress);
  for (int i = 0; i < 20; ++i)
    if (!first.list()[i].empty) kept.offer(first.list()[i]);
  for (const Worker& w : workers)
    for (int i = 0; i < 20; ++i)
      if (!w.list()[i].empty) kept.offer(w.list()[i]);
  if (progress) progress(result.evaluated);

  for (int i = 0; i < 20; ++i) {
    const Entry& e = kept[i];
    if (e.empty) continue;
    KeptSlot& slot = at(result.slots, i + 1);
    slot.value = e.value;
    for (int k = 1; k <= input.n; ++k) at(slot.fraction, k) = fraction_of_percent(at(e.seq, k - 1));
  }
  return result;
}

}  // namespace traven
