// Inputs for TRAVEN's search benchmarks made the way users make them:
// QV data files from DATUMO's models (as their headers carry SSA and ZRX:
// F8.5 and E12.5), Z-V distributions typed into TRAVEN, and blends of
// such files mixed by TRAVEN, stored as its blend files and loaded back,
// all on TRAVEN's grid.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/disttable.h"
#include "common/qvfile.h"
#include "datumo/models.h"
#include "tests/traven/search_inputs.h"
#include "traven/blend.h"
#include "traven/load.h"
#include "traven/search.h"

namespace traven_bench {

using traven::SearchInput;
using traven::SearchMode;

// One powder: its file header values and its grid CPFT as TRAVEN holds it
// after loading (sizes largest first).
struct Powder {
  float ssa = 0;
  double zrx = 0;
  float sf = 0;            // the header's shape factor
  qv::Distribution d;  // on the model grid, index 1 the largest
  std::string what;
};

// The header's SSA and ZRX as a file holds them: F8.5 and E12.5, read back.
inline float header_ssa(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%8.5f", v);
  return std::strtof(text, nullptr);
}
inline double header_zrx(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4e", v);
  return std::strtod(text, nullptr);
}

inline Powder from_distribution(const qv::Distribution& d, float shape_factor, std::string what) {
  Powder p;
  p.d = d;
  const qv::DistTable t = qv::compute_table(d.size, d.cpft, d.count, shape_factor);
  p.ssa = header_ssa(t.ssa);
  p.zrx = header_zrx(t.zrx);
  p.sf = shape_factor;
  p.what = std::move(what);
  return p;
}

// A Z-V powder as DATUMO makes it.
inline Powder zv_powder(float dl, float ds, float n, float sf) {
  const auto cm = datumo::zv_values(dl, ds, n);
  const int first = datumo::first_index(dl);
  return from_distribution(datumo::take_points(*cm, first, datumo::zv_last_index(first, ds)), sf, "Z-V");
}

inline Powder andreasen_powder(float dl, float n, float sf) {
  const int first = datumo::first_index(dl);
  return from_distribution(
      datumo::take_points(datumo::andreasen_values(dl, n), first, datumo::andreasen_last_index(first)), sf,
      "Andreasen");
}

inline Powder log_normal_powder(float d50, float gsd, float sf) {
  const datumo::LogNormal p = datumo::complete_log_normal(-1, gsd, d50);
  const datumo::ModelValues cm = datumo::log_normal_values(p);
  const int first = datumo::first_index(p.d99_um);
  return from_distribution(datumo::take_points(cm, first, datumo::log_normal_last_index(first, cm)), sf,
                           "log-normal");
}

// Typed points: a few sizes with their CPFT, put on the grid by PORCALC as
// DATUMO's entry does.
inline Powder typed_powder(std::mt19937& rng, float sf) {
  std::uniform_real_distribution<double> unit(0, 1);
  qv::Distribution d;
  const double top = std::pow(10.0, 1 + unit(rng) * 2.5);
  const int points = 5 + static_cast<int>(unit(rng) * 6);
  double size = top, cpft = 100;
  for (int i = 1; i <= points; ++i) {
    d.size[i] = static_cast<float>(size);
    d.cpft[i] = static_cast<float>(cpft);
    size /= 1.6 + unit(rng) * 2;
    cpft *= 0.45 + unit(rng) * 0.4;
  }
  d.count = points;
  qv::PORCALC::to_grid(d.count, d.size, d.cpft);
  return from_distribution(d, sf, "typed");
}

// R1: ten Z-V powders, DL/Ds/n (shape factor).
inline std::vector<Powder> r1_powders() {
  struct P {
    float dl, ds, n, sf;
  };
  static const P kR1[] = {{100, 1, 0.37f, 1},     {2000, 150, 0.9f, 1.37f}, {600, 8, 0.45f, 2.44f},
                          {1200, 40, 0.7f, 1},    {60, 0.6f, 0.37f, 1.18f}, {250, 3, 0.55f, 4.40f},
                          {20, 0.25f, 0.6f, 1},   {700, 20, 1.2f, 1.37f},   {8, 0.1f, 0.5f, 2.44f},
                          {40, 0.4f, 0.3f, 1}};
  std::vector<Powder> out;
  for (const P& p : kR1) out.push_back(zv_powder(p.dl, p.ds, p.n, p.sf));
  return out;
}

// A realistic set: ten powders of the three models and typed points,
// parameters drawn from seed.
inline std::vector<Powder> realistic_powders(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  static const float kSf[] = {1, 1.18f, 1.37f, 2.44f, 4.40f};
  std::vector<Powder> out;
  for (int k = 0; k < 10; ++k) {
    const float sf = kSf[static_cast<int>(unit(rng) * 5)];
    const double top = std::pow(10.0, 0.8 + unit(rng) * 2.5);
    switch ((static_cast<int>(seed) + k) % 4) {
      case 0:
        out.push_back(zv_powder(static_cast<float>(top), static_cast<float>(top / (10 + unit(rng) * 200)),
                                static_cast<float>(0.3 + unit(rng) * 0.9), sf));
        break;
      case 1:
        out.push_back(andreasen_powder(static_cast<float>(top), static_cast<float>(0.25 + unit(rng) * 0.5), sf));
        break;
      case 2:
        out.push_back(log_normal_powder(static_cast<float>(top / 8), static_cast<float>(1.5 + unit(rng) * 2), sf));
        break;
      default:
        out.push_back(typed_powder(rng, sf));
        break;
    }
  }
  return out;
}

// Puts a powder's file on the grid as distribution k, as TRAVEN loads it.
inline void load_powder(traven::BlendGrid& grid, int k, const Powder& p) {
  qv::QvPoints points;
  points.count = p.d.count;
  for (int i = 1; i <= p.d.count; ++i) {
    points.size[i] = p.d.size[i];
    points.cpft[i] = p.d.cpft[i];
  }
  const qv::Checked<traven::Placement> placed = traven::place_points(grid, k, points);
  if (!placed.ok()) std::abort();
  traven::widen_span(grid, *placed);
  grid.ssa[k] = p.ssa;
  grid.zrx[k] = p.zrx;
  grid.shape_factor[k] = p.sf;
}

// A blend as TRAVEN's mixing makes it: the parts loaded from their files,
// the percentages of all parts but the last typed (the last takes the
// remainder), the blend table stored as a blend file and that file read
// back, so its rows, header SSA, ZRX and average shape factor are the ones
// a later run loads.
inline Powder blend_powder(const std::vector<Powder>& parts, const std::vector<float>& percent) {
  const int n = static_cast<int>(parts.size());
  traven::BlendGrid grid = traven::new_blend_grid(n);
  for (int k = 1; k <= n; ++k) load_powder(grid, k, parts[static_cast<size_t>(k - 1)]);
  traven::fix_blend_span(grid);
  std::array<float, traven::kMaxDistributions + 1> typed{};
  for (int k = 1; k < n; ++k) typed[static_cast<size_t>(k)] = percent[static_cast<size_t>(k - 1)];
  const traven::BlendTable blend = traven::compute_blend(grid, traven::blend_fractions(typed, n));
  constexpr qv::QvLayout kBlendLayout{.short_row_porosity = true, .sf_text = "AveSF="};
  const std::vector<std::string> lines =
      qv::qv_file_lines("BLEND", blend.average_shape_factor, blend.table, kBlendLayout);
  const qv::QvPoints points = qv::read_qv_points("BLEND.DAT", lines);
  Powder out;
  out.d.count = points.count;
  for (int i = 1; i <= points.count; ++i) {
    out.d.size[i] = points.size[i];
    out.d.cpft[i] = points.cpft[i];
  }
  out.ssa = points.header.ssa;
  out.zrx = points.header.zrx;
  out.sf = points.header.shape_factor;
  out.what = "blend";
  return out;
}

using traven_test::full_range;

// A target search over files with these header values.
inline SearchInput target_input(SearchMode mode, const std::vector<float>& ssa, const std::vector<double>& zrx,
                                float ssa_target, double zrx_target, int increment) {
  SearchInput in = full_range(mode, static_cast<int>(ssa.size()), increment);
  for (size_t k = 0; k < ssa.size(); ++k) {
    in.ssa[k + 1] = ssa[k];
    in.zrx[k + 1] = zrx[k];
  }
  in.ssa_target = ssa_target;
  in.zrx_target = zrx_target;
  return in;
}

// ZRX for files known only by their SSA: a powder's particle count grows
// about as the cube of its fineness.
inline double zrx_of_ssa(double ssa) { return header_zrx(1.0e12 * ssa * ssa * ssa); }

inline SearchInput target_input(SearchMode mode, const std::vector<Powder>& powders, float ssa_target,
                                double zrx_target, int increment) {
  std::vector<float> ssa;
  std::vector<double> zrx;
  for (const Powder& p : powders) {
    ssa.push_back(p.ssa);
    zrx.push_back(p.zrx);
  }
  return target_input(mode, ssa, zrx, ssa_target, zrx_target, increment);
}

// A densest-packing search over these powders loaded as QV data files, and
// over Z-V distributions typed into TRAVEN.
struct ZvTyped {
  float dl, ds, n;
};
inline SearchInput densest_input(const std::vector<Powder>& files, const std::vector<ZvTyped>& typed,
                                 int increment) {
  const int n = static_cast<int>(files.size() + typed.size());
  traven::BlendGrid grid = traven::new_blend_grid(n);
  int k = 1;
  for (const Powder& p : files) load_powder(grid, k++, p);
  for (const ZvTyped& z : typed) {
    const qv::Checked<traven::Placement> placed = traven::place_zentra_volm(grid, k++, z.dl, z.ds, z.n);
    if (!placed.ok()) std::abort();
    traven::widen_span(grid, *placed);
  }
  traven::fix_blend_span(grid);
  SearchInput in = full_range(SearchMode::DensestPacking, n, increment);
  in.npts = grid.npts;
  in.size = grid.size;
  for (int j = 1; j <= n; ++j) in.cpft[j] = grid.cpft[j];
  return in;
}

inline float median(std::vector<float> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : header_ssa((static_cast<double>(v[v.size() / 2 - 1]) + v[v.size() / 2]) / 2);
}

}  // namespace traven_bench
