#include "gravulo/smoothing.h"

#include <cmath>
#include <cstddef>

namespace gravulo {
namespace {

using Vector = std::vector<double>;

double dot(const Vector& a, const Vector& b) {
  double s = 0;
  for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

// An orthonormal basis of the polynomials of degree 0 to degree, sampled at
// the abscissas u (centred on the readings and scaled to -1..1). Each new
// member is u times the last one, made orthogonal to all earlier members
// twice over: the sampled polynomials then stay orthonormal to working
// precision at every degree the smoothing allows, where the normal equations
// over raw reading numbers lose most of their digits.
std::vector<Vector> orthonormal_polynomials(const Vector& u, int degree) {
  const std::size_t n = u.size();
  std::vector<Vector> q;
  q.reserve(static_cast<std::size_t>(degree) + 1);
  q.emplace_back(n, 1.0 / std::sqrt(static_cast<double>(n)));
  for (int k = 1; k <= degree; ++k) {
    Vector v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = u[i] * q.back()[i];
    for (int sweep = 0; sweep < 2; ++sweep) {
      for (const Vector& p : q) {
        const double c = dot(v, p);
        for (std::size_t i = 0; i < n; ++i) v[i] -= c * p[i];
      }
    }
    const double norm = std::sqrt(dot(v, v));
    for (double& x : v) x /= norm;
    q.push_back(std::move(v));
  }
  return q;
}

// Abscissas of n consecutive readings, centred and scaled to -1..1.
Vector centred_abscissas(int n) {
  Vector u(static_cast<std::size_t>(n));
  const double mid = (n - 1) / 2.0;
  for (int i = 0; i < n; ++i) u[static_cast<std::size_t>(i)] = n > 1 ? (i - mid) / mid : 0.0;
  return u;
}

}  // namespace

qv::Checked<void, SmoothingRefusal> fit_whole_range(Readings& y, int degree) {
  if (degree < 0 || degree > kMaxFitDegree) return SmoothingRefusal::degree_out_of_range;
  const std::vector<Vector> q = orthonormal_polynomials(centred_abscissas(kReadings), degree);
  Vector values(kReadings);
  for (int i = 0; i < kReadings; ++i) values[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(i) + 1];
  // The least-squares values are the projection of the record on the basis.
  Vector fitted(kReadings, 0.0);
  for (const Vector& p : q) {
    const double c = dot(values, p);
    for (std::size_t i = 0; i < fitted.size(); ++i) fitted[i] += c * p[i];
  }
  for (int i = 0; i < kReadings; ++i) {
    y[static_cast<std::size_t>(i) + 1] = static_cast<float>(fitted[static_cast<std::size_t>(i)]);
  }
  return {};
}

std::vector<double> centre_weights(int degree, int points) {
  const std::vector<Vector> q = orthonormal_polynomials(centred_abscissas(points), degree);
  const std::size_t centre = static_cast<std::size_t>(points / 2);
  Vector weights(static_cast<std::size_t>(points), 0.0);
  for (const Vector& p : q) {
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] += p[centre] * p[i];
  }
  return weights;
}

qv::Checked<void, SmoothingRefusal> filter_moving(Readings& y, int passes, int degree, int points) {
  if (passes < 0) return SmoothingRefusal::passes_out_of_range;
  if (points < 1 || points >= kReadings || points % 2 == 0) return SmoothingRefusal::points_out_of_range;
  if (degree < 0) return SmoothingRefusal::degree_out_of_range;
  if (degree >= points) return SmoothingRefusal::degree_not_below_points;

  // The window's least-squares value at its centre is the same weighted sum
  // of its readings wherever the window stands: the weights are found once.
  const Vector weights = centre_weights(degree, points);
  const int h = points / 2;
  Readings z = y;
  for (int pass = 0; pass < passes; ++pass) {
    for (int j = h + 1; j <= kReadings - h; ++j) {
      double s = 0;
      for (int i = 0; i < points; ++i) s += weights[static_cast<std::size_t>(i)] * y[static_cast<std::size_t>(j - h + i)];
      z[static_cast<std::size_t>(j)] = static_cast<float>(s);
    }
    // Every window of a pass sees the readings as they were before it.
    y = z;
  }
  return {};
}

}  // namespace gravulo
