#include "traven/blend.h"

#include "common/classtable.h"

namespace traven {

Fractions blend_fractions(const std::array<float, kMaxDistributions + 1>& percent, int n) {
  Fractions fraction{};
  double typed_sum = 0;
  for (int k = 1; k < n; ++k) {
    fraction[k] = static_cast<float>(static_cast<double>(percent[k]) / 100);
    typed_sum += fraction[k];
  }
  fraction[n] = static_cast<float>(1 - typed_sum);
  return fraction;
}

BlendTable compute_blend(const BlendGrid& grid, const Fractions& fraction) {
  const int n = grid.n;
  const int npts = grid.npts;
  BlendTable out;
  qv::DistTable& t = out.table;
  t.n = npts;

  // Blend CPFT, finest size first; the class below the finest size reaches 0.
  for (int i = npts; i >= 1; --i) {
    double cp = 0;
    for (int k = 1; k <= n; ++k) cp += static_cast<double>(grid.cpft[k][i]) * fraction[k];
    t.cpft[i] = qv::floored_cpft(static_cast<float>(cp));
    t.size[i] = grid.size[i];
  }
  t.cpft[npts + 1] = 0;
  t.size[npts + 1] = 0;

  double average_sf = 0;
  for (int k = 1; k <= n; ++k) average_sf += static_cast<double>(fraction[k]) * grid.shape_factor[k];
  out.average_shape_factor = static_cast<float>(average_sf);

  // Every class shares in the total, the one below the finest size too; the
  // table holds the classes between sizes, each component's particles with
  // their own shape factor.
  const qv::Column mean_size = qv::class_mean_sizes(t.size, npts, npts);
  constexpr qv::ClassArithmetic traven{.particle = qv::ParticleMeasure::Unrounded,
                                   .total_order = qv::SumOrder::FinestFirst,
                                   .total = qv::TotalPrecision::FourBytes,
                                   .percent = qv::PercentPrecision::Double,
                                   .empty = qv::EmptyDivisor::Divides};
  const qv::ShapeFactorPerComponent components{
      .components = n, .cpft = grid.cpft, .fraction = fraction, .shape_factor = grid.shape_factor};
  qv::class_table(t.cpft, mean_size, qv::ClassRange{.shared = npts, .written = npts - 1}, traven, components,
                  qv::columns_of(t));
  if (npts >= 2) {
    t.ssa = t.csa[npts - 1];
    t.zrx = t.cnum[npts - 1];
  }

  // The porosity column starts at the finest row that is exactly 100 %.
  out.t0 = 1;
  for (int i = 1; i <= npts; ++i) {
    if (t.cpft[i] == 100.0f) out.t0 = i;
  }
  qv::porosity_column(qv::PORCALC::Mode::OnGrid, t.size, t.cpft, npts, out.t0, t.poros);
  return out;
}

}  // namespace traven
