// The QV data files GRAVULO writes from smoothed exports agree with those
// the literal normal equations give, to the printed digits, wherever the
// literal set-up is sound (filter degree 3 or less, whole-range degree 6 or
// less); and an export laid out from a known distribution gives that
// distribution back on the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>

#include "common/disttable.h"
#include "common/fields.h"
#include "common/qvfile.h"
#include "export_maker.h"
#include "gravulo/export.h"
#include "literal_smoothing.h"

namespace gravulo {
namespace {

Export read(const testing::ExportData& d) {
  const std::vector<std::string> lines = testing::export_lines(d);
  return *check_export("S0001.DAT", *read_export_body("S0001.DAT", lines, *read_export_head("S0001.DAT", lines)));
}

// What GRAVULO makes of a record once it is smoothed: the file's lines.
std::vector<std::string> file_lines(Export ex, const std::function<void(Readings&)>& smooth) {
  smooth(ex.mass_pct);
  const qv::Distribution p = *to_grid("S0001.DAT", *export_points("S0001.DAT", ex));
  return qv::qv_file_lines("SMOOTHED", 1.0, qv::compute_table(p.size, p.cpft, p.count, 1.0f));
}

// Fields of two lines that differ, and whether each difference is a near
// tie: one unit in the last printed digit.
struct Difference { int fields = 0, beyond_a_tie = 0; };
Difference compare(const std::string& a, const std::string& b) {
  Difference d;
  std::istringstream sa(a), sb(b);
  std::string x, y;
  while (sa >> x && sb >> y) {
    if (x == y) continue;
    ++d.fields;
    double vx = 0, vy = 0;
    const std::size_t dot = x.find('.');
    const bool exponent = x.find('E') != std::string::npos;
    if (!qv::parse_number(x, vx) || !qv::parse_number(y, vy) || dot == std::string::npos) {
      ++d.beyond_a_tie;
      continue;
    }
    const std::size_t mantissa_end = exponent ? x.find('E') : x.size();
    double unit = std::pow(10.0, -double(mantissa_end - dot - 1));
    if (exponent) unit *= std::pow(10.0, std::stoi(x.substr(mantissa_end + 1)));
    if (std::fabs(vx - vy) > 1.5 * unit) ++d.beyond_a_tie;
  }
  return d;
}

testing::ExportData noisy_export(unsigned seed) {
  testing::SettlingRun run;
  run.cpft = [](double d) { return d >= 60 ? 100.0 : 100.0 * std::pow(d / 60, 0.6); };
  run.top_um = 60;
  run.bottom_um = 0.3;
  run.lead_in = 4;
  testing::ExportData d = testing::settle(run);
  std::mt19937 gen(seed);
  for (int i = 1; i <= 250; ++i) d.mass_hundredths[i] += static_cast<long long>(gen() % 61) - 30;
  return d;
}

TEST(SmoothedFiles, AgreeWithTheLiteralNormalEquationsToThePrintedDigits) {
  struct Setting { std::string what; std::function<void(Readings&)> sound, literal; };
  std::vector<Setting> settings;
  for (int degree = 0; degree <= 6; ++degree) {
    settings.push_back({"whole range, degree " + std::to_string(degree),
                        [=](Readings& y) { EXPECT_TRUE(fit_whole_range(y, degree)); },
                        [=](Readings& y) { testing::literal_fit_whole_range(y, degree); }});
  }
  for (int degree = 1; degree <= 3; ++degree) {
    for (int points : {5, 7, 15, 21, 35, 71}) {
      // A cubic through 5 readings as far out as reading 250 already costs
      // the literal set-up digits that show in ZRX (0.69622E+12 against the
      // true 0.69624E+12); the program's weights there are the classic ones
      // (smoothing_test).
      if (degree == 3 && points == 5) continue;
      for (int passes : {1, 3}) {
        settings.push_back({"filter, degree " + std::to_string(degree) + ", " + std::to_string(points) + " points, " +
                                std::to_string(passes) + " passes",
                            [=](Readings& y) { EXPECT_TRUE(filter_moving(y, passes, degree, points)); },
                            [=](Readings& y) { testing::literal_filter_moving(y, passes, degree, points); }});
      }
    }
  }
  int fields = 0, near_ties = 0;
  for (unsigned seed : {1u, 2u, 3u}) {
    const Export ex = read(noisy_export(seed));
    for (const Setting& s : settings) {
      const std::vector<std::string> sound = file_lines(ex, s.sound), literal = file_lines(ex, s.literal);
      ASSERT_EQ(sound.size(), literal.size()) << s.what;
      for (std::size_t i = 0; i < sound.size(); ++i) {
        const Difference d = compare(sound[i], literal[i]);
        EXPECT_EQ(d.beyond_a_tie, 0) << s.what << "\n" << sound[i] << "\n" << literal[i];
        near_ties += d.fields;
        fields += 8;
      }
    }
  }
  // Near ties are rare: well under one field in a thousand.
  EXPECT_LT(near_ties * 1000, fields) << near_ties << " of " << fields;
}

TEST(GeneratedExport, GivesItsDistributionBackOnTheGrid) {
  // CPFT = 100 (D/80)^0.5 is a straight line in log-log, so the grid's
  // interpolation adds nothing: what differs is the export's rounding of
  // masses to 0.01 % and of times to 0.01 s (a relative error in the size of
  // half the time's).
  struct Case { double modulus, top_um, bottom_um, depth_cm; int n; };
  for (const Case& c : {Case{0.5, 80, 0.5, 4, 250}, Case{0.3, 150, 1, 2, 200}, Case{0.8, 40, 0.2, 3, 250}}) {
    testing::SettlingRun run;
    run.cpft = [&](double d) { return d >= c.top_um ? 100.0 : 100.0 * std::pow(d / c.top_um, c.modulus); };
    run.top_um = c.top_um;
    run.bottom_um = c.bottom_um;
    run.depth_cm = c.depth_cm;
    run.n = c.n;
    const testing::ExportData d = testing::settle(run);
    qv::Distribution p = *export_points("S0001.DAT", read(d));
    const qv::Distribution readings = p;
    qv::PORCALC::to_grid(p.count, p.size, p.cpft);
    ASSERT_GT(p.count, 20);
    const double first_time = static_cast<double>(d.time_hundredths[1]) / 100.0;
    const double time_rounding = 0.5 * 0.005 / first_time;  // relative, in the size
    for (int k = 1; k <= p.count; ++k) {
      const double size = p.size[k];
      const double expected = run.cpft(size);
      double tolerance = 0.006 + expected * c.modulus * time_rounding + 1e-4 * expected;
      // Below the finest reading the grid extrapolates from the last two
      // points, which stretches their rounding by the lever of the step.
      const double finest = readings.size[readings.count], next = readings.size[readings.count - 1];
      if (size < 0.9999 * finest) tolerance *= 1 + 2 * std::log(finest / size) / std::log(next / finest);
      EXPECT_NEAR(p.cpft[k], expected, tolerance) << "grid size " << size << " um, modulus " << c.modulus;
    }
    EXPECT_LT(p.size[p.count], c.bottom_um);  // the grid reaches below the finest reading
  }
}

}  // namespace
}  // namespace gravulo
