#include "traven/search_bounds.h"

#include "common/disttable.h"

namespace traven {

double coarse_class_weight() {
  static const float w = static_cast<float>(
      (100.0 - std::pow(10.0, 2.0 - static_cast<double>(0.37f) * qv::grid_step())) / 100.0);
  return w;
}

namespace {

inline float porosity_of_maximum(float smax) {
  return smax > 0 ? static_cast<float>(40.0 * (1.0 - 1.0 / smax)) : 40.0f;
}

// Rounding allowance of a blend value: the 4-byte fractions, the double
// sums and, for 4-byte values, the final rounding.
double value_allowance(double acc, double rest, double coef_abs) {
  return rest * coef_abs * 0x1p-22 + (std::fabs(acc) + rest * coef_abs) * 0x1p-50 + 1e-300;
}

}  // namespace

float give_up_maximum(float worst) {
  if (!(worst < 40.0f)) return std::numeric_limits<float>::infinity();
  float s = static_cast<float>(1.0 / (1.0 - worst / 40.0));
  const float inf = std::numeric_limits<float>::infinity();
  while (s > 0 && porosity_of_maximum(s) > worst) s = std::nextafter(s, -inf);
  while (porosity_of_maximum(s) <= worst) s = std::nextafter(s, inf);
  return s;
}

bool target_window(const Plan& plan, const KeptList& upper, const KeptList& lower, const Seq& prefix, int len,
                   double& low, double& high) {
  const bool single = plan.single;
  const double up_value = upper.last().value;
  const double down_value = lower.last().value;
  const int known = plan.known[static_cast<size_t>(len)];
  const double up_max = upper.tie_can_enter(prefix, known) ? up_value : next_down(up_value, single);
  const double down_min = lower.tie_can_enter(prefix, known) ? down_value : next_up(down_value, single);
  const bool up_open = up_max > plan.target;
  const bool down_open = down_min <= plan.target;
  if (!up_open && !down_open) return false;
  low = down_open ? down_min : next_up(plan.target, single);
  high = up_open ? up_max : plan.target;
  return true;
}

bool target_branch_outside(const Plan& plan, double acc, int k, int s, double low, double high) {
  // The sums of the branch lie between acc + tail_min and acc + tail_max as
  // real numbers; the double sums (in the search's order, acc exactly as the
  // composition's own) and the tables' own sums stray from them by a few
  // units of the last place of the largest partial sum at most.
  const double rest = (100 - s) / 100.0;
  const double allow = (std::fabs(acc) + rest * plan.coef_abs[k]) * 0x1p-47 + 1e-300;
  double min_value = acc + plan.tail_min[k][s] - allow;
  double max_value = acc + plan.tail_max[k][s] + allow;
  if (plan.single) {
    min_value = static_cast<float>(min_value);
    max_value = static_cast<float>(max_value);
  }
  return max_value < low || min_value > high;
}

bool target_lattice_outside(const Plan& plan, double acc, std::int64_t units, int k, int s, double low,
                            double high) {
  if (!plan.lattice || s >= 100) return false;
  // The real sums whose stored value lies in [low, high]: for 4-byte values
  // from half-way to the value below low to half-way to the value above.
  const double a = (next_down(low, true) + low) / 2;
  const double b = (high + next_up(high, true)) / 2;
  const int rest = 100 - s;
  const double allow = (std::fabs(acc) + rest / 100.0 * plan.coef_abs[static_cast<size_t>(k)]) * 0x1p-47 + 1e-300;
  // acc is the levels above's units times kUnit plus their gap; the levels
  // left add (rest*unit_base + y*unit_step)*kUnit and their gap.
  const double above = static_cast<double>(units + rest * plan.unit_base) * kUnit;
  const double above_gap = acc - static_cast<double>(units) * kUnit;
  const double step = static_cast<double>(plan.unit_step) * kUnit;
  // The points y whose value can lie in the window with a gap as large as
  // the gaps can be: the 4-byte rounding of the fractions and of the SSAs,
  // half a unit in the last place of each, under 2^-21 of the sum.
  const double slack = rest / 100.0 * plan.coef_abs[static_cast<size_t>(k)] * 0x1p-21 + 1e-12;
  int y_from = 0, y_to = plan.unit_points;
  if (plan.unit_step != 0) {
    const double ya = (a - allow - above - above_gap - slack) / step;
    const double yb = (b + allow - above - above_gap + slack) / step;
    if (!(yb >= 0) || !(ya <= plan.unit_points)) return true;
    y_from = ya > 0 ? static_cast<int>(std::ceil(ya)) : 0;
    y_to = yb < plan.unit_points ? static_cast<int>(std::floor(yb)) : plan.unit_points;
  }
  for (int y = y_from; y <= y_to; ++y) {
    const double least = plan.gap_least(k, s, y);
    if (least == std::numeric_limits<double>::infinity()) continue;
    const double point = above + above_gap + static_cast<double>(y) * step;
    if (point + plan.gap_most(k, s, y) + allow >= a && point + least - allow <= b) return false;
  }
  return true;
}

bool target_fiber_passes(const Plan& plan, double acc, int s, double low, double high, int& first_t,
                         int& last_t) {
  const int n = plan.n;
  const int k = n - 1;
  const int last = plan.last_pass(k, s);
  if (last < 0) return false;
  const int rest = 100 - s;
  const double c1 = plan.coef[k], c2 = plan.coef[n];
  const double r = rest / 100.0;
  double allow = value_allowance(acc, r, std::max(std::fabs(c1), std::fabs(c2)));
  const double edge = std::max(std::fabs(low), std::fabs(high));
  allow += plan.single ? edge * 0x1p-23 : edge * 0x1p-51;
  const double base = acc + r * c2;
  const double slope = (c1 - c2) / 100.0;
  first_t = 0;
  last_t = last;
  if (slope != 0) {
    double va = (low - allow - base) / slope;
    double vb = (high + allow - base) / slope;
    if (va > vb) std::swap(va, vb);
    const double ta = std::floor((va - plan.lo[k]) / plan.inc) - 1;
    const double tb = std::ceil((vb - plan.lo[k]) / plan.inc) + 1;
    if (!(tb >= 0) || !(ta <= last)) return false;
    first_t = ta > 0 ? static_cast<int>(ta) : 0;
    last_t = tb < last ? static_cast<int>(tb) : last;
  } else if (base + allow < low || base - allow > high) {
    return false;
  }
  return true;
}

namespace {

// For weights l(j) >= 0 over the rows, sum_j l(j)*S(j) = (sum_j l(j)*u_j)/D
// is again least at a vertex, and max_j S(j) is at least that weighted mean,
// so min over q of sum_j l(j)*v[j][q] / sum_j l(j) bounds the largest S(j)
// from below on the whole branch, whatever weights are taken. The best ones
// are the row player's strategy of the matrix game v: the simplex method on
// max sum(z) subject to sum_q (v[j][q] + shift)*z(q) <= 1, z >= 0 (its dual
// prices are the weights), started from the slack basis, no more than a few
// dozen pivots. Its accuracy only decides how good the bound is, not
// whether it holds: the weights are used as they come, clamped at 0.
double weighted_ratio_bound(const double (*v)[kLevels + 2], const int* rows, int count, int m) {
  double vmin = std::numeric_limits<double>::infinity();
  for (int i = 0; i < count; ++i)
    for (int q = 0; q < m; ++q) vmin = std::min(vmin, v[rows[i]][q]);
  const double shift = 1.0 - vmin;
  constexpr int kCols = kLevels + 1;
  double t[qv::kMaxPoints + 2][kCols + 1];
  int basic[qv::kMaxPoints + 2];  // >= 0: slack of row i; < 0: column -1-q
  int nonbasic[kCols];
  for (int i = 0; i < count; ++i) {
    for (int q = 0; q < m; ++q) t[i][q] = v[rows[i]][q] + shift;
    t[i][m] = 1.0;
    basic[i] = i;
  }
  for (int q = 0; q < m; ++q) {
    t[count][q] = -1.0;
    nonbasic[q] = -1 - q;
  }
  t[count][m] = 0;
  for (int iter = 0; iter < 4 * (m + count); ++iter) {
    int e = -1;
    double best = -1e-12;
    for (int q = 0; q < m; ++q)
      if (t[count][q] < best) best = t[count][q], e = q;
    if (e < 0) break;
    int r = -1;
    double ratio = std::numeric_limits<double>::infinity();
    for (int i = 0; i < count; ++i)
      if (t[i][e] > 1e-12) {
        const double rt = t[i][m] / t[i][e];
        if (rt < ratio) ratio = rt, r = i;
      }
    if (r < 0) break;
    const double p = t[r][e];
    for (int i = 0; i <= count; ++i) {
      if (i == r) continue;
      const double f = t[i][e] / p;
      if (f == 0) continue;
      for (int q = 0; q <= m; ++q)
        if (q != e) t[i][q] -= f * t[r][q];
      t[i][e] = -f;
    }
    for (int q = 0; q <= m; ++q)
      if (q != e) t[r][q] /= p;
    t[r][e] = 1.0 / p;
    std::swap(basic[r], nonbasic[e]);
  }
  double weight[qv::kMaxPoints + 2];
  for (int i = 0; i < count; ++i) weight[i] = 0;
  double total = 0;
  for (int q = 0; q < m; ++q)
    if (nonbasic[q] >= 0 && t[count][q] > 0) weight[nonbasic[q]] = t[count][q], total += t[count][q];
  if (!(total > 0)) return -std::numeric_limits<double>::infinity();
  double least = std::numeric_limits<double>::infinity();
  for (int q = 0; q < m; ++q) {
    double sum = 0;
    for (int i = 0; i < count; ++i)
      if (weight[i] > 0) sum += weight[i] * v[rows[i]][q];
    least = std::min(least, sum / total);
  }
  return least;
}

}  // namespace

// Each ratio S(j) = u_j/D is smallest, over the compositions left (the
// remaining share r spread over levels k..n), with all of r on one level, so
// max over j of those minima bounds the largest S(j) from below, and so the
// porosity. The allowance covers the 4-byte arithmetic of the porosity.
bool densest_branch_outside(const Plan& plan, const double* u0, double d0, int k, int s, double worst,
                            bool weighed, double* reached) {
  double unused = 0;
  double& best = reached ? *reached : unused;
  best = std::numeric_limits<double>::infinity();
  const double limit = worst + 1e-4;
  if (limit >= 40.0) return false;
  const double rest = (100 - s) / 100.0;
  double inv_den[kLevels + 2];
  double d_min = std::numeric_limits<double>::infinity();
  for (int q = k; q <= plan.n; ++q) {
    const double den = d0 + rest * plan.bound_d[static_cast<size_t>(q)];
    d_min = std::min(d_min, den);
    inv_den[q] = 1.0 / den;
  }
  if (!(d_min >= 1e-3)) return false;
  const double s_needed = 1.0 / (1.0 - limit / 40.0);
  const double relative = 1e-5 / d_min;
  const double need = (s_needed + 1e-4 / d_min) / (1.0 - relative);
  const int m = plan.n - k + 1;
  // The ratios S(j) at the vertices of the branch (the share left all on
  // one level q), v[j][q - k]: each S(j) is least at one of them.
  double v[qv::kMaxPoints + 2][kLevels + 2];
  int rows[qv::kMaxPoints + 2];
  double row_max[qv::kMaxPoints + 2];
  double single = -std::numeric_limits<double>::infinity();
  for (int j = 1; j <= plan.npts; ++j) {
    const double* a = &plan.bound_a[static_cast<size_t>(j * (kLevels + 2))];
    const double u = u0[j];
    double least = std::numeric_limits<double>::infinity(), most = -least;
    for (int q = k; q <= plan.n; ++q) {
      const double r = (u + rest * a[q]) * inv_den[q];
      v[j][q - k] = r;
      least = std::min(least, r);
      most = std::max(most, r);
    }
    if (least >= need) return true;
    single = std::max(single, least);
    row_max[j] = most;
  }
  best = single;
  if (!weighed || m < 2) return false;
  // A ratio below the need at every vertex stays below it on the whole
  // branch and cannot help the mean over it.
  int count = 0;
  for (int j = 1; j <= plan.npts; ++j)
    if (row_max[j] >= need) rows[count++] = j;
  if (count < 2) return false;
  best = std::max(best, weighted_ratio_bound(v, rows, count, m));
  return best >= need;
}

namespace {

// The least porosity of the blends whose fractions finer lie between lo and
// hi (4-byte, indexed from 1), each step taken as the porosity takes it on
// the ends that make it least; NaN where the porosity can be the 40 of no
// material or a largest partial sum of 0.
float least_porosity_of_box(const float* lo, const float* hi, int m, double w) {
  // The denominator 1 - F(NPTS), from below and from above.
  const float d_lo = static_cast<float>(1.0 - hi[m]);
  const float d_hi = static_cast<float>(1.0 - lo[m]);
  if (!(d_lo > 0)) return std::numeric_limits<float>::quiet_NaN();
  // Each class share x(j) from below: the least numerator over the
  // denominator at its largest (a numerator below 0 over its smallest).
  double run = 0;
  float smax = 0;
  for (int j = 1; j <= m; ++j) {
    const double num = j == 1 ? 1.0 - hi[1] : lo[j - 1] - static_cast<double>(hi[j]);
    const float x = static_cast<float>(num / (num >= 0 ? d_hi : d_lo));
    smax = std::max(smax, static_cast<float>(run + x / w));
    run += x;
  }
  if (!(smax > 0)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(40.0 * (1.0 - 1.0 / smax));
}

// Whether a least porosity keeps the branch out of the list.
bool least_outside(float least, float worst, bool tie) { return least > worst || (!tie && least == worst); }

// The fraction finer of a blend CPFT sum, as the porosity takes it.
inline float fraction_of_sum(double sum) { return static_cast<float>(static_cast<float>(sum) / 100.0); }

}  // namespace

bool densest_exact_outside(const Plan& plan, const double* prefix, int k, int s, float worst, bool tie) {
  const int m = plan.npts;
  if (m <= 1) return least_outside(40.0f, worst, tie);
  const double* least = &plan.blend_min[plan.blend_index(k, s)];
  const double* most = &plan.blend_max[plan.blend_index(k, s)];
  // The fractions finer, from below and from above. The sums are taken in
  // double level by level from the prefix: each of the at most 2*10 steps
  // strays by half a unit in the last place of a partial sum at most, and so
  // do the tables' own sums.
  float lo[qv::kMaxPoints + 2], hi[qv::kMaxPoints + 2];
  for (int i = 1; i <= m; ++i) {
    const double allow = (std::fabs(prefix[i]) + std::fabs(most[i]) + std::fabs(least[i])) * 0x1p-46 + 1e-300;
    lo[i] = fraction_of_sum(prefix[i] + least[i] - allow);
    hi[i] = fraction_of_sum(prefix[i] + most[i] + allow);
  }
  return least_outside(least_porosity_of_box(lo, hi, m, plan.w), worst, tie);
}

bool densest_alike_outside(const Plan& plan, const double* prefix, int k, int s, float worst, bool tie) {
  const int m = plan.npts;
  if (m <= 1 || !plan.alike_from[k]) return false;
  // Levels k..n share one CPFT column c, so the sums they add are c(i)*T in
  // real numbers, T the sum of their stored fractions, between t_min and
  // t_max; the double sums stray from that by a few units in the last place.
  const double* c = &plan.cp[static_cast<size_t>(k * kStride)];
  const double t_min = plan.share_min[k][s], t_max = plan.share_max[k][s];
  if (!(t_min <= t_max)) return false;
  double allow[qv::kMaxPoints + 2];
  for (int i = 1; i <= m; ++i) allow[i] = (std::fabs(prefix[i]) + std::fabs(c[i]) * (t_max + 1)) * 0x1p-44 + 1e-300;
  // Where T crosses the half-way point between two 4-byte values of a blend
  // CPFT, that CPFT steps from one to the other: the ranges of T between
  // such points hold every CPFT but those at their ends at one value.
  constexpr int kMostPoints = 512;
  double cut[kMostPoints + 2];
  int cuts = 0;
  for (int i = 1; i <= m; ++i) {
    if (!(c[i] > 0)) continue;
    float b = static_cast<float>(prefix[i] + c[i] * t_min - allow[i]);
    const float top = static_cast<float>(prefix[i] + c[i] * t_max + allow[i]);
    while (b < top) {
      const float next = std::nextafter(b, std::numeric_limits<float>::infinity());
      if (cuts == kMostPoints) return false;
      cut[cuts++] = ((static_cast<double>(b) + next) / 2 - prefix[i]) / c[i];
      b = next;
    }
  }
  std::sort(cut, cut + cuts);
  float lo[qv::kMaxPoints + 2], hi[qv::kMaxPoints + 2];
  double from = t_min;
  for (int piece = 0; piece <= cuts; ++piece) {
    const double to = piece < cuts ? std::min(std::max(cut[piece], from), t_max) : t_max;
    float b_lo[qv::kMaxPoints + 2], b_hi[qv::kMaxPoints + 2];
    for (int i = 1; i <= m; ++i) {
      b_lo[i] = static_cast<float>(prefix[i] + c[i] * from - allow[i]);
      b_hi[i] = static_cast<float>(prefix[i] + c[i] * to + allow[i]);
      lo[i] = static_cast<float>(b_lo[i] / 100.0);
      hi[i] = static_cast<float>(b_hi[i] / 100.0);
    }
    if (least_outside(least_porosity_of_box(lo, hi, m, plan.w), worst, tie)) {
      from = to;
      continue;
    }
    // The box's corners can lie below every blend the piece holds: the
    // CPFTs at its ends (and any whose steps fall close together) take two
    // neighbouring 4-byte values each, the others one. Every blend of the
    // piece is then one of a few CPFT columns: each is worked out as the
    // search works a composition out.
    constexpr int kMostTwoWay = 4;
    int two_way[kMostTwoWay];
    int count = 0;
    for (int i = 1; i <= m; ++i) {
      if (b_lo[i] == b_hi[i]) continue;
      if (count == kMostTwoWay || b_hi[i] != std::nextafter(b_lo[i], std::numeric_limits<float>::infinity()))
        return false;
      two_way[count++] = i;
    }
    for (int pick = 0; pick < (1 << count); ++pick) {
      for (int j = 0; j < count; ++j) {
        const int i = two_way[j];
        lo[i] = static_cast<float>(((pick >> j) & 1 ? b_hi[i] : b_lo[i]) / 100.0);
      }
      if (!least_outside(porosity_of_fractions(lo, m, plan.w), worst, tie)) return false;
    }
    from = to;
  }
  return true;
}

// Along the line p(n-1) + p(n) = rest every S(j) = u_j/D is a ratio of
// linear functions, so the blends whose largest S(j) stays under a bound T
// satisfy u_j <= T*D for every j: linear in p(n-1), an interval.
void densest_fiber_passes(const Plan& plan, const double* u0, double d0, int rest, double worst, int& first_t,
                          int& last_t) {
  const int n = plan.n;
  const int k = n - 1;
  const double limit = worst + 1e-4;
  if (limit >= 40.0) return;
  const double r = rest / 100.0;
  const double gamma = d0 + r * plan.bound_d[static_cast<size_t>(n)];
  const double delta = (plan.bound_d[static_cast<size_t>(k)] - plan.bound_d[static_cast<size_t>(n)]) / 100.0;
  const double d_min = std::min(gamma, gamma + delta * rest);
  if (!(d_min >= 1e-3)) return;
  const double bound = (1.0 / (1.0 - limit / 40.0) + 1e-4 / d_min) / (1.0 - 1e-5 / d_min);
  double v_low = 0, v_high = rest;
  for (int j = 1; j <= plan.npts; ++j) {
    const double* a = &plan.bound_a[static_cast<size_t>(j * (kLevels + 2))];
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
  const double ta = std::floor((v_low - plan.lo[k]) / plan.inc) - 1;
  const double tb = std::ceil((v_high - plan.lo[k]) / plan.inc) + 1;
  if (ta > first_t) first_t = static_cast<int>(std::min<double>(ta, last_t + 1));
  if (tb < last_t) last_t = static_cast<int>(std::max<double>(tb, first_t - 1));
}

}  // namespace traven
