#include "zrx/compute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace zrx {
namespace {

// A measured distribution, coarsest first.
using Measured = qv::Distribution;

Measured measured(std::initializer_list<std::pair<float, float>> rows) {
  Measured m;
  for (auto [size, cpft] : rows) {
    ++m.count;
    m.size[m.count] = size;
    m.cpft[m.count] = cpft;
  }
  return m;
}

// The Z-V/Andreasen points 100*(D/DL)^n at sizes DL, DL*r, DL*r^2, ...
Measured power_law(int count, float dl, float n, float ratio) {
  Measured m;
  m.count = count;
  for (int k = 1; k <= count; ++k) {
    m.size[k] = static_cast<float>(dl * std::pow(ratio, k - 1));
    m.cpft[k] = static_cast<float>(100 * std::pow(m.size[k] / static_cast<double>(dl), n));
  }
  return m;
}

Inputs dl_inputs(float dl, float n) {
  Inputs in;
  in.mode = Mode::DL;
  in.dl_um = dl;
  in.n = n;
  in.ssa_m2_per_g = 5;
  in.rho_g_per_cc = 2.65f;
  in.shape_factor = 1;
  in.unit = SlurryUnit::Weight;
  in.slurry_value = 50;
  return in;
}

Inputs qv_inputs(const Measured& m, float dl, float n) {
  Inputs in = dl_inputs(dl, n);
  in.mode = Mode::QvFile;
  in.measured = m;
  return in;
}

TEST(DlModeGrid, Dl20KeepsGridPoints32To95) {
  const WorkingTable w = *dl_mode_table(20, 0.37f);
  ASSERT_EQ(w.count, 64);
  EXPECT_EQ(w.size[1], qv::grid_size_log(31));  // grid point 32
  EXPECT_NEAR(w.size[1], 21.926, 0.0005);
  EXPECT_EQ(w.cpft[1], 100.0f);
  EXPECT_NEAR(w.size[64], 3.911E-4, 0.0005E-4);  // grid point 95, the first below Ds
  EXPECT_EQ(w.cpft[64], 0.0f);
  EXPECT_EQ(w.cpft[65], 0.0f);
  for (int k = 1; k < w.count; ++k) EXPECT_GE(w.cpft[k], w.cpft[k + 1]) << k;
}

TEST(QvFileExtension, FinestCpftOnThePowerLawKeepsTheMeasuredValues) {
  // 100*(5/50)^0.5 = 31.62: the measured shape needs no scaling (f = 1).
  const Measured m = measured({{40, 100}, {20, 70}, {10, 55}, {5, 31.6227766f}});
  const WorkingTable w = *qv_mode_table(m, 50, 0.5f);
  EXPECT_NEAR(w.scale, 1.0, 1e-6);
  for (int k = 1; k <= m.count; ++k) {
    EXPECT_EQ(w.size[k], m.size[k]);
    EXPECT_NEAR(w.cpft[k], m.cpft[k], 1e-4) << k;
  }
  // Below the finest size the points continue in grid steps along the law.
  const double x5 = 5 * std::pow(10.0, -qv::grid_step());
  EXPECT_NEAR(w.size[5], x5, 1e-5);
  EXPECT_NEAR(w.cpft[5], 100 * std::sqrt(x5 / 50), 1e-4);
}

TEST(QvFileExtension, ScalesTheMeasuredClassesOntoThePowerLaw) {
  // Finest measured CPFT 40, law 100*(5/50)^0.5 = 31.62: the measured classes
  // shrink by f = 68.38/60 and the CPFT at 5 um becomes 31.62.
  const Measured m = measured({{40, 100}, {20, 70}, {5, 40}});
  const WorkingTable w = *qv_mode_table(m, 50, 0.5f);
  EXPECT_NEAR(w.scale, (100 - 31.6227766) / 60, 1e-6);
  EXPECT_NEAR(w.cpft[2], 100 - 30 * w.scale, 1e-4);
  EXPECT_NEAR(w.cpft[3], 31.6227766, 1e-4);
}

// Below the finest measured size each CPFT is the law's own value, stored
// in 4 bytes, not what a running subtraction of the classes leaves: with
// n = 2 the finest CPFTs fall to 1E-10 %, far below the residues of about
// 1E-6 % that the subtraction would leave there.
TEST(QvFileExtension, FinestPointsHoldThePowerLawsOwnValues) {
  const Measured m = measured({{40, 100}, {20, 70}, {5, 40}});
  const float dl = 50, n = 2;
  const WorkingTable w = *qv_mode_table(m, dl, n);
  ASSERT_EQ(w.count, 99);
  for (int k = m.count + 1; k <= w.count; ++k) {
    const double law = 100 * std::pow(static_cast<double>(w.size[k]) / dl, static_cast<double>(n));
    EXPECT_EQ(w.cpft[k], static_cast<float>(law)) << k;
  }
  EXPECT_LT(w.cpft[w.count], 1e-9f);
  EXPECT_GT(w.cpft[w.count], 0);
}

TEST(QvFileExtension, AlwaysNinetyNinePointsBeforeTheCut) {
  for (int count : {3, 10, 60, 100}) {
    const Measured m = power_law(count, 1000, 0.5f, 0.95f);
    const WorkingTable w = *qv_mode_table(m, 1000, 0.5f);
    EXPECT_EQ(w.count, 99) << count;
    EXPECT_EQ(w.cpft[100], 0.0f);
  }
}

TEST(Cut, CalculatedSurfaceAreaMeetsTheMeasuredOne) {
  // VSA = 5 * 2.65 / 1 = 13.25 m**2/cm**3: the kept classes' area just exceeds it.
  const Outcome o = compute(dl_inputs(20, 0.37f));
  ASSERT_TRUE(o);
  const Result& r = *o;
  EXPECT_FLOAT_EQ(r.vsa_m2_per_cc, 13.25f);
  EXPECT_GT(r.total_sa_m2_per_cc, r.vsa_m2_per_cc);
  EXPECT_LT(r.total_sa_m2_per_cc, r.vsa_m2_per_cc * 1.001);
  EXPECT_LT(r.npts, r.m);
  EXPECT_GT(r.t, 0.0f);
  EXPECT_LE(r.t, 1.0f);
  EXPECT_GE(r.ds_um, r.size[r.npts]);
  EXPECT_LE(r.ds_um, r.size[r.npts - 1]);
  // The cut distribution runs from 100 down to about 0 at the last point.
  EXPECT_EQ(r.cpft[1], 100.0f);
  EXPECT_NEAR(r.cpft[r.npts], 0.0, 1e-3);
  EXPECT_DOUBLE_EQ(r.zrx, r.cnum[r.npts - 1]);
}

TEST(Cut, WholeTableWhenItHasLessSurfaceThanMeasured) {
  Inputs in = dl_inputs(20, 0.37f);
  in.ssa_m2_per_g = 1.0E5f;
  const Outcome o = compute(in);
  ASSERT_TRUE(o);
  const Result& r = *o;
  const WorkingTable w = *dl_mode_table(20, 0.37f);
  const qv::Column f = porosity_column(Mode::DL, w);
  EXPECT_EQ(r.npts, r.m);
  EXPECT_EQ(r.t, 1.0f);
  EXPECT_NEAR(r.ds_um, w.size[w.count], w.size[w.count] * 1e-6);  // Ds = X(M)
  EXPECT_FLOAT_EQ(r.porosity_pct, f[w.count]);                // POR = F(M)
}

TEST(Cut, EqualSurfaceAreaDoesNotStopTheSearch) {
  const WorkingTable w = *dl_mode_table(20, 0.37f);
  const qv::Column g = class_sizes(w);
  CutEvaluation at_half;
  evaluate_cut(w, g, 30, 0.5f, at_half);
  const float vsa = at_half.csa[30];

  const Cut equal = cut_to_surface_area(w, vsa);
  EXPECT_EQ(equal.npts, 31);
  EXPECT_NEAR(equal.t, 0.5001, 1e-6);  // only a larger area stops it
  EXPECT_GT(equal.eval.csa[30], vsa);

  // A measured area just below that at T = 0.5 stops at 0.5.
  CutEvaluation just_below;
  evaluate_cut(w, g, 30, 0.49995f, just_below);
  EXPECT_NEAR(cut_to_surface_area(w, just_below.csa[30]).t, 0.5, 1e-6);
}

TEST(Physics, NarrowDistributionHasTheSurfaceAndNumberOfItsSize) {
  // n = 200 puts nearly all material between 21.926 and 18.433 um: area 6/d
  // m**2/cm**3 and 1.0E12/(pi d^3/6) particles per cm**3, d in um.
  Inputs in = dl_inputs(20, 200);
  in.ssa_m2_per_g = 1.0E5f;  // keep the whole table
  const Outcome o = compute(in);
  ASSERT_TRUE(o);
  const double d = std::sqrt(21.926 * 18.433);
  EXPECT_NEAR(o->total_sa_m2_per_cc, 6 / d, 1e-4 * 6 / d);
  const double zrx = 1.0E12 / (3.14159 * d * d * d / 6);
  EXPECT_NEAR(o->zrx, zrx, 1e-4 * zrx);
}

TEST(Slurry, HandCheckedConversionsRoundTrip) {
  // rho 2.65, 50 wt%: a = 0.5/2.65, b = 0.5, vol = 100a/(a+b) = 27.397 %,
  // SG = 0.27397*2.65 + 0.72603 = 1.45205.
  const Slurry w = slurry_from(SlurryUnit::Weight, 50, 2.65f);
  EXPECT_NEAR(w.volume_pct, 27.3973, 1e-3);
  EXPECT_NEAR(w.specific_gravity, 1.45205, 1e-5);
  struct Case {
    float rho, wt;
  } cases[] = {{2.65f, 50}, {3.98f, 10}, {1.5f, 90}, {7.8f, 100}};
  for (const Case& c : cases) {
    const Slurry from_wt = slurry_from(SlurryUnit::Weight, c.wt, c.rho);
    const Slurry from_vol = slurry_from(SlurryUnit::Volume, from_wt.volume_pct, c.rho);
    const Slurry from_sg = slurry_from(SlurryUnit::SpecificGravity, from_vol.specific_gravity, c.rho);
    EXPECT_NEAR(from_vol.specific_gravity, from_wt.specific_gravity, 1e-5) << c.rho << " " << c.wt;
    EXPECT_NEAR(from_sg.volume_pct, from_wt.volume_pct, 1e-3) << c.rho << " " << c.wt;
    EXPECT_NEAR(from_sg.weight_pct, c.wt, 1e-3) << c.rho << " " << c.wt;
  }
}

TEST(IpsTable, Rho265FromSpecificGravity120ToThePackingLimit) {
  // VSA 10, PORF 0.2: IPS = 200*(100/VOL - 1.25); at SG 1.20 VOL = 20/1.65 =
  // 12.121 %, WT = 26.768 %, IPS = 1400 nm. The packing limit VOL = 80 % lies
  // at SG 2.32, so the last row is SG 2.300.
  const std::vector<IpsRow> rows = ips_table(2.65f, 0.2f, 10);
  ASSERT_EQ(rows.size(), 23u);
  EXPECT_NEAR(rows[0].ips_nm, 1400, 0.01);
  EXPECT_NEAR(rows[0].volume_pct, 12.1212, 1e-3);
  EXPECT_NEAR(rows[0].weight_pct, 26.7677, 1e-3);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NEAR(rows[i].specific_gravity, 1.20 + 0.05 * static_cast<double>(i), 1e-6) << i;
    EXPECT_LT(rows[i].volume_pct, 80) << i;
    if (i > 0) {
      EXPECT_LT(rows[i].ips_nm, rows[i - 1].ips_nm) << i;  // IPS falls as solids rise
      EXPECT_GT(rows[i].volume_pct, rows[i - 1].volume_pct) << i;
    }
  }
  EXPECT_NEAR(rows.back().specific_gravity, 2.30, 1e-6);
}

