// The class table: from a CPFT on the grid, each class's share of the
// material, its surface area and its number of particles, with their running
// totals from the coarsest class down. DATUMO, GRAVULO, KOLVER, TRAVEN and ZRX
// form their tables with this one loop; where their arithmetic differs (the
// precision a value is held in, the order of a sum, the classes counted) the
// difference is a named choice, so each program's files keep every bit.
//
// Arrays are indexed from 1 as the suite's tables are: point 1 is the
// coarsest size, class i lies between points i and i+1.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "common/disttable.h"

namespace qv {

// A CPFT at or below 0.00001 is taken as 0.00001 (KOLVER's table, TRAVEN's
// blend): the finest class then always holds material to divide by.
constexpr float kCpftFloor = 0.00001f;
inline float floored_cpft(float cpft) { return cpft <= kCpftFloor ? kCpftFloor : cpft; }

// Mean sizes (um) of classes 1..classes of a table of points 1..points:
// sqrt(SIZE(i)*SIZE(i+1)) rounded to 4 bytes; the class below the finest
// point has half the finest size.
inline Column class_mean_sizes(std::span<const float> size, int points, int classes) {
  Column d{};
  for (int i = 1; i <= classes; ++i) {
    const auto at = static_cast<std::size_t>(i);
    d[at] = i < points ? static_cast<float>(std::sqrt(static_cast<double>(size[at]) * size[at + 1]))
                       : static_cast<float>(static_cast<double>(size[at]) / 2);
  }
  return d;
}

// Which classes a table takes in.
struct ClassRange {
  // Classes 1..shared make up the total each class's share is taken of.
  int shared = 0;
  // Classes 1..written get their columns (at most shared): KOLVER leaves out
  // the class of an extrapolated finest point, TRAVEN the class below the
  // finest size, and both still share over every class.
  int written = 0;
  // The part of class `shared` counted: the fraction of the finest class that
  // ZRX's cut keeps (1: the whole class).
  float finest_class_kept = 1;
};

// How a class's particle is measured from its 4-byte mean size d.
enum class ParticleMeasure {
  // Area pi*d**2 and volume pi*d**3/6 each rounded to 4 bytes (DATUMO, ZRX).
  RoundedAreaAndVolume,
  // Area rounded to 4 bytes and the volume formed from that rounded area,
  // a*d/6, then rounded (KOLVER).
  VolumeFromRoundedArea,
  // Area and volume kept in double (TRAVEN).
  Unrounded,
};

// The order in which the class shares are summed to their total.
enum class SumOrder { CoarsestFirst, FinestFirst };

// What a class's share is divided by.
enum class TotalPrecision {
  FourBytes,  // the total rounded to 4 bytes (DATUMO, KOLVER, TRAVEN)
  Double,     // the total as summed, in double (ZRX)
};

// How the percent in class is held: 100 times the class fraction rounded to
// 4 bytes (as DATUMO's and KOLVER's tables write it), or in double (TRAVEN's
// blend table).
enum class PercentPrecision { FourBytes, Double };

// What a class with nothing to divide by gives.
enum class EmptyDivisor {
  // A total of 0 or a particle volume of 0 makes the class count nothing:
  // fraction, surface area and number 0 (DATUMO's table).
  CountsNothing,
  // The division stands, and a result without a value reaches the caller,
  // whose checks refuse it (ZRX); the other programs never divide by 0.
  Divides,
};

// The arithmetic a program forms its table with.
struct ClassArithmetic {
  ParticleMeasure particle = ParticleMeasure::RoundedAreaAndVolume;
  SumOrder total_order = SumOrder::CoarsestFirst;
  TotalPrecision total = TotalPrecision::FourBytes;
  PercentPrecision percent = PercentPrecision::FourBytes;
  EmptyDivisor empty = EmptyDivisor::CountsNothing;
};

// One class as a surface-area rule sees it.
struct ClassParticle {
  int i = 0;                     // the class
  double mean_size_um = 0;       // d
  double area_um2 = 0;           // as the particle measure holds it
  double volume_um3 = 0;         // as the particle measure holds it
  double total = 0;              // what the shares are divided by
  double particles_per_um3 = 0;  // class fraction / volume: particles per um**3 of solids
};

// Surface areas (m**2 per cc of solids, that is per um**3 times um**2) of
// particles of one shape factor: particles per um**3 times the particle area
// times the shape factor.
struct OneShapeFactor {
  float shape_factor = 1;
  double of(const ClassParticle& c) const { return c.particles_per_um3 * c.area_um2 * shape_factor; }
};

// Surface areas of spheres with the area pi*d**2 evaluated along with the
// particle count, never held on its own (ZRX).
struct Spheres {
  double of(const ClassParticle& c) const {
    return c.particles_per_um3 * kPi * c.mean_size_um * c.mean_size_um;
  }
};

// Surface areas of a blend whose components keep their own shape factors
// (TRAVEN): the sum over components k = 1..components of component k's share
// of the class, times its fraction in the blend, over the blend's total, per
// particle volume, times the particle area and SF(k).
struct ShapeFactorPerComponent {
  int components = 0;
  std::span<const Column> cpft;       // component k's CPFT column at k, from 1
  std::span<const float> fraction;    // component k's fraction of the blend at k
  std::span<const float> shape_factor;  // SF(k) at k
  double of(const ClassParticle& c) const {
    double sum = 0;
    for (int k = 1; k <= components; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      const Column& column = cpft[kk];
      sum += (static_cast<double>(column[static_cast<std::size_t>(c.i)]) - column[static_cast<std::size_t>(c.i + 1)]) *
             fraction[kk] / c.total / c.volume_um3 * c.area_um2 * shape_factor[kk];
    }
    return sum;
  }
};

// Where the columns of classes 1..written go: the caller's arrays, indexed
// from 1 as the table's; their other elements are left as they are. A
// column not wanted is an empty span.
struct ClassColumns {
  std::span<float> fraction;                 // the class's share of the total
  std::span<double> percent;                 // 100 times the fraction, held as PercentPrecision says
  std::span<float> surface_area;             // m**2 per cc of solids
  std::span<float> cumulative_surface_area;  // running total from class 1, rounded to 4 bytes
  std::span<double> number;                  // particles per cc of solids
  std::span<double> cumulative_number;       // running total from class 1
};

// The class columns of a distribution table: percent, surface area, numbers
// and their running totals (the table holds no fractions).
inline ClassColumns columns_of(DistTable& t) {
  return ClassColumns{.fraction = {},
                      .percent = t.pct,
                      .surface_area = t.sa,
                      .cumulative_surface_area = t.csa,
                      .number = t.num,
                      .cumulative_number = t.cnum};
}

namespace class_table_detail {

// um**3 per cc, a 4-byte constant used in double.
constexpr float kCubicUmPerCc = 1.0E12f;

// A 4-byte value used again in the same step (a particle's volume in its
// count, a class fraction, a surface area in its running total) is rounded
// through stored_float: GCC 12's vectoriser at -O2 otherwise carries the
// unrounded double of a particle's volume into the particle count, and the
// files would then depend on how the loop is compiled. A value stored in an
// array and read by a later loop is rounded where it is stored.
using Doubles = std::array<double, kMaxPoints + 2>;

// The particle area and volume of classes 1..classes from their mean sizes.
inline void measure(ParticleMeasure how, std::span<const float> mean_size, int classes, Doubles& area,
                    Doubles& volume) {
  const auto count = static_cast<std::size_t>(classes);
  if (how == ParticleMeasure::RoundedAreaAndVolume) {
    for (std::size_t i = 1; i <= count; ++i) {
      const double d = mean_size[i];
      volume[i] = stored_float(static_cast<double>(kPi) * d * d * d / 6.0);
      area[i] = stored_float(static_cast<double>(kPi) * d * d);
    }
  } else if (how == ParticleMeasure::VolumeFromRoundedArea) {
    for (std::size_t i = 1; i <= count; ++i) {
      const double d = mean_size[i];
      const float rounded_area = stored_float(static_cast<double>(kPi) * d * d);
      area[i] = rounded_area;
      volume[i] = stored_float(static_cast<double>(rounded_area) * d / 6);
    }
  } else {  // Unrounded
    for (std::size_t i = 1; i <= count; ++i) {
      const double d = mean_size[i];
      area[i] = static_cast<double>(kPi) * d * d;
      volume[i] = area[i] * d / 6;
    }
  }
}

}  // namespace class_table_detail

// The class table of a CPFT (points 1..range.shared+1, the last being the
// lower bound of the finest class counted) with the classes' mean sizes
// (class_mean_sizes). The shares are CPFT(i) - CPFT(i+1) rounded to 4 bytes;
// each class's fraction is its share over their total; the number of
// particles per cc is 1.0E12 times the fraction per particle volume; the
// running totals are summed in double from class 1, each stored element
// rounded as its column holds it.
template <class SurfaceArea>
void class_table(std::span<const float> cpft, std::span<const float> mean_size_um, const ClassRange& range,
                 const ClassArithmetic& arithmetic, const SurfaceArea& surface_area, const ClassColumns& out) {
  const int shared = range.shared;
  // No class at all (TRAVEN's npts - 1 of an empty span) writes nothing.
  const int classes_written = range.written > 0 ? range.written : 0;
  const auto written = static_cast<std::size_t>(classes_written);
  const bool guarded = arithmetic.empty == EmptyDivisor::CountsNothing;

  std::array<float, kMaxPoints + 2> share;
  for (int i = 1; i <= shared; ++i) {
    const auto at = static_cast<std::size_t>(i);
    double q = static_cast<double>(cpft[at]) - cpft[at + 1];
    if (i == shared) q *= range.finest_class_kept;
    share[at] = static_cast<float>(q);
  }
  // The total's last bit decides the fractions; it is summed in the order
  // each program has always summed it.
  double sum = 0;
  if (arithmetic.total_order == SumOrder::CoarsestFirst) {
    for (int i = 1; i <= shared; ++i) sum += share[static_cast<std::size_t>(i)];
  } else {
    for (int i = shared; i >= 1; --i) sum += share[static_cast<std::size_t>(i)];
  }
  const double total = arithmetic.total == TotalPrecision::FourBytes ? stored_float(sum) : sum;

  class_table_detail::Doubles area, volume;
  class_table_detail::measure(arithmetic.particle, mean_size_um, classes_written, area, volume);

  double csa = 0, cnum = 0;
  for (std::size_t at = 1; at <= written; ++at) {
    const float fraction = guarded && total == 0 ? 0.0f : stored_float(share[at] / total);
    ClassParticle c;
    c.i = static_cast<int>(at);
    c.mean_size_um = mean_size_um[at];
    c.area_um2 = area[at];
    c.volume_um3 = volume[at];
    c.total = total;
    c.particles_per_um3 = guarded && !(volume[at] > 0) ? 0.0 : fraction / volume[at];

    const float sa = stored_float(surface_area.of(c));
    const double number = c.particles_per_um3 * static_cast<double>(class_table_detail::kCubicUmPerCc);
    csa += sa;
    cnum += number;
    if (!out.fraction.empty()) out.fraction[at] = fraction;
    if (!out.percent.empty()) {
      out.percent[at] = arithmetic.percent == PercentPrecision::FourBytes ? static_cast<float>(100.0 * fraction)
                                                                          : 100.0 * fraction;
    }
    out.surface_area[at] = sa;
    out.cumulative_surface_area[at] = static_cast<float>(csa);
    out.number[at] = number;
    out.cumulative_number[at] = cnum;
  }
}

}  // namespace qv
