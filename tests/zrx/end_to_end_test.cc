// Runs the zrx program itself on files of answers in a scratch directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fields.h"
#include "common/qvfile.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch_dir.h"
#include "tests/zrx/fitted_file.h"
#ifdef QV_HAVE_CURVEPREP_LIB
#include "curveprep/plotdata.h"
#endif
#ifdef QV_HAVE_TRAVEN_LIB
#include "traven/load.h"
#endif

namespace {

namespace fs = std::filesystem;

using zrx_test::kFittedFile;

struct Scratch : qv_test::ScratchDir {
  explicit Scratch(const std::string& name) : qv_test::ScratchDir("zrx_e2e_" + name + "_" + std::to_string(getpid())) {
    write("QVNAME.DAT", {"QV0007.DAT"});
  }

  void write(const std::string& name, const std::vector<std::string>& lines) const {
    write_lines(name, lines, "\r\n");
  }
  // Runs zrx with the answers on standard input; its exit status.
  int run(const std::string& answers) { return run_program("zrx", answers); }
  // Runs a program of the suite in the folder; its exit status.
  int run_program(const std::string& program, const std::string& answers) {
    const qv_test::ProgramRun r = qv_test::run_program(program, dir, answers);
    screen_ = r.out;
    return r.status;
  }
  std::vector<std::string> lines(const std::string& name) const {
    return qv::read_text_lines(dir / name).value_or(std::vector<std::string>{});
  }
  // The last program's screen, a line end after each line.
  std::string screen() const {
    std::string all;
    for (const std::string& l : qv_test::screen_lines(screen_)) all += l + "\n";
    return all;
  }

