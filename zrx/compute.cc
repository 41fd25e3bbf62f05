#include "zrx/compute.h"

#include <cmath>

#include "common/classtable.h"
#include "common/zentra_volm.h"

namespace zrx {
namespace {

// Constants of the computation, 4-byte values used in double.
constexpr float kCutFirstStep = 0.1f;
constexpr int kCutLevels = 4;  // steps 0.1, 0.01, 0.001, 0.0001

bool finite(double v) { return std::isfinite(v); }

// 100*(X^n - Ds^n)/(DL^n - Ds^n), cut to 0..100. A steep modulus overflows
// the powers of coarse sizes; the same ratio taken relative to DL then stands.
float zv_cpft(double x_um, double dl_um, double n) {
  const double ds = kDsDlMode_um;
  double p = qv::zentra_volm_percent(qv::zentra_volm_power<double>(x_um, n),
                                     qv::zentra_volm_terms<double>(dl_um, ds, n));
  if (!finite(p)) p = qv::zentra_volm_percent_relative_to_dl(x_um, dl_um, ds, n);
  if (p > 100) return 100;
  if (!(p >= 0)) return 0;  // negative, or no value at all below Ds
  return static_cast<float>(p);
}

// Size of DL-mode grid point k (1-based): 4760, then 10^(log10 4760 - (k-1)*s).
float dl_grid_size(int k) { return k == 1 ? 4760.0f : qv::grid_size_log(k - 1); }

}  // namespace

Slurry slurry_from(SlurryUnit unit, float value, float rho) {
  Slurry s;
  switch (unit) {
    case SlurryUnit::Weight: {
      s.weight_pct = value;
      const float a = static_cast<float>((s.weight_pct / 100.0) / rho);
      const float b = static_cast<float>((100.0 - s.weight_pct) / 100);
      s.volume_pct = static_cast<float>(100.0 * a / (static_cast<double>(a) + b));
      s.specific_gravity = static_cast<float>((s.volume_pct / 100.0) * rho + (100.0 - s.volume_pct) / 100);
      break;
    }
    case SlurryUnit::Volume: {
      s.volume_pct = value;
      const float f = static_cast<float>(s.volume_pct / 100.0);
      s.specific_gravity = static_cast<float>(static_cast<double>(f) * rho + (1.0 - f));
      s.weight_pct = static_cast<float>(100.0 * f * rho / s.specific_gravity);
      break;
    }
    case SlurryUnit::SpecificGravity: {
      s.specific_gravity = value;
      const float f = static_cast<float>((s.specific_gravity - 1.0) / (rho - 1.0));
      s.volume_pct = static_cast<float>(100.0 * f / (static_cast<double>(f) + (1.0 - f)));
      s.weight_pct = static_cast<float>(100.0 * f * rho / s.specific_gravity);
      break;
    }
  }
  return s;
}

qv::Checked<Slurry, Problem> check_slurry(SlurryUnit unit, float value, float rho) {
  if (!(rho > 1)) return Problem::DensityNotAboveLiquid;
  if (!(rho <= kMaxParticleDensity)) return Problem::DensityTooHigh;
  const bool possible = unit == SlurryUnit::SpecificGravity ? value > 1 && value <= rho : value > 0 && value <= 100;
  if (!possible) return Problem::SlurryOutOfRange;
  return slurry_from(unit, value, rho);
}

namespace {

// The DL-mode table, unchecked.
WorkingTable grid_table(float dl_um, float n) {
  qv::Column x{}, p{};
  for (int k = 1; k <= qv::kMaxPoints; ++k) {
    x[k] = dl_grid_size(k);
    p[k] = zv_cpft(x[k], dl_um, n);
  }
  int first = 1;
  for (int k = 1; k <= qv::kMaxPoints; ++k)
    if (x[k] > dl_um) first = k;
  int last = qv::kMaxPoints;
  for (int k = first + 1; k <= qv::kMaxPoints; ++k) {
    if (x[k] < kDsDlMode_um) {
      last = k;
      break;
    }
  }
  WorkingTable w;
  w.count = last - first + 1;
  for (int j = 1; j <= w.count; ++j) {
    w.size[j] = x[first + j - 1];
    w.cpft[j] = p[first + j - 1];
  }
  return w;
}

// The measured rows extended along the power law, unchecked.
WorkingTable extended_table(const qv::Distribution& measured, float dl_um, float n) {
  const qv::Column& size = measured.size;
  const qv::Column& cpft = measured.cpft;
  const int m0 = measured.count;
  const double dmin = size[m0];
  const double pmin = cpft[m0];
  const double s = qv::grid_step();
  WorkingTable w;
  w.scale = static_cast<float>((100 - 100 * std::pow(dmin / dl_um, n)) / (100 - pmin));

  qv::Column x{}, share{};
  for (int k = 1; k <= m0; ++k) x[k] = size[k];
  for (int k = m0 + 1; k <= qv::kMaxPoints; ++k)
    x[k] = static_cast<float>(std::pow(10.0, std::log10(dmin) - (k - m0) * s));
  // Measured classes keep their shape, scaled so that the finest measured
  // CPFT lands on the power law; below it the law itself (Ds plays no part).
  for (int k = 1; k <= m0 - 1; ++k)
    share[k] = static_cast<float>((static_cast<double>(cpft[k]) - cpft[k + 1]) * w.scale);
  for (int k = m0; k <= qv::kMaxPoints - 1; ++k)
    share[k] = static_cast<float>(100 * std::pow(x[k] / static_cast<double>(dl_um), n) -
                                  100 * std::pow(x[k + 1] / static_cast<double>(dl_um), n));

  w.count = qv::kMaxPoints - 1;
  double running = 100;
  w.cpft[1] = 100;
  for (int k = 2; k <= w.count; ++k) {
    running -= share[k - 1];
    w.cpft[k] = static_cast<float>(running);
  }
  // Below the finest measured size the CPFT is the law's own value. The
  // running subtraction gives the same mathematically, but leaves rounding
  // residues of about 1E-6 % there, which decide the finest classes (and so
  // ZRX) when the whole table is kept.
  for (int k = m0 + 1; k <= w.count; ++k)
    w.cpft[k] = static_cast<float>(100 * std::pow(x[k] / static_cast<double>(dl_um), n));
  for (int k = 1; k <= w.count; ++k) w.size[k] = x[k];
  return w;
}

// Row i of the porosity column renormalises the material above size i+1 by
// 100 - CPFT(i+1), which three or more sizes at CPFT 100 make 0.
bool porosity_column_formed(const WorkingTable& w) {
  for (int i = 2; i <= w.count; ++i)
    if (w.cpft[i + 1] >= 100) return false;
  return true;
}

}  // namespace

qv::Checked<WorkingTable, Problem> dl_mode_table(float dl_um, float n) {
  if (!(n > 0) || !finite(n)) return Problem::NonPositiveModulus;
  if (!(dl_um > kDsDlMode_um) || !finite(dl_um)) return Problem::DlTooSmall;
  WorkingTable w = grid_table(dl_um, n);
  if (!(w.cpft[1] > 0)) return Problem::NoMaterial;
  if (!porosity_column_formed(w)) return Problem::SeveralSizesAt100;
  return w;
}

qv::Checked<WorkingTable, Problem> qv_mode_table(const qv::Distribution& measured, float dl_um, float n) {
  const qv::Column& size = measured.size;
  const qv::Column& cpft = measured.cpft;
  const int count = measured.count;
  if (count < 3) return Problem::TooFewPoints;
  if (!(n > 0) || !finite(n)) return Problem::NonPositiveModulus;
  for (int k = 1; k <= count; ++k) {
    if (!(size[k] > 0) || !finite(size[k])) return Problem::BadSizes;
    if (k < count && !(size[k] > size[k + 1])) return Problem::BadSizes;
    if (!(cpft[k] >= 0 && cpft[k] <= 100)) return Problem::BadCpft;
    if (k < count && cpft[k + 1] > cpft[k]) return Problem::BadCpft;
  }
  if (cpft[count] >= 100) return Problem::FinestCpftIs100;
  if (!(dl_um > size[count]) || !finite(dl_um)) return Problem::DlNotAboveFinestSize;
  WorkingTable w = extended_table(measured, dl_um, n);
  if (!porosity_column_formed(w)) return Problem::SeveralSizesAt100;
  return w;
}

qv::Column porosity_column(Mode mode, const WorkingTable& w) {
  qv::Column poros{};
  qv::porosity_column(mode == Mode::DL ? qv::PORCALC::Mode::OnGrid : qv::PORCALC::Mode::Interpolated, w.size, w.cpft, w.count, 1, poros);
  return poros;
}

qv::Column class_sizes(const WorkingTable& w) { return qv::class_mean_sizes(w.size, w.count, w.count - 1); }

void evaluate_cut(const WorkingTable& w, const qv::Column& g, int k, float t, CutEvaluation& out) {
  // Spheres; the shares are divided by their total as summed, in double, and
  // a class without volume leaves a result without a value, which compute
  // refuses.
  constexpr qv::ClassArithmetic zrx{.particle = qv::ParticleMeasure::RoundedAreaAndVolume,
                                .total_order = qv::SumOrder::CoarsestFirst,
                                .total = qv::TotalPrecision::Double,
                                .percent = qv::PercentPrecision::FourBytes,
                                .empty = qv::EmptyDivisor::Divides};
  out = CutEvaluation{};
  out.k = k;
  out.t = t;
  qv::class_table(w.cpft, g, qv::ClassRange{.shared = k, .written = k, .finest_class_kept = t}, zrx, qv::Spheres{},
                  qv::ClassColumns{.fraction = out.share,
                                   .percent = {},
                                   .surface_area = out.sa,
                                   .cumulative_surface_area = out.csa,
                                   .number = out.num,
                                   .cumulative_number = out.cnum});
}

Cut cut_to_surface_area(const WorkingTable& w, float vsa) {
  const qv::Column g = class_sizes(w);
  Cut cut;
  const int m = w.count;
  int k_cut = 0;
  for (int k = 2; k <= m - 1; ++k) {
    evaluate_cut(w, g, k, 1, cut.eval);
    if (cut.eval.csa[k] > vsa) {
      k_cut = k;
      break;
    }
  }
  if (k_cut == 0) {
    // Even the whole table has no more surface than measured.
    cut.npts = m;
    cut.t = 1;
    if (cut.eval.k != m - 1) evaluate_cut(w, g, m - 1, 1, cut.eval);
    return cut;
  }
  cut.npts = k_cut + 1;
  if (cut.npts == m) {
    cut.t = 1;
    return cut;
  }
  // T is the smallest value on a 0.0001 grid whose surface area exceeds VSA:
  // each level steps up until it exceeds, then takes the step back and
  // refines. Equality does not stop it. The surface area grows with t and
  // exceeds VSA at t = 1, so every level ends within about ten steps.
  float t = 0;
  float step = kCutFirstStep;
  for (int level = 1; level <= kCutLevels;) {
    t = static_cast<float>(static_cast<double>(t) + step);
    evaluate_cut(w, g, k_cut, t, cut.eval);
    if (cut.eval.csa[k_cut] > vsa) {
      if (level == kCutLevels) break;
      t = static_cast<float>(static_cast<double>(t) - step);
      step = static_cast<float>(step / 10.0);
      ++level;
    }
  }
  cut.t = t;
  return cut;
}

bool surface_area_met(const Result& r) {
  return std::fabs(static_cast<double>(r.total_sa_m2_per_cc) - r.vsa_m2_per_cc) <= 0.01 * r.vsa_m2_per_cc;
}

double interparticle_spacing_nm(float vsa, float volume_pct, float porf) {
  return (2000.0 / vsa) * (100.0 / volume_pct - 1.0 / (1.0 - porf));
}

std::vector<IpsRow> ips_table(float rho, float porf, float vsa) {
  std::vector<IpsRow> rows;
  if (!(rho > 1 && rho <= kMaxParticleDensity)) return rows;
  const int hundredths = static_cast<int>(std::trunc(rho * 100.0 + 0.5));
  for (int j = 120; j <= hundredths; j += 5) {
    IpsRow r;
    r.specific_gravity = static_cast<float>(j / 100.0);
    const float f = static_cast<float>((r.specific_gravity - 1.0) / (rho - 1.0));
    r.volume_pct = static_cast<float>(100.0 * f / (static_cast<double>(f) + (1.0 - f)));
    r.weight_pct = static_cast<float>(100.0 * rho * f / r.specific_gravity);
    r.ips_nm = static_cast<float>(interparticle_spacing_nm(vsa, r.volume_pct, porf));
    if (!(r.ips_nm > 0)) break;
    rows.push_back(r);
  }
  return rows;
}

namespace {

// The surface area, shape factor and slurry of the inputs, checked in that
// order before the distribution.
qv::Checked<Slurry, Problem> checked_values(const Inputs& in) {
  if (!(in.ssa_m2_per_g > 0) || !finite(in.ssa_m2_per_g)) return Problem::NonPositiveSurfaceArea;
  if (!(in.shape_factor > 0) || !finite(in.shape_factor)) return Problem::NotFinite;
  return check_slurry(in.unit, in.slurry_value, in.rho_g_per_cc);
}

Outcome result_of(const Inputs& in, const Slurry& slurry, const WorkingTable& w) {
  Result r;
  r.slurry = slurry;
  r.vsa_m2_per_cc =
      static_cast<float>(static_cast<double>(in.ssa_m2_per_g) * in.rho_g_per_cc / in.shape_factor);
  r.m = w.count;
  qv::Column poros = porosity_column(in.mode, w);
  const Cut cut = cut_to_surface_area(w, r.vsa_m2_per_cc);
  const int npts = cut.npts;
  r.npts = npts;
  r.t = cut.t;

  const double x_last = w.size[npts], x_before = w.size[npts - 1];
  r.ds_um = static_cast<float>(std::pow(
      10.0, std::log10(x_last) + (1.0 - cut.t) * (std::log10(x_before) - std::log10(x_last))));
  poros[npts - 1] = static_cast<float>(poros[npts - 1] + cut.t * (static_cast<double>(poros[npts]) -
                                                                  poros[npts - 1]));
  r.porosity_pct = poros[npts - 1];
  r.porosity_fraction = static_cast<float>(r.porosity_pct / 100.0);
  const double ips = interparticle_spacing_nm(r.vsa_m2_per_cc, r.slurry.volume_pct, r.porosity_fraction);
  r.ips_nm = ips > 0 ? static_cast<float>(ips) : 0.0f;

  double running = 100;
  r.cpft[1] = 100;
  for (int j = 1; j <= npts - 1; ++j) {
    r.pct[j] = static_cast<float>(cut.eval.share[j] * 100.0);
    running -= r.pct[j];
    r.cpft[j + 1] = static_cast<float>(running);
    r.sa[j] = cut.eval.sa[j];
    r.csa[j] = cut.eval.csa[j];
    r.num[j] = cut.eval.num[j];
    r.cnum[j] = cut.eval.cnum[j];
  }
  for (int j = 1; j <= npts; ++j) {
    r.size[j] = w.size[j];
    r.poros[j] = poros[j];
  }
  r.zrx = cut.eval.cnum[npts - 1];
  r.total_sa_m2_per_cc = cut.eval.csa[npts - 1];

  // Nothing without a value may reach the screen or a file.
  bool ok = finite(r.ds_um) && finite(r.porosity_pct) && finite(r.ips_nm) && finite(r.zrx) &&
            finite(r.total_sa_m2_per_cc) && finite(r.vsa_m2_per_cc) && finite(r.slurry.weight_pct) &&
            finite(r.slurry.volume_pct) && finite(r.slurry.specific_gravity);
  for (int j = 1; j <= npts && ok; ++j) {
    ok = finite(r.size[j]) && finite(r.cpft[j]) && finite(r.poros[j]) && finite(r.pct[j]) &&
         finite(r.sa[j]) && finite(r.csa[j]) && finite(r.num[j]) && finite(r.cnum[j]);
  }
  if (!ok) return Problem::NotFinite;
  return r;
}

}  // namespace

Outcome compute(const Inputs& in) {
  const qv::Checked<Slurry, Problem> slurry = checked_values(in);
  if (!slurry) return slurry.refusal();
  const qv::Checked<WorkingTable, Problem> w =
      in.mode == Mode::DL ? dl_mode_table(in.dl_um, in.n) : qv_mode_table(in.measured, in.dl_um, in.n);
  if (!w) return w.refusal();
  return result_of(in, *slurry, *w);
}

Outcome compute(const Inputs& in, const WorkingTable& w) {
  const qv::Checked<Slurry, Problem> slurry = checked_values(in);
  if (!slurry) return slurry.refusal();
  return result_of(in, *slurry, w);
}

}  // namespace zrx
