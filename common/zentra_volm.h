// The Zentra-Volm (Z-V) distribution: CPFT(D) = (D^n - Ds^n) * 100 / (DL^n - Ds^n),
// and the checks of its parameters DL, Ds and n.
//
// Arithmetic: every power is taken in double. The caller chooses how the
// shared terms are held: in double (DATUMO's and ZRX's curves), in double
// rounded to 4 bytes (TRAVEN's), or each rounded to 4 bytes as it is formed
// (FITRON's search, whose sums and ties depend on the last bit). The order of
// the operations is the same in every case.
#pragma once

#include <cmath>
#include <string>

#include "common/checked.h"

namespace qv {

// D^n, taken in double and held as Real.
template <class Real>
Real zentra_volm_power(double size_um, double n) {
  return static_cast<Real>(std::pow(size_um, n));
}

// The terms every point of one Z-V curve shares: Ds^n and DL^n - Ds^n.
template <class Real>
struct ZentraVolmTerms {
  Real ds_n;
  Real denominator;
};

// DL^n - Ds^n from the Ds^n as held, held as Real.
template <class Real>
Real zentra_volm_denominator(double dl_um, double n, Real ds_n) {
  return static_cast<Real>(std::pow(dl_um, n) - static_cast<double>(ds_n));
}

// Ds^n, then DL^n - Ds^n from the Ds^n as held.
template <class Real>
ZentraVolmTerms<Real> zentra_volm_terms(double dl_um, double ds_um, double n) {
  const Real ds_n = zentra_volm_power<Real>(ds_um, n);
  return {ds_n, zentra_volm_denominator<Real>(dl_um, n, ds_n)};
}

// Terms formed in double, each then rounded to 4 bytes.
inline ZentraVolmTerms<float> rounded_to_4_bytes(const ZentraVolmTerms<double>& t) {
  return {static_cast<float>(t.ds_n), static_cast<float>(t.denominator)};
}

// (D^n - Ds^n) * 100, in double.
inline double zentra_volm_numerator(double d_n, double ds_n) { return (d_n - ds_n) * 100; }

// The percent finer than D from D^n and the curve's terms, in double and not
// yet limited to 0..100.
template <class Real>
double zentra_volm_percent(double d_n, const ZentraVolmTerms<Real>& t) {
  return zentra_volm_numerator(d_n, static_cast<double>(t.ds_n)) / static_cast<double>(t.denominator);
}

// The same percent with every power taken relative to DL^n: for a positive n
// whose powers of coarse sizes overflow.
inline double zentra_volm_percent_relative_to_dl(double size_um, double dl_um, double ds_um, double n) {
  const double r = std::pow(ds_um / dl_um, n);
  return (std::pow(size_um / dl_um, n) - r) * 100 / (1 - r);
}

// The same percent with every power taken relative to Ds^n: for a negative n
// whose powers of fine sizes overflow.
inline double zentra_volm_percent_relative_to_ds(double size_um, double dl_um, double ds_um, double n) {
  const double r = std::pow(dl_um / ds_um, n);
  return (std::pow(size_um / ds_um, n) - 1) * 100 / (r - 1);
}

// How a modulus that is not a number above 0 is met: DATUMO refuses a
// non-positive n once and takes it when typed again (a negative n still gives
// a sound curve; n = 0 never does); TRAVEN does so too, but never takes an n
// that is not finite.
enum class ZentraVolmModulusRule { SecondTryTaken, SecondTryTakenIfFinite };

// Whether a Z-V distribution's DL, Ds and n are taken; the refusal word for
// word as the screen shows it (each text starts with a blank of its own, so
// it stands one column in). `nonpositive_n` counts the non-positive moduli
// typed for this distribution.
inline Checked<void> check_zentra_volm(float dl_um, float ds_um, float n, int& nonpositive_n,
                                       ZentraVolmModulusRule rule) {
  // The largest DL the models take: just under the grid's top of 4760 um.
  constexpr float kMaxTop_um = 4759;
  if (!(dl_um > 0 && dl_um <= kMaxTop_um)) return Refusal{" DL must be between Ds and 3360 um."};
  if (!(ds_um > 0 && ds_um < dl_um)) return Refusal{" Ds must be < DL and positive."};
  if (rule == ZentraVolmModulusRule::SecondTryTakenIfFinite && !std::isfinite(n)) return Refusal{" n must be positive."};
  if (!(n > 0)) {
    ++nonpositive_n;
    if (n == 0 || nonpositive_n == 1) return Refusal{" n must be positive."};
  }
  return passed();
}

}  // namespace qv