  const fs::path dir = path();
  std::string screen_;
};

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The IPS table as CURVEPREP reads it: after the line holding
// "IPS      Specific", two lines skipped, then rows to the end of the file.
struct IpsPoint {
  float ips = 0, sg = 0, vol = 0, wt = 0;
};
std::vector<IpsPoint> read_ips_table(const std::vector<std::string>& lines) {
  std::vector<IpsPoint> points;
  std::size_t i = 0;
  while (i < lines.size() && lines[i].find("IPS      Specific") == std::string::npos) ++i;
  for (i += 3; i < lines.size(); ++i) {
    IpsPoint p;
    EXPECT_FALSE(qv::read_record(lines[i], "10X,F10.0,3X,F8.2,3X,F8.2,3X,F8.2", p.ips, p.sg, p.vol, p.wt))
        << lines[i];
    points.push_back(p);
  }
  return points;
}

TEST(EndToEnd, FittedFileGivesTheCutTableResultsAndIpsTable) {
  ASSERT_EQ(kFittedFile[0].size(), 65u);
  ASSERT_EQ(kFittedFile[1].size(), 77u);
  Scratch s("qvfile");
  s.write("QV0003.DAT", kFittedFile);
  // SF 1.20 on the header: no shape-factor question.
  ASSERT_EQ(s.run("Y\nQ\nQV0003.DAT\n2.0\n2.65\nW\n50\nN\n"), 0) << s.screen();
  EXPECT_EQ(s.lines("QVNAME.DAT"), std::vector<std::string>{"QV0008.DAT"});
  const std::string screen = s.screen();
  EXPECT_NE(screen.find("          Distribution is labeled: SAMPLE A    "), std::string::npos);
  EXPECT_EQ(occurrences(screen, "Shape Factors (Aspect ratios L/t)"), 0);
  EXPECT_EQ(occurrences(screen, "can't give the measured"), 0);  // the cut meets it

  const std::vector<std::string> out = s.lines("QV0007.DAT");
  ASSERT_GT(out.size(), 10u);
  const qv::QvPoints pts = qv::read_qv_points(s.dir / "QV0007.DAT", out);
  // The count line carries the input's fit unchanged, after the new count.
  EXPECT_EQ(out[1].substr(5), kFittedFile[1].substr(5));
  EXPECT_EQ(out[1].substr(0, 5), qv::format_i(pts.count, 5));
  // Header: calculated area times SF equals the measured SSA*rho = 5.30.
  EXPECT_EQ(pts.header.label, "SAMPLE A    ");
  EXPECT_FLOAT_EQ(pts.header.shape_factor, 1.2f);
  EXPECT_NEAR(pts.header.ssa, 5.30, 0.01);
  EXPECT_GT(pts.header.zrx, 1.0E12);

  // Rows: the measured sizes are kept, CPFT rises to 100 at 20 um, the
  // finest row (the short row) is the cut's end at about 0.
  EXPECT_FLOAT_EQ(pts.size[1], 20.0f);
  EXPECT_FLOAT_EQ(pts.cpft[1], 100.0f);
  for (float size : {10.0f, 5.0f, 2.0f, 1.0f})
    EXPECT_TRUE(std::find(pts.size.begin() + 1, pts.size.begin() + pts.count + 1, size) !=
                pts.size.begin() + pts.count + 1)
        << size;
  for (int k = 1; k < pts.count; ++k) EXPECT_GE(pts.cpft[k], pts.cpft[k + 1]) << k;
  EXPECT_EQ(pts.cpft[pts.count], 0.0f);
  EXPECT_EQ(out[2].size(), 19u);  // short row
  EXPECT_EQ(out[3].size(), 76u);  // full row

  // After the rows: an empty line, the column heading, the results block.
  const std::size_t after = 2 + pts.count;
  EXPECT_EQ(out[after], "");
  EXPECT_EQ(out[after + 1], "   Size (um)  CPFT     % in   Surf.Area  Cume SA Calc.Poros  # in    Cume #");
  EXPECT_EQ(out[after + 2], "                      Class   (m**2/cc)  (m**2/cc)   %      Class      ZRX ");
  EXPECT_TRUE(has_line(out, " ZRX Calculation Results:"));
  EXPECT_TRUE(has_line(out, std::string(16, ' ') + "Particle Density =      2.65"));
  EXPECT_TRUE(has_line(out, std::string(20, ' ') + "Shape Factor =      1.20"));
  // 3X,"  Measured Spec. Surface Area =    ",F6.2," m**2/g"
  EXPECT_TRUE(has_line(out, "   " "  Measured Spec. Surface Area =    " "  2.00" " m**2/g"));
  EXPECT_TRUE(has_line(out, "  Calculated Volume Surface Area =      4.42 m**2/cm**3"));  // 2*2.65/1.2
  EXPECT_TRUE(has_line(out, "    Calculated n (Dist. Modulus) =     0.500"));
  EXPECT_TRUE(has_line(out, std::string(19, ' ') + "Calculated DL =     20.0 um"));
  EXPECT_TRUE(has_line(out, " This data, labeled SAMPLE A    , is stored in QV0007.DAT                    "));

  const std::vector<IpsPoint> ips = read_ips_table(out);
  ASSERT_GE(ips.size(), 10u);
  EXPECT_FLOAT_EQ(ips[0].sg, 1.20f);
  EXPECT_FLOAT_EQ(ips[0].vol, 12.12f);
  EXPECT_FLOAT_EQ(ips[0].wt, 26.77f);
  for (std::size_t i = 1; i < ips.size(); ++i) EXPECT_LT(ips[i].ips, ips[i - 1].ips) << i;

#ifdef QV_HAVE_CURVEPREP_LIB
  // CURVEPREP's own reader finds the table by its heading: a point per row,
  // X the weight % (type 7) or volume % (type 8), an IPS of 10 or less empty.
  for (int type : {7, 8}) {
    qv::PlotLine first, second;
    int rows = 0;
    ASSERT_EQ(curveprep::read_points("QV0007.DAT", out, *qv::plot_type_numbered(type), first, second, rows),
              curveprep::ReadStatus::Read);
    ASSERT_EQ(first.count, static_cast<int>(ips.size())) << "type " << type;
    for (std::size_t i = 0; i < ips.size(); ++i) {
      const int k = static_cast<int>(i) + 1;
      EXPECT_EQ(first.x[k], ips[i].ips > 10 ? (type == 7 ? ips[i].wt : ips[i].vol) : 0.0f) << "type " << type;
      EXPECT_EQ(first.y[k], ips[i].ips > 10 ? ips[i].ips : 0.0f) << "type " << type;
    }
  }
#endif
#ifdef QV_HAVE_TRAVEN_LIB
  // TRAVEN loads the file for blending: on its grid from 100 % down to 0 %.
  traven::BlendGrid grid = traven::new_blend_grid(2);
  const qv::Checked<traven::Placement> placed = traven::place_points(grid, 1, pts);
  ASSERT_TRUE(placed.ok()) << placed.refusal().message;
  EXPECT_EQ(grid.cpft[1][placed->start], 100.0f);
  EXPECT_EQ(grid.cpft[1][placed->end], 0.0f);
#endif
}

TEST(EndToEnd, DlModeAsksTheShapeFactorOnceAndWritesTheCountAlone) {
  Scratch s("dlmode");
  // n = 0 is refused; SF 0.49 is refused; the second distribution keeps SF 1.5.
  ASSERT_EQ(s.run("Y\nD\n0 20\n0.37 20\nDL TWENTY\n5\n2.65\nW\n50\n0.49\n1.5\n"
                  "Y\nD\n0.37 20\nSECOND\n5\n1.0\n2.65\nV\n27.4\nN\n"),
            0)
      << s.screen();
  const std::string screen = s.screen();
  EXPECT_EQ(occurrences(screen, "The distribution modulus n must be greater than 0."), 1);
  EXPECT_EQ(occurrences(screen, "The particle density must be greater than 1 g/cm**3"), 1);
  EXPECT_EQ(occurrences(screen, "Shape Factors (Aspect ratios L/t)"), 1);
  EXPECT_EQ(occurrences(screen, "Enter appropriate Shape Factor for this distribution : "), 2);

  for (const char* name : {"QV0007.DAT", "QV0008.DAT"}) {
    const std::vector<std::string> out = s.lines(name);
    const qv::QvPoints pts = qv::read_qv_points(s.dir / name, out);
    EXPECT_EQ(out[1], qv::format_i(pts.count, 5)) << name;  // the count alone
    EXPECT_FLOAT_EQ(pts.header.shape_factor, 1.5f) << name;
    // The coarsest row is grid point 32, 21.926 um at 100 %.
    EXPECT_FLOAT_EQ(pts.size[1], 21.926f) << name;
    EXPECT_FLOAT_EQ(pts.cpft[1], 100.0f) << name;
    // 2X,"             n (Dist. Modulus) =     ",F5.3 and 3X,"  Measured ...",F5.2
    const std::string measured = "   " "  Measured Spec. Surface Area =     " " 5.00" " m**2/g";
    EXPECT_TRUE(has_line(out, "  " "             n (Dist. Modulus) =     " "0.370")) << name;
    EXPECT_TRUE(has_line(out, std::string(19, ' ') + "           DL =     20.0 um")) << name;
    EXPECT_TRUE(has_line(out, measured)) << name;
    // DL mode: one line end after the shape factor, not four.
    const auto sf = std::find(out.begin(), out.end(), std::string(20, ' ') + "Shape Factor =      1.50");
    ASSERT_NE(sf, out.end());
    EXPECT_EQ(*(sf + 1), measured);
    EXPECT_FALSE(read_ips_table(out).empty()) << name;
  }
  EXPECT_FALSE(s.exists("QV0009.DAT"));
}

TEST(EndToEnd, ValuesTheFileCantHoldAreRefusedAndTheCounterKept) {
  Scratch s("toowide");
  // Density 2650 is refused; SSA 0.0001 m**2/g gives spacings of tens of
  // millimetres that the IPS field can't hold: no file, QVNAME.DAT unchanged.
  ASSERT_EQ(s.run("Y\nD\n0.37 20\nCOARSE\n0.0001\n2650\n2.65\nW\n50\n1.5\nN\n"), 0) << s.screen();
  const std::string screen = s.screen();
  EXPECT_EQ(occurrences(screen, "The particle density must be at most 25 g/cm**3"), 1);
  EXPECT_EQ(occurrences(screen, "The interparticle spacing comes to"), 1);
  EXPECT_FALSE(s.exists("QV0007.DAT"));
  EXPECT_EQ(s.lines("QVNAME.DAT"), std::vector<std::string>{"QV0007.DAT"});
}

TEST(EndToEnd, UnfittedFileGetsTheFitronMessageNoFileAndLeavesItsShapeFactor) {
  Scratch s("unfitted");
  std::vector<std::string> file = kFittedFile;
  file[1] = "    5";
  s.write("QV0003.DAT", file);
  // The file's header (SF 1.20) has been read: the DL-mode distribution that
  // follows keeps that shape factor and asks for none.
  ASSERT_EQ(s.run("Y\nQ\nQV0003.DAT\nY\nD\n0.37 20\nNEXT\n5\n2.65\nW\n50\nN\n"), 0) << s.screen();
  const std::string screen = s.screen();
  const std::size_t fitron = screen.find("You MUST run FITRON before you can run ZRX.");
  ASSERT_NE(fitron, std::string::npos);
  EXPECT_LT(screen.find("Distribution is labeled: SAMPLE A"), fitron);
  EXPECT_EQ(occurrences(screen, "Enter appropriate Shape Factor for this distribution : "), 0);
  // The only file made is the DL-mode one, under the first counter number.
  const std::vector<std::string> out = s.lines("QV0007.DAT");
  const qv::QvPoints pts = qv::read_qv_points(s.dir / "QV0007.DAT", out);
  EXPECT_EQ(pts.header.label, "NEXT        ");
  EXPECT_FLOAT_EQ(pts.header.shape_factor, 1.2f);
  EXPECT_EQ(s.lines("QVNAME.DAT"), std::vector<std::string>{"QV0008.DAT"});
}

TEST(EndToEnd, UnusableFilesAreRefusedAndTheNameAskedAgain) {
  Scratch s("refused");
  std::vector<std::string> rising = kFittedFile;
  rising[3] = "     2.000    12.00";  // CPFT falls toward the coarse end
  s.write("RISING.DAT", rising);
  s.write("QV0003.DAT", kFittedFile);
  ASSERT_EQ(s.run("Y\nQ\nMISSING.DAT\nRISING.DAT\nQV0003.DAT\n2.0\n2.65\nS\n2.7\n1.45\nN\n"), 0) << s.screen();
  const std::string screen = s.screen();
  EXPECT_EQ(occurrences(screen, "Enter the full QV####.EXT file name : "), 3);
  EXPECT_EQ(occurrences(screen, "The file MISSING.DAT can't be opened: there is no such file."), 1);
  EXPECT_EQ(occurrences(screen, "The CPFT values in RISING.DAT must lie between 0 and 100"), 1);
  EXPECT_EQ(occurrences(screen, "The specific gravity must be above 1 and at most the particle density."), 1);
  EXPECT_TRUE(s.exists("QV0007.DAT"));
}

TEST(EndToEnd, AMeasuredSurfaceAreaTheDistributionCantGiveIsNamed) {
  // n = 1, DL = 10: the whole grid gives a few m**2/cm**3 of spheres, far
  // below the 26.50 measured (15 m**2/g x 2.65 / 1.5). The file is still written,
  // from the whole table; an ordinary run has no such notice.
  Scratch s("unmet");
  ASSERT_EQ(s.run("Y\nD\n1.0 10\nX\n15\n2.65\nW\n50\n1.5\nY\nD\n0.37 20\nMET\n5\n2.65\nW\n50\nN\n"), 0)
      << s.screen();
  const std::string screen = s.screen();
  EXPECT_EQ(occurrences(screen, "The distribution can't give the measured volume surface area of 26.50"), 1);
  EXPECT_TRUE(s.exists("QV0007.DAT"));
  EXPECT_TRUE(s.exists("QV0008.DAT"));
}

TEST(EndToEnd, AShapeFactorAbove20InTheFileIsAskedFor) {
  Scratch s("bigsf");
  std::vector<std::string> file = kFittedFile;
  file[0].replace(file[0].size() - 5, 5, "99.99");
  s.write("QV0003.DAT", file);
  ASSERT_EQ(s.run("Y\nQ\nQV0003.DAT\n5\n2.65\nW\n50\n1.5\nN\n"), 0) << s.screen();
  EXPECT_EQ(occurrences(s.screen(), "The shape factor in QV0003.DAT is 99.99; it must lie between 0.5 and 20."), 1);
  const std::vector<std::string> out = s.lines("QV0007.DAT");
  EXPECT_FLOAT_EQ(qv::read_qv_points(s.dir / "QV0007.DAT", out).header.shape_factor, 1.5f);
}

TEST(EndToEnd, FileNotLaidOutEndsTheProgramNamingFileAndLine) {
  struct Case {
    int line;
    std::string text;
    int file_line;
  } cases[] = {
      {1, "    5       LEAST SQS DL=    2x.000 Ds=0.400 n=0.5000 SUM SQS= 0.12345678D-01", 2},
      {6, "    10.000    ab.cd", 7},
  };
  for (const Case& c : cases) {
    Scratch s("badline" + std::to_string(c.line));
    std::vector<std::string> file = kFittedFile;
    file[static_cast<std::size_t>(c.line)] = c.text;
    s.write("QV0003.DAT", file);
    EXPECT_EQ(s.run("Y\nQ\nQV0003.DAT\n2.0\n2.65\nW\n50\nN\n"), 2);
    const std::string screen = s.screen();
    // The header was read: the label is on the screen before the error.
    EXPECT_NE(screen.find("Distribution is labeled: SAMPLE A"), std::string::npos) << screen;
    EXPECT_NE(screen.find("QV0003.DAT"), std::string::npos) << screen;
    EXPECT_NE(screen.find("line " + std::to_string(c.file_line)), std::string::npos) << screen;
    EXPECT_FALSE(s.exists("QV0007.DAT"));
  }
}

}  // namespace

