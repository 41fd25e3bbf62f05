#include "traven/blend.h"

#include <cmath>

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
  constexpr float kFloor = 0.00001f;
  constexpr float kPerCubicCentimetre = 1.0E12f;  // um**3 per cc
  const int n = grid.n;
  const int npts = grid.npts;
  BlendTable out;
  qv::DistTable& t = out.table;
  t.n = npts;

  // Blend CPFT, finest size first; the class below the finest size reaches 0.
  for (int i = npts; i >= 1; --i) {
    double cp = 0;
    for (int k = 1; k <= n; ++k) cp += static_cast<double>(grid.cpft[k][i]) * fraction[k];
    float stored = static_cast<float>(cp);
    t.cpft[i] = stored <= kFloor ? kFloor : stored;
    t.size[i] = grid.size[i];
  }
  t.cpft[npts + 1] = 0;
  t.size[npts + 1] = 0;

  // Class mean sizes, particle area and volume.
  std::array<double, qv::kMaxPoints + 2> area{}, volume{};
  for (int i = 1; i <= npts; ++i) {
    const float mean = i < npts ? static_cast<float>(std::sqrt(static_cast<double>(t.size[i]) * t.size[i + 1]))
                                : static_cast<float>((static_cast<double>(t.size[i]) + 0) / 2);
    area[i] = static_cast<double>(qv::kPi) * mean * mean;
    volume[i] = area[i] * mean / 6;
  }

  // Class shares and their total.
  qv::Column share{};
  double total_sum = 0;
  for (int i = npts; i >= 1; --i) {
    share[i] = static_cast<float>(static_cast<double>(t.cpft[i]) - t.cpft[i + 1]);
    total_sum += share[i];
  }
  const float total = static_cast<float>(total_sum);

  double average_sf = 0;
  for (int k = 1; k <= n; ++k) average_sf += static_cast<double>(fraction[k]) * grid.shape_factor[k];
  out.average_shape_factor = static_cast<float>(average_sf);

  // Surface area with each component's own shape factor, number of particles
  // and the running totals, coarsest class first.
  double csa = 0;
  double cnum = 0;
  for (int i = 1; i < npts; ++i) {
    double sa = 0;
    for (int k = 1; k <= n; ++k) {
      sa += (static_cast<double>(grid.cpft[k][i]) - grid.cpft[k][i + 1]) * fraction[k] / total /
            volume[i] * area[i] * grid.shape_factor[k];
    }
    t.sa[i] = static_cast<float>(sa);
    const float class_fraction = static_cast<float>(static_cast<double>(share[i]) / total);
    t.num[i] = class_fraction / volume[i] * static_cast<double>(kPerCubicCentimetre);
    csa += t.sa[i];
    t.csa[i] = static_cast<float>(csa);
    cnum += t.num[i];
    t.cnum[i] = cnum;
    t.pct[i] = 100 * static_cast<double>(class_fraction);  // written as evaluated, in double
  }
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
