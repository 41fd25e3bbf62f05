/*
 * Turns typed DL, Ds and n into a CPFT column on the whole grid, then shifts that column to the
 * blend span. The check must pass first, since the curve is computed without testing its inputs.
 */
#include "traven/target_curve.h"

#include <cmath>

#include "common/zentra_volm.h"
#include "traven/closest.h"
#include "traven/load.h"

namespace traven {

qv::Checked<void> check_target_zentra_volm(float dl, float ds, float n, int& n_refusals) {
  if (ds != 0) {
    if (qv::Checked<void> taken = check_zentra_volm(dl, ds, n, n_refusals); !taken) return taken;
  } else {
    if (!std::isfinite(dl) || dl > 4759 || dl <= 0) return qv::Refusal{" DL must be between Ds and 3360 um."};
    if (!std::isfinite(n) || n <= 0) return qv::Refusal{" n must be positive."};
  }
  const qv::ZentraVolmTerms<double> terms =
      qv::zentra_volm_terms<double>(static_cast<double>(dl), static_cast<double>(ds), static_cast<double>(n));
  // The denominator is tested as a float because the curve divides by the rounded terms: 1E-50 is
  // nonzero in double but becomes 0 there.
  if (!std::isfinite(terms.ds_n) || !std::isfinite(terms.denominator) || static_cast<float>(terms.denominator) == 0)
    return qv::Refusal{" n gives no curve between these DL and Ds."};
  return qv::passed();
}

qv::Column target_zentra_volm(const qv::Column& size, float dl, float ds, float n) {
  const double dn = n;
  const qv::ZentraVolmTerms<float> terms =
      qv::rounded_to_4_bytes(qv::zentra_volm_terms<double>(static_cast<double>(dl), static_cast<double>(ds), dn));
  qv::Column column{};
  for (int i = 1; i <= qv::kMaxPoints; ++i) {
    const double v = qv::zentra_volm_percent(qv::zentra_volm_power<double>(static_cast<double>(at(size, i)), dn), terms);
    // With DL 100, Ds 0 and n 0.5, size 25 gives 50, while size 400 gives 200 and is held to 100.
    at(column, i) = v > 100 ? 100.0f : v < 0 ? 0.0f : static_cast<float>(v);
  }
  return column;
}

qv::Column target_on_span(const qv::Column& full, int first, int npts) {
  qv::Column column{};
  // With first = 5, point 1 takes full point 5; points past the grid's end stay 0.
  for (int i = 1; i <= npts && i + first - 1 <= qv::kMaxPoints; ++i) at(column, i) = at(full, i + first - 1);
  return column;
}

}  // namespace traven