namespace {

TEST(EndToEnd, DatumoThenFitronThenZrx) {
  if (!qv_test::program_built("datumo") || !qv_test::program_built("fitron"))
    GTEST_SKIP() << "datumo and fitron are not built in " QV_BIN_DIR;
  Scratch s("chain");
  auto run = [&](const char* program, const std::string& answers) { return s.run_program(program, answers); };
  // DATUMO: the Z-V model DL = 100, Ds = 1, n = 0.37, SF 1, into QV0007.DAT;
  // FITRON fits it in place; ZRX writes QV0008.DAT from it.
  ASSERT_EQ(run("datumo", "y\nz\nZV 100/1/.37\n1\n100,1,0.37\nn\n"), 0) << s.screen();
  ASSERT_EQ(run("fitron", "Y\nQV0007.DAT\nN\nN\n"), 0) << s.screen();
  const std::vector<std::string> fitted = s.lines("QV0007.DAT");
  ASSERT_GE(fitted.size(), 2u);
  ASSERT_NE(fitted[1].find("LEAST SQS DL="), std::string::npos);
  ASSERT_EQ(s.run("Y\nQ\nQV0007.DAT\n1.0\n2.65\nW\n50\n1.0\nN\n"), 0) << s.screen();

  const std::vector<std::string> out = s.lines("QV0008.DAT");
  const qv::QvPoints pts = qv::read_qv_points(s.dir / "QV0008.DAT", out);
  EXPECT_EQ(out[1].substr(5, 72), fitted[1].substr(5, 72));  // the fit, unchanged
  EXPECT_EQ(pts.header.label, "ZV 100/1/.37");
  EXPECT_NEAR(pts.header.ssa, 2.65, 0.01);  // SSA*rho/SF, SF 1
  EXPECT_FLOAT_EQ(pts.cpft[1], 100.0f);
  EXPECT_EQ(pts.cpft[pts.count], 0.0f);
  EXPECT_EQ(out[2 + pts.count], "");
  EXPECT_FALSE(read_ips_table(out).empty());
}

}  // namespace