TEST(IpsTable, EndsAtTheParticleDensity) {
  struct Case {
    float rho, porf;
    std::size_t rows;
    const char* why;
  } cases[] = {
      {2.65f, 0.0f, 29, "SG 1.20..2.60; at 2.65 the slurry is all solids"},
      {1.19f, 0.2f, 0, "density below 1.195: the heading alone"},
      {1.2f, 0.2f, 0, "SG 1.20 is already all solids"},
      {1.254f, 0.0f, 2, "1.254 is 125 hundredths: SG 1.20 and 1.25"},
      {1.249f, 0.0f, 1, "1.249 rounds up to 125, but SG 1.25 is denser than the solids"},
  };
  for (const Case& c : cases) EXPECT_EQ(ips_table(c.rho, c.porf, 10).size(), c.rows) << c.why;
}

TEST(IpsTable, DensityAboveTheCeilingGivesNoRowsAndEnds) {
  // Once a loop of hundreds of millions of steps, and beyond 2**31
  // hundredths an undefined conversion.
  for (float rho : {25.01f, 1.0E7f, 1.0E13f, 3.0E38f}) EXPECT_TRUE(ips_table(rho, 0.2f, 10).empty()) << rho;
  EXPECT_EQ(ips_table(25.0f, 0.0f, 10).size(), 476u);  // SG 1.20 .. 24.95; at 25.00 no liquid is left
}

