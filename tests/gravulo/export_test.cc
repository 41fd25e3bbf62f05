// Reading the export by its line positions and turning its readings into
// points: the mass maximum, Stokes' law, every third reading, the CPFT
// repair, and the refusals of exports that can't be converted.
#include "gravulo/export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "export_maker.h"

namespace gravulo {
namespace {

using ::testing::HasSubstr;
using testing::ExportData;
using testing::SettlingRun;

// Reading takes two steps because the body reader needs the head. A refusal of the head is passed
// on as the result, so a test sees one refusal whichever step gave it.
qv::Checked<Export> read_checked(const std::vector<std::string>& lines) {
  const qv::Checked<ExportHead> head = read_export_head("S0001.DAT", lines);
  if (!head) return head.refusal();
  return read_export_body("S0001.DAT", lines, *head);
}
// Takes the value without looking for a refusal, so the lines must be readable; tests of
// unreadable lines go through read_checked.
Export read(const std::vector<std::string>& lines) { return *read_checked(lines); }
Export read(const ExportData& d) { return read(testing::export_lines(d)); }

// The points of a checked export.
qv::Checked<qv::Distribution> points_of(const Export& exported) {
  // The conversion is given the export that check_export returns, not the raw one, so a refusal
  // can come from either step and reaches the caller in the same form.
  const qv::Checked<Export> ex = check_export("S0001.DAT", exported);
  if (!ex) return ex.refusal();
  return export_points("S0001.DAT", *ex);
}

// The default run has no lead-in, so its mass maximum is reading 1 at 80 um. The CPFT follows the
// square root of the size: 50 % at 20 um and about 7.9 % at 0.5 um, the last reading.
SettlingRun andreasen_run() {
  SettlingRun run;
  run.cpft = [](double d) { return d >= 80 ? 100.0 : 100.0 * std::sqrt(d / 80); };
  return run;
}

// The message of the refusal an export gets, or "" when it converts.
std::string refusal(const ExportData& d) {
  const qv::Checked<qv::Distribution> p = points_of(read(d));
  return p ? "" : p.refusal().message;
}

// Readings that are not set here stay 0, so a field taken from a neighbouring line shows up as a
// wrong value. Reading 250 is set although N is 120, to show that N does not limit what is read.
TEST(ExportReading, ReadsEveryFieldByItsLine) {
  ExportData d;
  d.sample_density_g_cm3 = 2.5;
  d.liquid_density_g_cm3 = 0.998;
  d.viscosity_mpa_s = 1.002;
  d.n = 120;
  d.depth_cm[7] = 2.75;
  d.time_hundredths[7] = 731;
  d.mass_hundredths[7] = 9876;
  d.mass_hundredths[250] = 5;
  d.headings[3] = std::string(60, 'x');
  const Export ex = read(d);
  // The heading has 20 characters and is padded with 21 blanks to a width of 41.
  EXPECT_EQ(ex.head.headings[0], "SEDIGRAPH 5100 V1.02" + std::string(21, ' '));
  EXPECT_EQ(ex.head.headings[3], std::string(51, 'x'));  // the fourth heading is 51 wide
  EXPECT_FLOAT_EQ(ex.head.sample_density_g_cm3, 2.5f);
  EXPECT_FLOAT_EQ(ex.head.liquid_density_g_cm3, 0.998f);
  EXPECT_FLOAT_EQ(ex.head.viscosity_mpa_s, 1.002f);
  EXPECT_EQ(ex.n, 120);
  EXPECT_FLOAT_EQ(ex.depth_cm[7], 2.75f);
  EXPECT_FLOAT_EQ(ex.time_s[7], 7.31f);  // hundredths of a second, a real division
  EXPECT_FLOAT_EQ(ex.mass_pct[7], 98.76f);
  EXPECT_FLOAT_EQ(ex.mass_pct[250], 0.05f);  // beyond N: read all the same
}

TEST(ExportReading, UnreadableExportsNameTheFileAndTheLine) {
  const std::vector<std::string> good = testing::export_lines(testing::settle(andreasen_run()));
  struct Case { int line; std::string text; int keep; std::string expected; };
  const Case cases[] = {
      {0, "", 500, "S0001.DAT ends at line 500: an export has 836 lines, line 501 is missing."},
      {0, "", 10, "S0001.DAT ends at line 10"},
      {0, "", 835, "line 836 is missing"},
      {86, "  12.5", 836, "S0001.DAT, line 86: \"12.5\" is not an integer."},
      {1, "ABC", 836, "S0001.DAT, line 1: \"ABC\" is not an integer."},
      {10, "", 836, "S0001.DAT, line 10: the line is empty where a number is expected."},
      {100, "  1.2.3", 836, "S0001.DAT, line 100: \"1.2.3\" is not a number."},
      {14, "nan", 836, "S0001.DAT, line 14: \"nan\" is not a number."},
      {400, "  17.5", 836, "S0001.DAT, line 400: \"17.5\" is not an integer."},
      {836, "  x", 836, "S0001.DAT, line 836"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = good;
    if (c.line) lines[c.line - 1] = c.text;
    lines.resize(c.keep);
    const qv::Checked<Export> lines_read = read_checked(lines);
    // The refusal may be looked at only when there is one, so an export that is wrongly accepted
    // is reported here and the remaining cases still run.
    if (lines_read) {
      ADD_FAILURE() << "no refusal for line " << c.line << " / " << c.keep << " lines";
    } else {
      EXPECT_THAT(lines_read.refusal().message, HasSubstr(c.expected));
    }
  }
  // Free-form lines take their first value; what follows is not read, and
  // lines after 836 are never read.
  std::vector<std::string> lines = good;
  lines[85] = "  250, 17 readings";
  // D marks the exponent as in Fortran output, so 2.65D0 is 2.65; the unit after it is left
  // unread.
  lines[9] = "2.65D0 g/cm3";
  lines.push_back("trailing text");
  const Export ex = read(lines);
  EXPECT_EQ(ex.n, 250);
  EXPECT_FLOAT_EQ(ex.head.sample_density_g_cm3, 2.65f);
}

// The times are 7.31 s times the reading number and the depth is constant, so the diameter falls
// as 1 / sqrt(i). Reading 4 has four times the time of reading 1 and therefore half its diameter.
TEST(ExportPoints, StokesDiameterFromDepthTimeDensitiesAndViscosity) {
  ExportData d;
  d.n = 4;
  d.sample_density_g_cm3 = 2.65;
  d.liquid_density_g_cm3 = 0.998;
  d.viscosity_mpa_s = 1.002;
  const long long mass[] = {10000, 9000, 8000, 7000};
  for (int i = 1; i <= 4; ++i) {
    d.depth_cm[i] = 2.5;
    d.time_hundredths[i] = 731 * i;
    d.mass_hundredths[i] = mass[i - 1];
  }
  const qv::Distribution p = *points_of(read(d));
  ASSERT_EQ(p.count, 2);  // readings 1 and 4
  // 1000 * sqrt(18 * 1.002 / (1.652 * 980)) * sqrt(2.5 / 7.31)
  EXPECT_NEAR(p.size[1], 61.7253, 2e-4);
  EXPECT_NEAR(p.size[2], 61.7253 / 2, 1e-4);
  EXPECT_FLOAT_EQ(p.cpft[1], 100.0f);
  EXPECT_FLOAT_EQ(p.cpft[2], 70.0f);
}

TEST(ExportPoints, EveryThirdReadingFromTheMassMaximum) {
  struct Case { int lead_in; int n; int points; int first_reading; };
  const Case cases[] = {
      {0, 250, 84, 1},     // maximum at reading 1: readings 1, 4, ..., 250
      {246, 250, 2, 247},  // maximum at 247: readings 247 and 250
      {9, 100, 31, 10},    // maximum at 10 of 100: floor(90/3) + 1
  };
  // The lead-in masses stay below 100 %, which puts the maximum at reading lead_in + 1.
  for (const Case& c : cases) {
    SettlingRun run = andreasen_run();
    run.lead_in = c.lead_in;
    run.n = c.n;
    run.bottom_um = 0.5;
    const ExportData d = testing::settle(run);
    const qv::Distribution p = *points_of(read(d));
    EXPECT_EQ(p.count, c.points) << "maximum at " << c.first_reading;
    // The tolerance covers times rounded to 0.01 s. The settling time for 80 um, about 6.957 s, is
    // stored as 6.96 s, which shifts the diameter by about 0.02 %.
    EXPECT_NEAR(p.size[1], run_size_um(run, c.first_reading), 0.01 * p.size[1]);
    EXPECT_EQ(p.cpft[1], 100.0f);
  }
}

TEST(ExportPoints, EqualMaximaKeepTheEarlierReading) {
  ExportData d = testing::settle(andreasen_run());
  // Both masses are 101 %, above the 100 % of reading 1. Taking reading 5 as the maximum would
  // give 82 points instead of 83.
  d.mass_hundredths[2] = 10100;
  d.mass_hundredths[5] = 10100;
  const qv::Distribution p = *points_of(read(d));
  EXPECT_EQ(p.count, 83);  // from reading 2: floor(248/3) + 1
  EXPECT_NEAR(p.size[1], run_size_um(andreasen_run(), 2), 1e-3 * p.size[1]);
  EXPECT_FLOAT_EQ(p.cpft[2], 100.0f - 0.001f);  // reading 5 holds the same maximum
}

TEST(ExportPoints, RisingCpftFallsBy0001AndTheListEndsAtItsFirstZero) {
  ExportData d = testing::settle(andreasen_run());
  // Readings 1, 4, 7, ... as CPFT: 100, 95, 95, 97, 90, then 0 at reading 16.
  const long long mass[] = {10000, 9500, 9500, 9700, 9000, 0, 500};
  // Index 1 + 3k hits just the readings that are converted. The second 95 becomes 94.999 because
  // it does not fall, 97 becomes 94.998, and 90 is already lower and stays. The 5 % at reading 19
  // comes after the zero and must not appear.
  for (int k = 0; k < 7; ++k) d.mass_hundredths[1 + 3 * k] = mass[k];
  const qv::Distribution p = *points_of(read(d));
  ASSERT_EQ(p.count, 6);
  const float expected[] = {100.0f, 95.0f, 94.999f, 94.998f, 90.0f, 0.0f};
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(p.cpft[k], expected[k - 1], 1e-4) << k;
  // A tail held at 0.01 % is repaired down 0.001 per point and ends where
  // the repair reaches 0, kept as 0 (no negative CPFT reaches the grid).
  ExportData flat = testing::settle(andreasen_run());
  for (int i = 2; i <= 250; ++i) flat.mass_hundredths[i] = 1;
  const qv::Distribution q = *points_of(read(flat));
  EXPECT_EQ(q.cpft[q.count], 0.0f);
  for (int k = 2; k < q.count; ++k) EXPECT_GT(q.cpft[k], 0.0f) << k;
  // Point 2 holds 0.01 and each later point 0.001 less, which reaches 0 at point 12. Rounding in
  // 4-byte arithmetic may shift that by a point, so the neighbouring counts are accepted too.
  EXPECT_THAT(q.count, ::testing::AnyOf(11, 12, 13));
}

TEST(ExportPoints, ReadingsBeyondNAreNeverConverted) {
  SettlingRun run = andreasen_run();
  run.n = 100;
  run.beyond_n_mass_pct = 120;  // would be the maximum if it were looked at
  const qv::Distribution p = *points_of(read(testing::settle(run)));
  // Readings 1, 4, ..., 100 make floor(99/3) + 1 = 34 points, the last of them at bottom_um.
  EXPECT_EQ(p.count, 34);
  EXPECT_NEAR(p.size[34], 0.5, 0.01);
}

TEST(ExportPoints, ExportsThatCantBeConvertedAreRefusedWithTheReason) {
  struct Case { const char* what; std::function<void(ExportData&)> change; std::string expected; };
  // Readings 7 and 10 are changed because they are among those converted. Ten times the depth at
  // reading 10 makes its diameter sqrt(10) times larger, above that of reading 7; 10000 times the
  // depth at reading 1 turns 80 um into 8000 um, above the grid.
  const Case cases[] = {
      {"N = 251", [](ExportData& d) { d.n = 251; }, "S0001.DAT, line 86: the number of readings is 251; an export holds 1 to 250."},
      {"N = 0", [](ExportData& d) { d.n = 0; }, "line 86: the number of readings is 0"},
      {"equal densities", [](ExportData& d) { d.sample_density_g_cm3 = 1.0; }, "S0001.DAT, line 10: the sample density 1 g/cm3 is not above the liquid density 1 g/cm3"},
      {"zero viscosity", [](ExportData& d) { d.viscosity_mpa_s = 0; }, "line 14: the liquid viscosity 0 mPa s must be above 0."},
      {"no mass", [](ExportData& d) { d.mass_hundredths.fill(0); }, "S0001.DAT: no mass reading of readings 1 to 250 is above 0"},
      {"negative mass", [](ExportData& d) { d.mass_hundredths.fill(-5); }, "no mass reading"},
      {"maximum in the last three", [](ExportData& d) { d.mass_hundredths[248] = 10500; }, "S0001.DAT: the mass maximum is at reading 248 of 250, which leaves a single point"},
      {"N = 1", [](ExportData& d) { d.n = 1; }, "reading 1 of 1, which leaves a single point"},
      {"time 0", [](ExportData& d) { d.time_hundredths[7] = 0; }, "S0001.DAT, line 343: reading 7 has a time of 0 s"},
      {"negative depth", [](ExportData& d) { d.depth_cm[10] = -1; }, "S0001.DAT, line 96: reading 10 has a depth of -1 cm"},
      {"sizes that rise", [](ExportData& d) { d.depth_cm[10] = 40; }, "S0001.DAT: the sizes do not fall: reading 10 gives"},
      {"coarsest above the grid", [](ExportData& d) { d.depth_cm[1] = 40000; }, "lies above the grid's largest size, 4760 um."},
      {"finest below the grid",
       [](ExportData& d) {
         // Every depth shrinks alike, so the sizes still fall in order and only the lower limit of
         // the grid is broken.
         for (double& h : d.depth_cm) h = 1e-20;
       },
       "lies below the grid's finest size, 0.000164 um."},
  };
  for (const Case& c : cases) {
    ExportData d = testing::settle(andreasen_run());
    // The change comes after settle, whose Stokes formula would divide by zero if the densities
    // were already equal. Each case starts from a fresh export, so changes do not add up.
    c.change(d);
    EXPECT_THAT(refusal(d), HasSubstr(c.expected)) << c.what;
  }
  // A time of 0 in a reading that is not converted does no harm.
  ExportData d = testing::settle(andreasen_run());
  // Reading 8 lies between the converted readings 7 and 10.
  d.time_hundredths[8] = 0;
  EXPECT_EQ(refusal(d), "");
}

}  // namespace
}  // namespace gravulo

namespace gravulo {
namespace {

// Calls to_grid directly with two hand-made points, since only their distance on the grid matters
// here.
TEST(ExportGrid, PointsWithinOneGridSizeAreRefused) {
  qv::Distribution p;
  p.count = 2;
  p.size[1] = qv::grid_size(20);
  // The second point is 0.005 % below the first: the sizes do fall, yet both count as the same
  // grid size.
  p.size[2] = qv::grid_size(20) * 0.99995f;
  p.cpft[1] = 100;
  p.cpft[2] = 0;
  const qv::Checked<qv::Distribution> refused = to_grid("S0001.DAT", p);
  if (refused) {
    ADD_FAILURE() << "no refusal";
  } else {
    EXPECT_THAT(refused.refusal().message, ::testing::HasSubstr("S0001.DAT: the points all lie at one grid size"));
  }
  // One grid step apart is enough: the same points are now accepted and give two grid points.
  p.size[2] = qv::grid_size(21);
  const qv::Distribution g = *to_grid("S0001.DAT", p);
  EXPECT_EQ(g.count, 2);
  EXPECT_FLOAT_EQ(g.size[1], qv::grid_size(20));
}

}  // namespace
}  // namespace gravulo