namespace {

// DATUMO's Z-V 100/1/0.37 fitted by FITRON, with a measured surface area
// above what the whole extended table gives: the whole table is kept, so
// its finest classes decide ZRX. They follow the power law's own values, as
// the same computation in double precision gives them.
TEST(EndToEnd, WholeExtendedTableFollowsThePowerLawInItsFinestClasses) {
  if (!qv_test::program_built("datumo") || !qv_test::program_built("fitron"))
    GTEST_SKIP() << "datumo and fitron are not built in " QV_BIN_DIR;
  Scratch s("whole_table");
  ASSERT_EQ(s.run_program("datumo", "y\nz\nZV 100/1/.37\n1\n100,1,0.37\nn\n"), 0) << s.screen();
  ASSERT_EQ(s.run_program("fitron", "Y\nQV0007.DAT\nN\nN\n"), 0) << s.screen();
  const std::vector<std::string> fitted = s.lines("QV0007.DAT");
  const qv::QvPoints in = qv::read_qv_points(s.dir / "QV0007.DAT", fitted);
  float dl = 0, n = 0;
  ASSERT_FALSE(qv::read_record(fitted[1], "25X,F10.3,12X,F6.4", dl, n)) << fitted[1];

  // The working table in double: measured classes scaled onto the law at the
  // finest measured size, the law's classes below it, down to point 99.
  const int m0 = in.count, m = 99;
  const double s_grid = qv::grid_step(), pi = static_cast<double>(3.14159f);
  std::vector<double> x(101), p(101);
  for (int k = 1; k <= m0; ++k) x[k] = in.size[k];
  for (int k = m0 + 1; k <= 100; ++k) x[k] = std::pow(10.0, std::log10(x[m0]) - (k - m0) * s_grid);
  auto law = [&](double d) { return 100 * std::pow(d / dl, static_cast<double>(n)); };
  const double f = (100 - law(x[m0])) / (100 - in.cpft[m0]);
  p[1] = 100;
  for (int k = 2; k <= m0; ++k) p[k] = p[k - 1] - (static_cast<double>(in.cpft[k - 1]) - in.cpft[k]) * f;
  for (int k = m0 + 1; k <= m; ++k) p[k] = law(x[k]);
  // The whole table: classes 1..98, shares normalised.
  double zrx = 0, csa = 0;
  std::vector<double> cut(101), num(101);
  cut[1] = 100;
  for (int j = 1; j <= m - 1; ++j) {
    const double q = (p[j] - p[j + 1]) / (100 - p[m]);
    const double g = std::sqrt(x[j] * x[j + 1]);
    num[j] = q / (pi * g * g * g / 6) * 1.0E12;
    zrx += num[j];
    csa += 6 * q / g;
    cut[j + 1] = cut[j] - 100 * q;
  }
  // A measured surface area half as large again as the whole table gives
  // (density 2.65, 50 % by weight, shape factor 1).
  const int ssa = static_cast<int>(std::ceil(1.5 * csa / 2.65));
  ASSERT_EQ(s.run("Y\nQ\nQV0007.DAT\n" + std::to_string(ssa) + "\n2.65\nW\n50\n1.0\nN\n"), 0) << s.screen();
  EXPECT_NE(s.screen().find("The distribution can't give the measured volume surface area"), std::string::npos)
      << s.screen();

  const std::vector<std::string> out = s.lines("QV0008.DAT");
  const qv::QvPoints pts = qv::read_qv_points(s.dir / "QV0008.DAT", out);
  EXPECT_NEAR(pts.header.zrx, zrx, 0.005 * zrx);
  // The rows written: one 0 % row below the finest with material.
  int finest = m;
  while (finest > 1 && !(cut[finest] > 0.00001) && !(cut[finest - 1] > 0.00001)) --finest;
  ASSERT_EQ(pts.count, finest);
  // The finest rows: size, CPFT and number in class.
  for (int r = 0; r < 4; ++r) {
    const int j = finest - r;
    const std::string& row = out[static_cast<std::size_t>(2 + r)];
    EXPECT_EQ(row.substr(0, 10), qv::record("F10.3", qv::Size{x[j]})) << row;
    float cpft = 0;
    ASSERT_FALSE(qv::read_record(row, "10X,F9.2", cpft)) << row;
    EXPECT_NEAR(cpft, cut[j], 0.006) << row;
    if (r == 0) continue;  // the short row has no class columns
    double number = 0;
    ASSERT_FALSE(qv::read_record(row, "56X,E10.3", number)) << row;
    EXPECT_NEAR(number, num[j], 0.006 * num[j]) << row;
  }
}

}  // namespace

namespace {

// An answer the mode question can't take gets a one-line hint first.
TEST(EndToEnd, AnAnswerTheModeQuestionCantTakeGetsAHint) {
  Scratch s("mode_hint");
  EXPECT_EQ(s.run("Y\nX\n"), 3);  // the answers end at the question asked again
  const std::string screen = s.screen();
  EXPECT_EQ(occurrences(screen, "Please answer QV or DL."), 1) << screen;
  EXPECT_EQ(occurrences(screen, "Enter QV for an QV file or DL if you already have the values : "), 2) << screen;
}

}  // namespace