TEST(Refusals, InputsWithoutAResultAreNamed) {
  const Measured good = measured({{40, 100}, {20, 70}, {10, 55}, {5, 31.62f}});
  struct Case {
    Inputs in;
    std::optional<Problem> expected;  // none: the inputs give a result
    const char* why;
  };
  std::vector<Case> cases;
  auto add = [&](Inputs in, std::optional<Problem> p, const char* why) { cases.push_back({in, p, why}); };
  add(dl_inputs(20, 0), Problem::NonPositiveModulus, "n = 0");
  add(dl_inputs(20, -0.3f), Problem::NonPositiveModulus, "n < 0");
  add(dl_inputs(4.0E-4f, 0.37f), Problem::DlTooSmall, "DL = Ds");
  add(qv_inputs(good, 50, 0), Problem::NonPositiveModulus, "file with n = 0");
  add(qv_inputs(measured({{40, 100}, {5, 31.62f}}), 50, 0.5f), Problem::TooFewPoints, "two rows");
  add(qv_inputs(measured({{40, 100}, {20, 50}, {5, 60}}), 50, 0.5f), Problem::BadCpft,
      "CPFT rising toward finer sizes");
  add(qv_inputs(measured({{40, 100}, {20, 50}, {20, 40}}), 50, 0.5f), Problem::BadSizes, "repeated size");
  add(qv_inputs(measured({{40, 100}, {20, 100}, {5, 100}}), 50, 0.5f), Problem::FinestCpftIs100,
      "finest CPFT 100");
  add(qv_inputs(measured({{40, 100}, {30, 100}, {20, 100}, {5, 30}}), 50, 0.5f), Problem::SeveralSizesAt100,
      "porosity renormalised by 100 - 100");
  add(qv_inputs(good, 4, 0.5f), Problem::DlNotAboveFinestSize, "DL below the finest size");
  Inputs in = dl_inputs(20, 0.37f);
  in.rho_g_per_cc = 1;
  add(in, Problem::DensityNotAboveLiquid, "rho = 1");
  in.rho_g_per_cc = 0.8f;
  add(in, Problem::DensityNotAboveLiquid, "rho below the liquid's");
  in.rho_g_per_cc = 26.5f;
  add(in, Problem::DensityTooHigh, "rho 26.5, a mistyped 2.65");
  in.rho_g_per_cc = 1.0E13f;
  add(in, Problem::DensityTooHigh, "rho beyond what an int of hundredths holds");
  in.rho_g_per_cc = 25.0f;
  add(in, std::nullopt, "rho at the ceiling");
  in = dl_inputs(20, 0.37f);
  in.ssa_m2_per_g = 0;
  add(in, Problem::NonPositiveSurfaceArea, "SSA = 0");
  in = dl_inputs(20, 0.37f);
  in.slurry_value = 0;
  add(in, Problem::SlurryOutOfRange, "0 wt% solids: IPS would be infinite");
  in.unit = SlurryUnit::SpecificGravity;
  in.slurry_value = 2.7f;
  add(in, Problem::SlurryOutOfRange, "SG above the particle density");
  add(qv_inputs(good, 50, 0.5f), std::nullopt, "the good file");
  for (const Case& c : cases) {
    const Outcome o = compute(c.in);
    EXPECT_EQ(o ? std::nullopt : std::optional(o.refusal()), c.expected) << c.why;
  }
}

}  // namespace
}  // namespace zrx
