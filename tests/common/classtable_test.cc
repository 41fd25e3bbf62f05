#include "common/classtable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>

namespace qv {
namespace {

Column column(std::initializer_list<float> v) {
  Column c{};
  int i = 1;
  for (float x : v) c[static_cast<std::size_t>(i++)] = x;
  return c;
}

// The columns a table fills, all of them asked for.
struct Table {
  Column fraction{}, surface_area{}, cumulative_surface_area{};
  Column8 percent{}, number{}, cumulative_number{};
};

template <class SurfaceArea>
Table table(const Column& cpft, const Column& mean_size, const ClassRange& range, const ClassArithmetic& arithmetic,
            const SurfaceArea& surface_area) {
  Table t;
  class_table(cpft, mean_size, range, arithmetic, surface_area,
              ClassColumns{t.fraction, t.percent, t.surface_area, t.cumulative_surface_area, t.number,
                           t.cumulative_number});
  return t;
}

constexpr ClassArithmetic kPlain{};  // DATUMO's choices: 4-byte total, coarsest first, empty classes count nothing

// pi as the suite takes it, 3.14159.
const double kPiTaken = static_cast<double>(3.14159f);

TEST(ClassMeanSizes, GeometricMeanOfTheBoundsAndHalfTheFinestBelowIt) {
  const Column size = column({8, 2, 0.5f});
  const Column d = class_mean_sizes(size, 3, 3);
  EXPECT_EQ(d[1], 4.0f);     // sqrt(8*2)
  EXPECT_EQ(d[2], 1.0f);     // sqrt(2*0.5)
  EXPECT_EQ(d[3], 0.25f);    // below the finest size, 0.5/2
  EXPECT_EQ(d[4], 0.0f);     // no class asked for
  // A table cut before its finest point has no class below it.
  EXPECT_EQ(class_mean_sizes(size, 3, 2)[3], 0.0f);
}

// One class of particles of mean size d holding all the material: fraction
// 1, surface area 6*SF/d m**2/cc, 6E12/(pi*d**3) particles per cc, whatever
// the precision the particle is measured in.
TEST(ClassTable, OneClassOfUniformParticlesGivesTheClosedForms) {
  struct Case {
    const char* what;
    ParticleMeasure particle;
    float d_um, shape_factor;
  };
  const Case cases[] = {
      {"10 um spheres, area and volume in 4 bytes", ParticleMeasure::RoundedAreaAndVolume, 10, 1},
      {"1 um, SF 1.5, volume from the 4-byte area", ParticleMeasure::VolumeFromRoundedArea, 1, 1.5f},
      {"0.25 um, SF 2, unrounded", ParticleMeasure::Unrounded, 0.25f, 2},
      {"1190 um, SF 1.2, area and volume in 4 bytes", ParticleMeasure::RoundedAreaAndVolume, 1190, 1.2f},
  };
  const Column cpft = column({100, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Column d = column({c.d_um});
    ClassArithmetic a = kPlain;
    a.particle = c.particle;
    const Table t = table(cpft, d, ClassRange{.shared = 1, .written = 1}, a, OneShapeFactor{c.shape_factor});
    const double sa = 6.0 * c.shape_factor / c.d_um;
    const double number = 6.0E12 / (kPiTaken * std::pow(static_cast<double>(c.d_um), 3));
    EXPECT_EQ(t.fraction[1], 1.0f);
    EXPECT_EQ(t.percent[1], 100.0);
    EXPECT_NEAR(t.surface_area[1], sa, 1e-6 * sa);
    EXPECT_EQ(t.cumulative_surface_area[1], t.surface_area[1]);
    EXPECT_NEAR(t.number[1], number, 1e-6 * number);
    EXPECT_EQ(t.cumulative_number[1], t.number[1]);
    // Spheres: the same as a shape factor of 1, and a blend of one component
    // the same as that component's shape factor.
    const Table spheres = table(cpft, d, ClassRange{.shared = 1, .written = 1}, a, Spheres{});
    EXPECT_NEAR(spheres.surface_area[1], 6.0 / c.d_um, 1e-6 * 6.0 / c.d_um);
    const std::array<Column, 2> components{Column{}, cpft};
    const std::array<float, 2> fraction{0, 1}, shape_factor{0, c.shape_factor};
    const Table blend = table(cpft, d, ClassRange{.shared = 1, .written = 1}, a,
                                           ShapeFactorPerComponent{1, components, fraction, shape_factor});
    EXPECT_NEAR(blend.surface_area[1], sa, 1e-6 * sa);
  }
}

// Three classes holding 50, 30 and 20 % at mean sizes 4, 1 and 0.25 um,
// SF 1: surface areas 0.5*6/4, 0.3*6/1, 0.2*6/0.25 = 0.75, 1.8, 4.8 m**2/cc,
// running to 2.55 and 7.35.
TEST(ClassTable, SharesAndRunningTotalsOfSeveralClasses) {
  const Column cpft = column({100, 50, 20, 0});
  const Column d = column({4, 1, 0.25f});
  const Table t = table(cpft, d, ClassRange{.shared = 3, .written = 3}, kPlain, OneShapeFactor{1});
  const double fraction[] = {0, 0.5, 0.3, 0.2};
  const double sa[] = {0, 0.75, 1.8, 4.8};
  const double csa[] = {0, 0.75, 2.55, 7.35};
  double cnum = 0;
  for (std::size_t i = 1; i <= 3; ++i) {
    SCOPED_TRACE("class " + std::to_string(i));
    EXPECT_FLOAT_EQ(t.fraction[i], static_cast<float>(fraction[i]));
    EXPECT_NEAR(t.percent[i], 100 * fraction[i], 1e-5);
    EXPECT_NEAR(t.surface_area[i], sa[i], 1e-6 * sa[i]);
    EXPECT_NEAR(t.cumulative_surface_area[i], csa[i], 1e-6 * csa[i]);
    const double number = fraction[i] * 6.0E12 / (kPiTaken * std::pow(static_cast<double>(d[i]), 3));
    EXPECT_NEAR(t.number[i], number, 1e-6 * number);
    cnum += number;
    EXPECT_NEAR(t.cumulative_number[i], cnum, 1e-6 * cnum);
  }
  EXPECT_EQ(t.surface_area[4], 0.0f);
}

// KOLVER's extrapolated finest point and TRAVEN's class below the finest
// size share in the total but get no row: the rows written keep the
// fractions of the whole (50 and 30 %, not 5/8 and 3/8), and the row left
// out is empty.
TEST(ClassTable, AClassLeftOutStillSharesInTheTotal) {
  const Column cpft = column({100, 50, 20, 0});
  const Column d = column({4, 1, 0.25f});
  const Table whole = table(cpft, d, ClassRange{.shared = 3, .written = 3}, kPlain, OneShapeFactor{1});
  const Table cut = table(cpft, d, ClassRange{.shared = 3, .written = 2}, kPlain, OneShapeFactor{1});
  EXPECT_FLOAT_EQ(cut.fraction[1], 0.5f);
  EXPECT_FLOAT_EQ(cut.fraction[2], 0.3f);
  for (std::size_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(cut.surface_area[i], whole.surface_area[i]);
    EXPECT_EQ(cut.cumulative_number[i], whole.cumulative_number[i]);
  }
  EXPECT_EQ(cut.fraction[3], 0.0f);
  EXPECT_EQ(cut.surface_area[3], 0.0f);
  EXPECT_EQ(cut.cumulative_surface_area[3], 0.0f);
  EXPECT_EQ(cut.number[3], 0.0);
}

// A column not asked for is not written, and the caller's elements outside
// the classes written keep what they held (ZRX's cut evaluation asks for no
// percent; KOLVER's table keeps its rows beyond the classes written).
TEST(ClassTable, WritesOnlyTheColumnsAndClassesAsked) {
  const Column cpft = column({100, 50, 20, 0});
  const Column d = column({4, 1, 0.25f});
  Column fraction, sa, csa;
  Column8 number, cnum;
  fraction.fill(7);
  sa.fill(7);
  csa.fill(7);
  number.fill(7);
  cnum.fill(7);
  const ClassColumns columns{.fraction = fraction,
                             .percent = {},
                             .surface_area = sa,
                             .cumulative_surface_area = csa,
                             .number = number,
                             .cumulative_number = cnum};
  class_table(cpft, d, ClassRange{.shared = 3, .written = 2}, kPlain, Spheres{}, columns);
  EXPECT_FLOAT_EQ(fraction[2], 0.3f);
  EXPECT_NEAR(sa[2], 1.8, 1e-6 * 1.8);  // 0.3*6/1
  const auto untouched = [&](std::size_t i) {
    EXPECT_EQ(fraction[i], 7.0f) << i;
    EXPECT_EQ(sa[i], 7.0f) << i;
    EXPECT_EQ(csa[i], 7.0f) << i;
    EXPECT_EQ(number[i], 7.0) << i;
    EXPECT_EQ(cnum[i], 7.0) << i;
  };
  for (std::size_t i : {std::size_t{0}, std::size_t{3}, std::size_t{4}}) untouched(i);

  // A table of no classes (TRAVEN's span of one size, npts - 1 = 0, or none,
  // -1) writes nothing.
  for (int written : {0, -1}) {
    class_table(cpft, d, ClassRange{.shared = written + 1, .written = written}, kPlain, Spheres{}, columns);
    untouched(0);
    untouched(3);
  }
}

// ZRX's cut keeps a part t of the finest class counted: classes of 40 and
// 40 % with t = 0.25 hold 40 and 10 parts, fractions 0.8 and 0.2; t = 1 is
// the whole class.
TEST(ClassTable, TheFinestClassCountsThePartKept) {
  const Column cpft = column({100, 60, 20});
  const Column d = column({4, 1});
  struct Case {
    float kept;
    float first, second;
  };
  for (const Case c : {Case{0.25f, 0.8f, 0.2f}, Case{1, 0.5f, 0.5f}, Case{0.5f, 2 / 3.0f, 1 / 3.0f}}) {
    SCOPED_TRACE("kept " + std::to_string(c.kept));
    ClassArithmetic a = kPlain;
    a.total = TotalPrecision::Double;
    a.empty = EmptyDivisor::Divides;
    const Table t =
        table(cpft, d, ClassRange{.shared = 2, .written = 2, .finest_class_kept = c.kept}, a, Spheres{});
    EXPECT_FLOAT_EQ(t.fraction[1], c.first);
    EXPECT_FLOAT_EQ(t.fraction[2], c.second);
    const double sa = c.second * 6.0;  // 1 um spheres
    EXPECT_NEAR(t.surface_area[2], sa, 1e-6 * sa);
  }
}

// A blend's components keep their shape factors: the surface area of a class
// is the sum of each component's material in it times its SF.
TEST(ClassTable, ABlendsComponentsKeepTheirOwnShapeFactors) {
  const Column d = column({4, 1});
  const ClassRange range{.shared = 2, .written = 2};
  ClassArithmetic a = kPlain;
  a.particle = ParticleMeasure::Unrounded;
  a.total_order = SumOrder::FinestFirst;
  a.percent = PercentPrecision::Double;
  a.empty = EmptyDivisor::Divides;
  struct Case {
    const char* what;
    Column first, second, blend;
    float fraction_first, shape_factor_first, shape_factor_second;
    double sa1, sa2;
  };
  const Case cases[] = {
      {"one distribution at SF 1 and 3, 25 and 75 %: SF 2.5 in both classes, 2.5*0.6*6/4 and 2.5*0.4*6/1",
       column({100, 40, 0}), column({100, 40, 0}), column({100, 40, 0}), 0.25f, 1, 3, 2.25, 6.0},
      {"a coarse part at SF 2 and a fine part at SF 4, half each: 0.5*2*6/4 and 0.5*4*6/1", column({100, 0, 0}),
       column({100, 100, 0}), column({100, 50, 0}), 0.5f, 2, 4, 1.5, 12.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::array<Column, 3> components{Column{}, c.first, c.second};
    const std::array<float, 3> fraction{0, c.fraction_first, 1 - c.fraction_first};
    const std::array<float, 3> shape_factor{0, c.shape_factor_first, c.shape_factor_second};
    const Table t = table(c.blend, d, range, a, ShapeFactorPerComponent{2, components, fraction, shape_factor});
    EXPECT_NEAR(t.surface_area[1], c.sa1, 1e-6 * c.sa1);
    EXPECT_NEAR(t.surface_area[2], c.sa2, 1e-6 * c.sa2);
    EXPECT_NEAR(t.cumulative_surface_area[2], c.sa1 + c.sa2, 1e-6 * (c.sa1 + c.sa2));
  }
}

// The particle count divides the class fraction by the particle volume as
// each program holds it: pi*d**3/6 in 4 bytes, the 4-byte area pi*d**2 times
// d/6 in 4 bytes, or all in double. The three differ in their last bits, and
// the count must carry the one asked for, however the loop is compiled.
TEST(ClassTable, TheParticleCountCarriesTheVolumeAsHeld) {
  const Column cpft = column({100, 60, 30, 0});
  const Column d = column({3, 1.7f, 0.77f});
  struct Case {
    const char* what;
    ParticleMeasure particle;
    double (*volume)(double d);
  };
  const Case cases[] = {
      {"pi*d**3/6 in 4 bytes", ParticleMeasure::RoundedAreaAndVolume,
       [](double x) { return static_cast<double>(static_cast<float>(kPiTaken * x * x * x / 6)); }},
      {"4-byte area times d/6, in 4 bytes", ParticleMeasure::VolumeFromRoundedArea,
       [](double x) {
         const double area = static_cast<float>(kPiTaken * x * x);
         return static_cast<double>(static_cast<float>(area * x / 6));
       }},
      {"in double", ParticleMeasure::Unrounded, [](double x) { return kPiTaken * x * x * x / 6; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClassArithmetic a = kPlain;
    a.particle = c.particle;
    const Table t = table(cpft, d, ClassRange{.shared = 3, .written = 3}, a, Spheres{});
    for (std::size_t i = 1; i <= 3; ++i) {
      EXPECT_EQ(t.number[i], static_cast<double>(t.fraction[i]) / c.volume(d[i]) * static_cast<double>(1.0E12f))
          << "class " << i;
    }
  }
}

// The percent in class as each table holds it: DATUMO's and KOLVER's files
// write a 4-byte value, TRAVEN's blend table the double 100 times the
// fraction.
TEST(ClassTable, PercentInClassIsHeldInThePrecisionAsked) {
  const Column cpft = column({100, 200 / 3.0f, 0});
  const Column d = column({4, 1});
  ClassArithmetic a = kPlain;
  const Table four = table(cpft, d, ClassRange{.shared = 2, .written = 2}, a, Spheres{});
  a.percent = PercentPrecision::Double;
  const Table eight = table(cpft, d, ClassRange{.shared = 2, .written = 2}, a, Spheres{});
  for (std::size_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(four.percent[i], static_cast<double>(static_cast<float>(100.0 * four.fraction[i])));
    EXPECT_EQ(eight.percent[i], 100.0 * eight.fraction[i]);
  }
  EXPECT_NE(four.percent[1], eight.percent[1]);
}

// Nothing to divide by: DATUMO's table counts such a class as empty; ZRX's
// lets the result without a value through to the check that refuses it.
TEST(ClassTable, EmptyDivisorsCountNothingOrReachTheCaller) {
  const Column flat = column({100, 100, 100});
  const Column d = column({4, 1});
  const Table empty = table(flat, d, ClassRange{.shared = 2, .written = 2}, kPlain, OneShapeFactor{1});
  for (std::size_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(empty.fraction[i], 0.0f);
    EXPECT_EQ(empty.surface_area[i], 0.0f);
    EXPECT_EQ(empty.number[i], 0.0);
  }
  ClassArithmetic zrx = kPlain;
  zrx.total = TotalPrecision::Double;
  zrx.empty = EmptyDivisor::Divides;
  EXPECT_TRUE(std::isnan(table(flat, d, ClassRange{.shared = 2, .written = 2}, zrx, Spheres{}).fraction[1]));

  // A class whose particle has no volume (mean size 0).
  const Column cpft = column({100, 50, 0});
  const Column no_size = column({4, 0});
  const Table guarded =
      table(cpft, no_size, ClassRange{.shared = 2, .written = 2}, kPlain, OneShapeFactor{1});
  EXPECT_EQ(guarded.number[2], 0.0);
  EXPECT_EQ(guarded.surface_area[2], 0.0f);
  EXPECT_FLOAT_EQ(guarded.fraction[2], 0.5f);
  EXPECT_TRUE(std::isinf(table(cpft, no_size, ClassRange{.shared = 2, .written = 2}, zrx, Spheres{}).number[2]));
}

}  // namespace
}  // namespace qv
