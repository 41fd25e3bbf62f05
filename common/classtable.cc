#include "common/classtable.h"

#include <array>
#include <cmath>

namespace qv {
namespace {

// um**3 per cc, a 4-byte constant used in double.
constexpr float kCubicUmPerCc = 1.0E12f;

// Every 4-byte value here is rounded through stored_float: GCC 12's
// vectoriser at -O2 otherwise carries the unrounded double of a particle's
// volume into the particle count, and the files would then depend on how the
// loop is compiled.
using Doubles = std::array<double, kMaxPoints + 2>;

// The particle area and volume of classes 1..classes from their mean sizes.
void measure(ParticleMeasure how, std::span<const float> mean_size, int classes, Doubles& area, Doubles& volume) {
  switch (how) {
    case ParticleMeasure::RoundedAreaAndVolume:
      for (std::size_t i = 1; i <= static_cast<std::size_t>(classes); ++i) {
        const double d = mean_size[i];
        volume[i] = stored_float(static_cast<double>(kPi) * d * d * d / 6.0);
        area[i] = stored_float(static_cast<double>(kPi) * d * d);
      }
      break;
    case ParticleMeasure::VolumeFromRoundedArea:
      for (std::size_t i = 1; i <= static_cast<std::size_t>(classes); ++i) {
        const double d = mean_size[i];
        const float rounded_area = stored_float(static_cast<double>(kPi) * d * d);
        area[i] = rounded_area;
        volume[i] = stored_float(static_cast<double>(rounded_area) * d / 6);
      }
      break;
    case ParticleMeasure::Unrounded:
      for (std::size_t i = 1; i <= static_cast<std::size_t>(classes); ++i) {
        const double d = mean_size[i];
        area[i] = static_cast<double>(kPi) * d * d;
        volume[i] = area[i] * d / 6;
      }
      break;
  }
}

}  // namespace

Column class_mean_sizes(std::span<const float> size, int points, int classes) {
  Column d{};
  for (int i = 1; i <= classes; ++i) {
    const auto at = static_cast<std::size_t>(i);
    d[at] = i < points ? stored_float(std::sqrt(static_cast<double>(size[at]) * size[at + 1]))
                       : stored_float(static_cast<double>(size[at]) / 2);
  }
  return d;
}

template <class SurfaceArea>
void class_table(std::span<const float> cpft, std::span<const float> mean_size_um, const ClassRange& range,
                 const ClassArithmetic& arithmetic, const SurfaceArea& surface_area, const ClassColumns& out) {
  const int shared = range.shared;
  const auto written = static_cast<std::size_t>(range.written);
  const bool guarded = arithmetic.empty == EmptyDivisor::CountsNothing;

  std::array<float, kMaxPoints + 2> share;
  for (int i = 1; i <= shared; ++i) {
    const auto at = static_cast<std::size_t>(i);
    double q = static_cast<double>(cpft[at]) - cpft[at + 1];
    if (i == shared) q *= range.finest_class_kept;
    share[at] = stored_float(q);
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

  Doubles area, volume;
  measure(arithmetic.particle, mean_size_um, range.written, area, volume);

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
    const double number = c.particles_per_um3 * static_cast<double>(kCubicUmPerCc);
    csa += sa;
    cnum += number;
    if (!out.fraction.empty()) out.fraction[at] = fraction;
    if (!out.percent.empty()) {
      out.percent[at] = arithmetic.percent == PercentPrecision::FourBytes ? stored_float(100.0 * fraction)
                                                                          : 100.0 * fraction;
    }
    out.surface_area[at] = sa;
    out.cumulative_surface_area[at] = static_cast<float>(csa);
    out.number[at] = number;
    out.cumulative_number[at] = cnum;
  }
}

template void class_table<OneShapeFactor>(std::span<const float>, std::span<const float>, const ClassRange&,
                                          const ClassArithmetic&, const OneShapeFactor&, const ClassColumns&);
template void class_table<Spheres>(std::span<const float>, std::span<const float>, const ClassRange&,
                                   const ClassArithmetic&, const Spheres&, const ClassColumns&);
template void class_table<ShapeFactorPerComponent>(std::span<const float>, std::span<const float>, const ClassRange&,
                                                   const ClassArithmetic&, const ShapeFactorPerComponent&,
                                                   const ClassColumns&);

}  // namespace qv
