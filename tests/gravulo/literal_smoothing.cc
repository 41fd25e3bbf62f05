/*
 * Fits least-squares polynomials by summing powers of the raw reading number and solving the
 * resulting equations directly. Both entry points ask least_squares_value for degree + 1
 * coefficients: the whole-range fit solves once for all readings, while the moving filter solves
 * anew for each window and keeps the value at its centre. Readings count from 1, and the caller's
 * record is overwritten.
 */
#include "literal_smoothing.h"

#include <array>
#include <cmath>
#include <utility>

namespace gravulo::testing {
namespace {

// Room for degree 24 at most; callers must keep degree + 1 within this, as the fixed arrays are
// indexed from 1 to m.
constexpr int kMaxCoefficients = 25;

// Power sums S_1..S_(2m-1) and right-hand sums T_1..T_m over the readings
// first..last (abscissa = reading number), the augmented matrix, and its
// solution by elimination with partial pivoting (no zero-pivot test).
// Leaves the fitted values at the readings listed in at in out, and returns
// the first of them.
template <class Values>
float least_squares_value(const Values& w, int first, int last, int m, const std::vector<int>& at,
                          std::vector<float>& out) {
  std::array<double, 2 * kMaxCoefficients + 1> S{};
  std::array<double, kMaxCoefficients + 1> T{};
  for (int i = first; i <= last; ++i) {
    const double x = i;
    const float y = static_cast<float>(w[i]);
    for (int k = 1; k <= 2 * m - 1; ++k) S[k] += std::pow(x, k);
    T[1] += y;
    for (int k = 2; k <= m; ++k) T[k] += y * std::pow(x, k - 1);
  }
  double a[kMaxCoefficients + 1][kMaxCoefficients + 2] = {};
  for (int r = 1; r <= m; ++r) {
    // The corner is the sum of x^0, the number of readings, which the loop above does not put in
    // S.
    for (int s = 1; s <= m; ++s) a[r][s] = (r == 1 && s == 1) ? double(last - first + 1) : S[r + s - 2];
    a[r][m + 1] = T[r];
  }
  for (int k = 1; k <= m - 1; ++k) {
    int p = k;
    for (int r = k + 1; r <= m; ++r)
      if (std::fabs(a[r][k]) > std::fabs(a[p][k])) p = r;
    if (p != k)
      for (int s = k; s <= m + 1; ++s) std::swap(a[p][s], a[k][s]);
    for (int r = k + 1; r <= m; ++r) {
      const double f = a[r][k] / a[k][k];
      // Column k below the pivot keeps its old values, since back substitution reads only the
      // upper triangle.
      for (int s = k + 1; s <= m + 1; ++s) a[r][s] -= f * a[k][s];
    }
  }
  std::array<double, kMaxCoefficients + 1> b{};
  b[m] = a[m][m + 1] / a[m][m];
  for (int r = m - 1; r >= 1; --r) {
    double s = a[r][m + 1];
    for (int c = r + 1; c <= m; ++c) s -= a[r][c] * b[c];
    b[r] = s / a[r][r];
  }
  out.clear();
  for (int i : at) {
    long double v = 0;
    for (int k = 1; k <= m; ++k) v += static_cast<long double>(b[k]) * std::pow(static_cast<long double>(i), k - 1);
    out.push_back(static_cast<float>(v));
  }
  return out.empty() ? 0.0f : out.front();
}

}  // namespace

void literal_fit_whole_range(Readings& y, int degree) {
  std::vector<int> all;
  for (int i = 1; i <= kReadings; ++i) all.push_back(i);
  std::vector<float> fitted;
  least_squares_value(y, 1, kReadings, degree + 1, all, fitted);
  for (int i = 1; i <= kReadings; ++i) y[i] = fitted[i - 1];
}

void literal_filter_moving(Readings& y, int passes, int degree, int points) {
  std::array<double, kReadings + 1> w{};
  for (int i = 1; i <= kReadings; ++i) w[i] = y[i];
  Readings z = y;
  const int h = points / 2;
  std::vector<float> value;
  for (int pass = 0; pass < passes; ++pass) {
    // For 15 points h is 7, so windows are centred on readings 8 to 243 and the seven at each end
    // stay as they were. Results wait in z until the pass is complete; written to w at once, they
    // would feed smoothed values into the next window.
    for (int j = h + 1; j <= kReadings - h; ++j) z[j] = least_squares_value(w, j - h, j + h, degree + 1, {j}, value);
    for (int j = h + 1; j <= kReadings - h; ++j) {
      y[j] = z[j];
      w[j] = z[j];
    }
  }
}

}  // namespace gravulo::testing
