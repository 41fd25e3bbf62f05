#include "common/classtable.h"

#include <cmath>

namespace qv {
namespace {

// um**3 per cc, a 4-byte constant used in double.
constexpr float kCubicUmPerCc = 1.0E12f;

// Every 4-byte value here is rounded through stored_float: GCC 12's
// vectoriser at -O2 otherwise carries the unrounded double of a particle's
// volume into the particle count, and the files would then depend on how the
// loop is compiled.
struct Measured {
  double area = 0, volume = 0;
};

Measured measure(ParticleMeasure how, float mean_size) {
  const double d = mean_size;
  Measured m;
  switch (how) {
    case ParticleMeasure::RoundedAreaAndVolume:
      m.volume = stored_float(static_cast<double>(kPi) * d * d * d / 6.0);
      m.area = stored_float(static_cast<double>(kPi) * d * d);
      break;
    case ParticleMeasure::VolumeFromRoundedArea: {
      const float area = stored_float(static_cast<double>(kPi) * d * d);
      m.area = area;
      m.volume = stored_float(static_cast<double>(area) * d / 6);
      break;
    }
    case ParticleMeasure::Unrounded:
      m.area = static_cast<double>(kPi) * d * d;
      m.volume = m.area * d / 6;
      break;
  }
  return m;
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
ClassColumns class_table(std::span<const float> cpft, std::span<const float> mean_size_um, const ClassRange& range,
                         const ClassArithmetic& arithmetic, const SurfaceArea& surface_area) {
  const int shared = range.shared;
  const bool guarded = arithmetic.empty == EmptyDivisor::CountsNothing;
  ClassColumns out;

  Column share{};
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

  double csa = 0, cnum = 0;
  for (int i = 1; i <= range.written; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const float fraction = guarded && total == 0 ? 0.0f : stored_float(share[at] / total);
    const Measured m = measure(arithmetic.particle, mean_size_um[at]);
    ClassParticle c;
    c.i = i;
    c.mean_size_um = mean_size_um[at];
    c.area_um2 = m.area;
    c.volume_um3 = m.volume;
    c.total = total;
    c.particles_per_um3 = guarded && !(m.volume > 0) ? 0.0 : fraction / m.volume;

    out.fraction[at] = fraction;
    out.percent[at] = arithmetic.percent == PercentPrecision::FourBytes ? stored_float(100.0 * fraction)
                                                                        : 100.0 * fraction;
    out.surface_area[at] = stored_float(surface_area.of(c));
    out.number[at] = c.particles_per_um3 * static_cast<double>(kCubicUmPerCc);
    csa += out.surface_area[at];
    out.cumulative_surface_area[at] = static_cast<float>(csa);
    cnum += out.number[at];
    out.cumulative_number[at] = cnum;
  }
  return out;
}

template ClassColumns class_table<OneShapeFactor>(std::span<const float>, std::span<const float>, const ClassRange&,
                                                  const ClassArithmetic&, const OneShapeFactor&);
template ClassColumns class_table<Spheres>(std::span<const float>, std::span<const float>, const ClassRange&,
                                           const ClassArithmetic&, const Spheres&);
template ClassColumns class_table<ShapeFactorPerComponent>(std::span<const float>, std::span<const float>,
                                                           const ClassRange&, const ClassArithmetic&,
                                                           const ShapeFactorPerComponent&);

}  // namespace qv
