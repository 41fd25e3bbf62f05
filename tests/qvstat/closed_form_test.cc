// DATUMO's model files against the closed forms of their models: the
// characteristic sizes, the span and the mean diameters qvstat finds on the
// table agree with the formulas to within the error of the grid.
//
// The tolerance: between two grid sizes (h = 0.0754 in log10 size, a step of
// 19 %) the cumulative curve is taken as a straight line in log size; for a
// curve F(u) of u = log10 size that errs by at most h^2/8 |F''|/F' in u. For
// the log-normal of sigma_g 2 near x10 and x90 that is 0.003 in log10 size,
// 0.7 % of the size; the Z-V and Andreasen curves, powers of the size, bend
// less. The class sizes, geometric means of bounds 19 % apart, and the top
// class reaching to the grid size above DL move D[3,2] and D[4,3] by less
// than 0.5 %. The tests allow 1 % of each figure.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qvstat/command.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch_dir.h"

namespace {

using qvstat::CharacteristicSize;

constexpr double kTolerance = 0.01;

// The standard normal quantiles of 10, 16, 50, 84 and 90 %.
constexpr double kZ[] = {-1.2815516, -0.9944579, 0.0, 0.9944579, 1.2815516};

double normal_cdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

struct ClosedForm {
  double x[5];
  double span;
  double sauter_um;
  double volume_mean_um;  // 0: not checked
};

// Z-V: CPFT/100 = (x^n - Ds^n)/(DL^n - Ds^n), so x_p = (Ds^n + p (DL^n - Ds^n))^(1/n);
// with the volume density n x^(n-1)/(DL^n - Ds^n):
// D[3,2] = 1/E[1/x] = (n-1)(DL^n - Ds^n) / (n (DL^(n-1) - Ds^(n-1))),
// D[4,3] = E[x] = n (DL^(n+1) - Ds^(n+1)) / ((n+1)(DL^n - Ds^n)).
ClosedForm zentra_volm(double dl, double ds, double n) {
  ClosedForm c{};
  const double p[] = {0.10, 0.16, 0.50, 0.84, 0.90};
  const double span_n = std::pow(dl, n) - std::pow(ds, n);
  for (int k = 0; k < 5; ++k) c.x[k] = std::pow(std::pow(ds, n) + p[k] * span_n, 1 / n);
  c.span = (c.x[4] - c.x[0]) / c.x[2];
  c.sauter_um = (n - 1) * span_n / (n * (std::pow(dl, n - 1) - std::pow(ds, n - 1)));
  c.volume_mean_um = n * (std::pow(dl, n + 1) - std::pow(ds, n + 1)) / ((n + 1) * span_n);
  return c;
}

// Andreasen: CPFT/100 = (x/DL)^n, x_p = DL p^(1/n). The table ends at its
// finest size a, the share below it left out: the rest is the Z-V
// distribution from a to DL, whose means are those above.
ClosedForm andreasen(double dl, double n, double finest_um) {
  ClosedForm c = zentra_volm(dl, finest_um, n);
  const double p[] = {0.10, 0.16, 0.50, 0.84, 0.90};
  for (int k = 0; k < 5; ++k) c.x[k] = dl * std::pow(p[k], 1 / n);
  c.span = (c.x[4] - c.x[0]) / c.x[2];
  return c;
}

// Log-normal by volume, median x50, geometric standard deviation sg:
// x_p = x50 sg^z_p. With the share below the table's finest size a left out
// (ln x normal with mean m = ln x50, deviation s = ln sg):
// E[1/x; x > a] = exp(-m + s^2/2) Phi((m - s^2 - ln a)/s), divided by
// P(x > a) = Phi((m - ln a)/s), gives 1/D[3,2].
ClosedForm log_normal(double x50, double sg, double finest_um) {
  ClosedForm c{};
  for (int k = 0; k < 5; ++k) c.x[k] = x50 * std::pow(sg, kZ[k]);
  c.span = (c.x[4] - c.x[0]) / c.x[2];
  const double m = std::log(x50), s = std::log(sg), la = std::log(finest_um);
  const double kept = normal_cdf((m - la) / s);
  c.sauter_um = kept / (std::exp(-m + s * s / 2) * normal_cdf((m - s * s - la) / s));
  c.volume_mean_um = 0;  // the 1 % above D99 sits in the top class: not the closed form's tail
  return c;
}

struct ModelCase {
  const char* name;
  const char* answers;  // DATUMO's dialogue after the skip question
  ClosedForm (*closed)(double finest_um);
};

const ModelCase kCases[] = {
    {"Z-V 100/1/0.37", "z\nZV 100/1/.37\n1\n100,1,0.37\n", [](double) { return zentra_volm(100, 1, 0.37f); }},
    {"Z-V 500/0.5/0.6", "z\nZV 500/.5/.6\n1\n500,0.5,0.6\n", [](double) { return zentra_volm(500, 0.5, 0.6f); }},
    {"Z-V 20/0.05/1.2", "z\nZV 20/.05/1.2\n1.37\n20,0.05,1.2\n", [](double) { return zentra_volm(20, 0.05, 1.2f); }},
    {"Andreasen 100/0.5", "a\nAND 100/.5\n1\n100,0.5\n", [](double a) { return andreasen(100, 0.5f, a); }},
    {"log-normal x50 10 sg 2", "l\nLN 10/2\n1\n2,3\n2\n10\n", [](double a) { return log_normal(10, 2, a); }},
    {"log-normal D99 10 D50 2", "l\nLN 10/2 99\n1\n1,3\n10\n2\n",
     // sigma_g from D99 and D50 as DATUMO takes it: log10 sg = log10(D99/D50)/2.327.
     [](double a) { return log_normal(2, std::pow(10.0, std::log10(5.0) / 2.327), a); }},
};

void expect_near_relative(double got, double want, const std::string& what) {
  EXPECT_NEAR(got / want, 1.0, kTolerance) << what << ": " << got << " against the closed form's " << want;
}

TEST(ClosedForms, DatumoModelFilesAgreeWithTheirFormulas) {
  for (const ModelCase& c : kCases) {
    SCOPED_TRACE(c.name);
    qv_test::ScratchDir folder;
    folder.write("QVNAME.DAT", "QV0001.DAT\n");
    const auto run = qv_test::run_program("datumo", folder.path(), std::string("y\n") + c.answers + "n\n");
    ASSERT_EQ(run.status, 0) << run.out;
    auto read = qvstat::summarise(folder.path() / "QV0001.DAT", "QV0001.DAT");
    ASSERT_TRUE(read.ok()) << read.refusal().message;
    const qvstat::Figures& f = read->figures;
    const ClosedForm want = c.closed(f.finest_size_um);
    const char* names[] = {"x10", "x16", "x50", "x84", "x90"};
    for (std::size_t k = 0; k < 5; ++k) {
      ASSERT_EQ(f.x[k].where, CharacteristicSize::Where::Inside) << names[k];
      expect_near_relative(f.x[k].size_um, want.x[k], names[k]);
    }
    ASSERT_TRUE(f.span && f.sauter_mean_um && f.volume_mean_um);
    expect_near_relative(*f.span, want.span, "span");
    expect_near_relative(*f.sauter_mean_um, want.sauter_um, "D[3,2]");
    if (want.volume_mean_um > 0) expect_near_relative(*f.volume_mean_um, want.volume_mean_um, "D[4,3]");
  }
}

// The figures of the example everyone checks by hand.
TEST(ClosedForms, LogNormalX50Of10AndSigmaG2) {
  qv_test::ScratchDir folder;
  folder.write("QVNAME.DAT", "QV0001.DAT\n");
  ASSERT_EQ(qv_test::run_program("datumo", folder.path(), "y\nl\nLN 10/2\n1\n2,3\n2\n10\nn\n").status, 0);
  auto read = qvstat::summarise(folder.path() / "QV0001.DAT", "QV0001.DAT");
  ASSERT_TRUE(read.ok());
  const qvstat::Figures& f = read->figures;
  // x10 = 10/2^1.2816 = 4.11 um, x50 = 10 um, x90 = 10*2^1.2816 = 24.3 um.
  EXPECT_NEAR(f.x[0].size_um, 4.11, 4.11 * kTolerance);
  EXPECT_NEAR(f.x[2].size_um, 10.0, 10.0 * kTolerance);
  EXPECT_NEAR(f.x[4].size_um, 24.3, 24.3 * kTolerance);
}

}  // namespace
