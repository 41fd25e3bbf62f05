// TRAVEN's target and densest-packing searches: the fast search against the
// plain nested loops, the notice's schedule and the printed lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/disttable.h"
#include "tests/support/scripted_console.h"
#include "tests/support/zentra_volm.h"
#include "tests/traven/search_inputs.h"
#include "traven/blend.h"
#include "traven/load.h"
#include "common/qvfile.h"
#include "tests/traven/search_reference.h"
#include "traven/search.h"
#include "traven/search_dialogue.h"
#include "traven/search_bounds.h"
#include "traven/search_engine.h"
#include "traven/search_plan.h"
#include "traven/search_notice.h"

namespace traven {
namespace {

using traven_reference::literal_search;

using traven_test::full_range;

// A made-up grid CPFT table: distribution k falls from 100 % to 0 over the
// grid, with its own shape.
void fill_cpft(SearchInput& in, int npts, std::mt19937& rng, bool coarse_steps) {
  in.npts = npts;
  for (int i = 1; i <= npts; ++i) in.size[i] = qv::grid_size_log(i - 1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int k = 1; k <= in.n; ++k) {
    float c = 100;
    const int top = static_cast<int>(unit(rng) * npts / 3);  // leading 100 % points
    for (int i = 1; i <= npts; ++i) {
      if (i > top + 1) {
        double drop = unit(rng) * 2.5 * c / std::max(1, npts - i + 1) + unit(rng) * 4;
        if (coarse_steps) drop = std::round(drop);  // repeated values
        c = static_cast<float>(std::max(0.0, c - drop));
      }
      in.cpft[k][i] = c;
    }
    if (unit(rng) < 0.5) in.cpft[k][npts] = 0;
  }
}

std::string describe(const SearchInput& in) {
  std::ostringstream s;
  s << "mode " << static_cast<int>(in.mode) << " n " << in.n << " inc " << in.increment << " limits";
  for (int k = 1; k <= in.n; ++k) s << ' ' << in.lo[k] << '-' << in.hi[k];
  if (in.mode == SearchMode::TargetSsa) {
    s << " ssa";
    for (int k = 1; k <= in.n; ++k) s << ' ' << in.ssa[k];
    s << " target " << in.ssa_target;
  }
  if (in.mode == SearchMode::TargetZrx) s << " zrx target " << in.zrx_target;
  if (in.mode == SearchMode::DensestPacking) s << " npts " << in.npts;
  return s.str();
}

void expect_same_list(const SearchResult& fast, const SearchResult& literal, const std::string& what) {
  ASSERT_EQ(fast.evaluated, literal.evaluated) << what;
  for (int slot = 1; slot <= 20; ++slot) {
    ASSERT_EQ(fast.slots[slot].value, literal.slots[slot].value) << what << " slot " << slot;
    for (int k = 1; k <= kMaxDistributions; ++k)
      ASSERT_EQ(fast.slots[slot].fraction[k], literal.slots[slot].fraction[k])
          << what << " slot " << slot << " distribution " << k;
  }
}

// Number of compositions of n distributions at this increment, all 0-100.
using traven_test::composition_count;

SearchInput random_input(std::mt19937& rng, SearchMode mode, double max_compositions) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto [n, increment] = traven_test::random_size(rng, max_compositions);
  SearchInput in = full_range(mode, n, increment);
  for (int k = 1; k <= n; ++k) {
    if (unit(rng) < 0.4) {
      int a = static_cast<int>(unit(rng) * 101), b = static_cast<int>(unit(rng) * 101);
      if (unit(rng) < 0.85 && a > b) std::swap(a, b);  // else a loop that does not run
      in.lo[k] = a / increment * increment;
      in.hi[k] = b / increment * increment;
    }
  }
  const bool ties = unit(rng) < 0.5;
  if (mode == SearchMode::DensestPacking) {
    fill_cpft(in, 3 + static_cast<int>(unit(rng) * 30), rng, ties);
    if (ties && n >= 3) in.cpft[2] = in.cpft[1];  // two identical distributions
  } else {
    for (int k = 1; k <= n; ++k) {
      in.ssa[k] = ties ? static_cast<float>(0.5 * (1 + static_cast<int>(unit(rng) * 4)))
                       : static_cast<float>(0.2 + unit(rng) * 8);
      in.zrx[k] = ties ? 1.0e12 * (1 + static_cast<int>(unit(rng) * 3)) : std::pow(10.0, 9 + unit(rng) * 7);
    }
    if (ties && n >= 3) {
      in.ssa[3] = in.ssa[1];
      in.zrx[3] = in.zrx[1];
    }
    // A target hit exactly by some composition, or anywhere in the range, or outside it.
    const double pick = unit(rng);
    if (pick < 0.4) {
      int left = 100;
      double s = 0, z = 0;
      for (int k = 1; k <= n && left > 0; ++k) {
        const int p = k == n ? left : std::min(left, static_cast<int>(unit(rng) * (left / increment + 1)) * increment);
        s += fraction_of_percent(p) * static_cast<double>(in.ssa[k]);
        z += fraction_of_percent(p) * in.zrx[k];
        left -= p;
      }
      in.ssa_target = static_cast<float>(s);
      in.zrx_target = z;
    } else if (pick < 0.9) {
      in.ssa_target = static_cast<float>(0.3 + unit(rng) * 7);
      in.zrx_target = std::pow(10.0, 9.5 + unit(rng) * 6);
    } else {
      in.ssa_target = unit(rng) < 0.5 ? 0.01f : 50.0f;
      in.zrx_target = unit(rng) < 0.5 ? 1.0 : 1.0e20;
    }
  }
  return in;
}

TEST(SearchAgainstLiteral, RandomTargetSearches) {
  std::mt19937 rng(20240501);
  for (int round = 0; round < 400; ++round) {
    const SearchMode mode = round % 2 ? SearchMode::TargetZrx : SearchMode::TargetSsa;
    const SearchInput in = random_input(rng, mode, 60000);
    const int threads = 1 + round % 4;
    const SearchResult fast = run_search_on_threads(in, {}, threads);
    const SearchResult literal = literal_search(in).result;
    expect_same_list(fast, literal, describe(in) + " threads " + std::to_string(threads));
  }
}

TEST(SearchAgainstLiteral, RandomDensestPackingSearches) {
  std::mt19937 rng(77);
  for (int round = 0; round < 150; ++round) {
    const SearchInput in = random_input(rng, SearchMode::DensestPacking, 6000);
    const int threads = 1 + round % 3;
    const SearchResult fast = run_search_on_threads(in, {}, threads);
    const SearchResult literal = literal_search(in).result;
    expect_same_list(fast, literal, describe(in) + " threads " + std::to_string(threads));
    for (int slot = 1; slot <= 20; ++slot) {
      if (fast.slots[slot].fraction[1] <= 1.1f) {
        EXPECT_LE(fast.slots[slot].value, 40.0) << describe(in);
      }
    }
  }
}

// Larger searches, where the cut-off branches and the threads matter most.
TEST(SearchAgainstLiteral, LargerSearchesWithCutOffs) {
  std::mt19937 rng(5);
  for (int round = 0; round < 6; ++round) {
    SearchInput in = full_range(round < 4 ? (round % 2 ? SearchMode::TargetZrx : SearchMode::TargetSsa)
                                          : SearchMode::DensestPacking,
                                round < 4 ? 5 : 4, 2);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const bool ties = round >= 2;  // few distinct values, a target many compositions hit
    for (int k = 1; k <= in.n; ++k) {
      in.ssa[k] = ties ? 0.5f * static_cast<float>(1 + k % 3) : static_cast<float>(0.5 + unit(rng) * 5);
      in.zrx[k] = ties ? 1.0e12 * (1 + k % 3) : std::pow(10.0, 10 + unit(rng) * 4);
    }
    in.ssa_target = ties ? 1.0f : 2.5f;
    in.zrx_target = ties ? 2.0e12 : 3.0e12;
    if (in.mode == SearchMode::DensestPacking) fill_cpft(in, 25, rng, round == 5);
    expect_same_list(run_search_on_threads(in, {}, 4), literal_search(in).result, describe(in));
  }
}

// The families that defeat cutting branches off by value alone: one
// powder's lots (identical SSAs), evenly spread and grouped SSAs, Z-V files,
// and targets that compositions reach exactly, so that the kept lists fill
// with ties. 2 to 7 distributions at 1 to 10 %, small enough for the plain
// loops.
struct Family {
  std::string name;
  std::vector<float> ssa;     // one per distribution, the first n used
  std::vector<double> zrx;
};

// The header values of Z-V files with these parameters, as the data-entry
// program tabulates them (F8.5 and E12.5 on the header line).
Family zentra_volm_family() {
  struct P {
    double dl, ds, n;
    float sf;
  };
  static const P kFiles[] = {{100, 1, 0.37, 1},   {2000, 150, 0.9, 1.37f}, {600, 8, 0.45, 2.44f},
                             {1200, 40, 0.7, 1},  {60, 0.6, 0.37, 1.18f},  {250, 3, 0.55, 4.40f},
                             {20, 0.25, 0.6, 1}};
  Family f{"Z-V files", {}, {}};
  for (const P& p : kFiles) {
    qv::Column size{}, cpft{};
    const int count = qv_test::zentra_volm_columns(p.dl, p.ds, static_cast<float>(p.n), size, cpft);
    const qv::DistTable t = qv::compute_table(size, cpft, count, p.sf);
    char text[32];
    std::snprintf(text, sizeof text, "%8.5f", static_cast<double>(t.ssa));
    f.ssa.push_back(std::strtof(text, nullptr));
    std::snprintf(text, sizeof text, "%.4e", t.zrx);
    f.zrx.push_back(std::strtod(text, nullptr));
  }
  return f;
}

std::vector<Family> adversarial_families() {
  std::vector<Family> out;
  out.push_back({"identical", std::vector<float>(7, 0.74167f), std::vector<double>(7, 3.2716e13)});
  Family spread{"evenly spread", {}, {}};
  for (int k = 1; k <= 7; ++k) {
    spread.ssa.push_back(static_cast<float>(k / 10.0));
    spread.zrx.push_back(1.0e12 * k * k * k);
  }
  out.push_back(spread);
  out.push_back({"two groups", {0.5f, 1.5f, 0.5f, 1.5f, 0.5f, 1.5f, 0.5f},
                 {1.0e12, 3.0e12, 1.0e12, 3.0e12, 1.0e12, 3.0e12, 1.0e12}});
  out.push_back({"sorted groups", {0.5f, 0.5f, 0.5f, 0.5f, 1.5f, 1.5f, 1.5f},
                 {1.0e12, 1.0e12, 1.0e12, 1.0e12, 3.0e12, 3.0e12, 3.0e12}});
  out.push_back(zentra_volm_family());
  return out;
}

// The value the literal loops give the composition: PCT(k)*value(k) summed
// in double, 4-byte in mode S.
double composition_value(const SearchInput& in, const std::vector<int>& percent) {
  double sum = 0;
  for (int k = 1; k <= in.n; ++k) {
    const double f = fraction_of_percent(percent[static_cast<size_t>(k)]);
    sum += in.mode == SearchMode::TargetZrx ? f * in.zrx[k] : f * static_cast<double>(in.ssa[k]);
  }
  return in.mode == SearchMode::TargetZrx ? sum : static_cast<float>(sum);
}

TEST(SearchAgainstLiteral, AdversarialFamilies) {
  std::mt19937 rng(19);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int searches = 0;
  for (const Family& family : adversarial_families()) {
    for (int n = 2; n <= 7; ++n) {
      for (int increment : {1, 2, 5, 10}) {
        // The plain loops visit every level's passes, (100/increment + 1)^n
        // in all: the larger searches get one target only.
        const double loops = std::pow(100 / increment + 1, n);
        if (loops > 2.0e7) continue;
        for (SearchMode mode : {SearchMode::TargetSsa, SearchMode::TargetZrx}) {
          SearchInput in = full_range(mode, n, increment);
          for (int k = 1; k <= n; ++k) {
            in.ssa[k] = family.ssa[static_cast<size_t>(k - 1)];
            in.zrx[k] = family.zrx[static_cast<size_t>(k - 1)];
          }
          // Targets: a value some composition reaches exactly (its
          // neighbours on either side too), a distribution's own value, the
          // middle of the range.
          std::vector<int> percent(static_cast<size_t>(n + 1), 0);
          int left = 100;
          for (int k = 1; k <= n; ++k) {
            const int p = k == n ? left : static_cast<int>(unit(rng) * (left / increment + 1)) * increment;
            percent[static_cast<size_t>(k)] = p;
            left -= p;
          }
          const double reached = composition_value(in, percent);
          const bool single = mode == SearchMode::TargetSsa;
          std::vector<double> targets = {reached, single ? in.ssa[1] : in.zrx[1]};
          if (single) {
            targets.push_back(std::nextafter(static_cast<float>(reached), 10.0f));
            targets.push_back(std::nextafter(static_cast<float>(reached), 0.0f));
            targets.push_back((*std::min_element(in.ssa.begin() + 1, in.ssa.begin() + n + 1) +
                               *std::max_element(in.ssa.begin() + 1, in.ssa.begin() + n + 1)) / 2);
          } else {
            targets.push_back(std::nextafter(reached, 1e300));
            targets.push_back(std::nextafter(reached, 0.0));
            targets.push_back((*std::min_element(in.zrx.begin() + 1, in.zrx.begin() + n + 1) +
                               *std::max_element(in.zrx.begin() + 1, in.zrx.begin() + n + 1)) / 2);
          }
          if (loops > 2.0e6) targets.resize(1);
          for (double target : targets) {
            in.ssa_target = static_cast<float>(target);
            in.zrx_target = target;
            const int threads = 1 + searches % 3;
            ++searches;
            expect_same_list(run_search_on_threads(in, {}, threads), literal_search(in).result,
                             family.name + ": " + describe(in) + " threads " + std::to_string(threads));
          }
        }
      }
    }
  }
}

// Densest packing over the blend span of the distributions placed in grid,
// every share from 0 to 100 %.
SearchInput densest_over(BlendGrid& grid, int n, int increment) {
  fix_blend_span(grid);
  SearchInput in = full_range(SearchMode::DensestPacking, n, increment);
  in.npts = grid.npts;
  in.size = grid.size;
  for (int k = 1; k <= n; ++k) in.cpft[k] = grid.cpft[k];
  return in;
}

// Densest packing of one powder's lots (identical distributions) and of
// Z-V distributions typed into the blending program, the plain loops beside.
TEST(SearchAgainstLiteral, DensestPackingOfIdenticalAndZentraVolm) {
  struct Z {
    float dl, ds, n;
  };
  static const Z kTyped[] = {{100, 1, 0.37f}, {2000, 150, 0.9f}, {60, 0.6f, 0.37f}, {8, 0.1f, 0.5f},
                             {600, 8, 0.45f}, {20, 0.25f, 0.6f}, {250, 3, 0.55f}};
  for (bool identical : {true, false}) {
    for (int n = 2; n <= 6; ++n) {
      for (int increment : {2, 5, 10}) {
        if (composition_count(n, increment) > 5000) continue;
        BlendGrid grid = new_blend_grid(n);
        for (int k = 1; k <= n; ++k) {
          const Z& z = kTyped[identical ? 0 : k - 1];
          const qv::Checked<Placement> placed = place_zentra_volm(grid, k, z.dl, z.ds, z.n);
          ASSERT_TRUE(placed.ok());
          widen_span(grid, *placed);
        }
        const SearchInput in = densest_over(grid, n, increment);
        expect_same_list(run_search_on_threads(in, {}, 2), literal_search(in).result,
                         std::string(identical ? "identical " : "Z-V ") + describe(in));
      }
    }
  }
}

// Densest packing where the compositions' porosities lie close together:
// blends of the same three powders mixed by the blending program, stored as
// blend files and loaded back (their CPFT to the file's two decimals, so
// nearly but not exactly mixtures of the three); one powder's lots loaded
// again and again (identical); and lots that differ in a row or two by a
// file's last decimal (near-identical). 2 to 7 distributions at 1 to 10 %,
// small enough for the plain loops.
qv::QvPoints stored_blend(const std::vector<std::array<float, 3>>& parts, const std::vector<float>& percent) {
  const int n = static_cast<int>(parts.size());
  BlendGrid grid = new_blend_grid(n);
  for (int k = 1; k <= n; ++k) {
    const auto& z = parts[static_cast<size_t>(k - 1)];
    const qv::Checked<Placement> placed = place_zentra_volm(grid, k, z[0], z[1], z[2]);
    if (!placed.ok()) ADD_FAILURE() << "Z-V " << z[0] << '/' << z[1] << '/' << z[2] << " not placed";
    widen_span(grid, *placed);
  }
  fix_blend_span(grid);
  std::array<float, kMaxDistributions + 1> typed{};
  for (int k = 1; k < n; ++k) typed[static_cast<size_t>(k)] = percent[static_cast<size_t>(k - 1)];
  const BlendTable blend = compute_blend(grid, blend_fractions(typed, n));
  constexpr qv::QvLayout kBlendLayout{.short_row_porosity = true, .sf_text = "AveSF="};
  return qv::read_qv_points("BLEND.DAT", qv::qv_file_lines("BLEND", blend.average_shape_factor, blend.table,
                                                           kBlendLayout));
}

SearchInput densest_of_points(const std::vector<qv::QvPoints>& files, int increment) {
  const int n = static_cast<int>(files.size());
  BlendGrid grid = new_blend_grid(n);
  for (int k = 1; k <= n; ++k) {
    const qv::Checked<Placement> placed = place_points(grid, k, files[static_cast<size_t>(k - 1)]);
    if (!placed.ok()) ADD_FAILURE() << "file " << k << " not placed";
    widen_span(grid, *placed);
  }
  return densest_over(grid, n, increment);
}

TEST(SearchAgainstLiteral, DensestPackingOfBlendsAndLotsOfOnePowder) {
  const std::vector<std::array<float, 3>> powders = {{2000, 150, 0.9f}, {250, 3, 0.45f}, {20, 0.25f, 0.6f}};
  static const float kPercent[7][2] = {{60, 25}, {50, 30}, {40, 40}, {70, 10}, {30, 30}, {20, 50}, {55, 35}};
  std::vector<qv::QvPoints> blends, lots, near_lots;
  std::mt19937 rng(23);
  for (const auto& p : kPercent) {
    blends.push_back(stored_blend(powders, {p[0], p[1]}));
    lots.push_back(stored_blend(powders, {45, 35}));
    qv::QvPoints lot = lots.back();
    // A row or two 0.01 % off, keeping the CPFT falling.
    for (int change = 0; change < 2; ++change) {
      const int i = 2 + static_cast<int>(rng() % static_cast<unsigned>(lot.count - 2));
      const float up = lot.cpft[i] + 0.01f;
      if (up <= lot.cpft[i - 1]) lot.cpft[i] = up;
    }
    near_lots.push_back(lot);
  }
  struct Files {
    const char* name;
    const std::vector<qv::QvPoints>* files;
  };
  int searches = 0;
  for (const Files& family : {Files{"blends of three", &blends}, Files{"identical lots", &lots},
                              Files{"near-identical lots", &near_lots}}) {
    for (int n = 2; n <= 7; ++n) {
      for (int increment : {1, 2, 5, 10}) {
        if (composition_count(n, increment) > 3.0e5 || std::pow(100 / increment + 1, n) > 1.1e8) continue;
        const std::vector<qv::QvPoints> some(family.files->begin(), family.files->begin() + n);
        const SearchInput in = densest_of_points(some, increment);
        const int threads = 1 + searches++ % 3;
        expect_same_list(run_search_on_threads(in, {}, threads), literal_search(in).result,
                         std::string(family.name) + ": " + describe(in) + " threads " + std::to_string(threads));
      }
    }
  }
}

// The exact porosity bounds of a branch (the plain one, and the one cut into
// pieces for one powder's lots) against the least porosity of its
// compositions, each worked out as the plain loops do: told that least as
// the worst kept value (a tie allowed in), or the next 4-byte value above
// it (no tie), the bound must never rule the branch out. Branches of one
// powder's lots, of lots a last decimal apart, of blends of three powders
// and of made-up distributions, at every level.
TEST(SearchBounds, ExactPorosityBoundNeverRulesOutTheBranchsLeast) {
  const std::vector<std::array<float, 3>> powders = {{2000, 150, 0.9f}, {250, 3, 0.45f}, {20, 0.25f, 0.6f}};
  std::mt19937 rng(41);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int checked = 0;
  for (int round = 0; round < 120; ++round) {
    const int n = 2 + round % 5;
    const int increment = std::vector<int>{1, 2, 5, 10}[static_cast<size_t>(round / 5 % 4)];
    std::vector<qv::QvPoints> files;
    SearchInput in;
    if (round % 4 == 3) {
      in = full_range(SearchMode::DensestPacking, n, increment);
      fill_cpft(in, 5 + static_cast<int>(unit(rng) * 30), rng, round % 8 == 3);
    } else {
      for (int k = 1; k <= n; ++k) {
        const float a = round % 4 == 2 ? static_cast<float>(20 + unit(rng) * 50) : 45.0f;
        const float b = round % 4 == 2 ? static_cast<float>(10 + unit(rng) * 30) : 35.0f;
        files.push_back(stored_blend(powders, {a, b}));
        if (round % 4 == 1 && k > 1) {
          qv::QvPoints& lot = files.back();
          const int i = 2 + static_cast<int>(unit(rng) * (lot.count - 2));
          if (lot.cpft[i] + 0.01f <= lot.cpft[i - 1]) lot.cpft[i] += 0.01f;
        }
      }
      in = densest_of_points(files, increment);
    }
    const Plan plan = make_plan(in);
    // A node: levels 1..k-1 at random percentages, their blend CPFT summed as
    // the walk sums it.
    const int k = 1 + static_cast<int>(unit(rng) * (n - 1));
    std::array<int, kMaxDistributions + 2> p{};
    int s = 0;
    for (int level = 1; level < k; ++level) {
      const int last = plan.last_pass(level, s);
      if (last < 0) break;
      p[static_cast<size_t>(level)] = plan.lo[level] + static_cast<int>(unit(rng) * (last + 1)) * plan.inc;
      s += p[static_cast<size_t>(level)];
    }
    if (s >= 100 || plan.count[k][s] == 0 || plan.count[k][s] > 20000) continue;
    std::array<double, qv::kMaxPoints + 2> prefix{};
    for (int level = 1; level < k; ++level)
      for (int i = 1; i <= in.npts; ++i)
        prefix[static_cast<size_t>(i)] += static_cast<double>(in.cpft[level][i]) *
                                          static_cast<double>(fraction_of_percent(p[static_cast<size_t>(level)]));
    float least = 1000;
    auto walk = [&](auto& self, int level, int total) -> void {
      if (level > n) {
        if (total != 100) return;
        qv::Column b{};
        for (int i = 1; i <= in.npts; ++i) {
          double sum = prefix[static_cast<size_t>(i)];
          for (int j = k; j <= n; ++j)
            sum += static_cast<double>(in.cpft[j][i]) *
                   static_cast<double>(fraction_of_percent(p[static_cast<size_t>(j)]));
          b[i] = static_cast<float>(sum);
        }
        least = std::min(least, qv::PORCALC::porosity(qv::PORCALC::Mode::OnGrid, in.npts, in.size, b));
        return;
      }
      if (total >= 100) {
        p[static_cast<size_t>(level)] = 0;
        self(self, level + 1, total);
        return;
      }
      for (int t = 0; t < plan.passes[level]; ++t) {
        p[static_cast<size_t>(level)] = plan.lo[level] + t * plan.inc;
        self(self, level + 1, total + p[static_cast<size_t>(level)]);
      }
    };
    walk(walk, k, s);
    ASSERT_LT(least, 1000.0f);
    const std::string what = describe(in) + " node level " + std::to_string(k) + " total " + std::to_string(s);
    EXPECT_FALSE(densest_exact_outside(plan, prefix.data(), k, s, least, true)) << what;
    EXPECT_FALSE(densest_exact_outside(plan, prefix.data(), k, s, std::nextafter(least, 100.0f), false)) << what;
    EXPECT_FALSE(densest_alike_outside(plan, prefix.data(), k, s, least, true)) << what;
    EXPECT_FALSE(densest_alike_outside(plan, prefix.data(), k, s, std::nextafter(least, 100.0f), false)) << what;
    ++checked;
  }
  EXPECT_GT(checked, 60);
}

TEST(SearchPorosity, MatchesPorcalcBitForBit) {
  std::mt19937 rng(3);
  for (int round = 0; round < 2000; ++round) {
    SearchInput in;
    in.n = 1;
    fill_cpft(in, 1 + round % 40, rng, round % 3 == 0);
    qv::Column b = in.cpft[1];
    if (round % 7 == 0) b[in.npts] = 100;  // nothing between top and finest size
    const float expected = qv::PORCALC::porosity(qv::PORCALC::Mode::OnGrid, in.npts, in.size, b);
    ASSERT_EQ(blend_porosity(b.data(), in.npts), expected) << round;
  }
}

TEST(SearchEnumeration, TwoDistributionsAtFiftyVisitedInOrder) {
  // Equal SSA everywhere: above the target the ties print in the order of
  // enumeration, below it in the reverse order.
  SearchInput in = full_range(SearchMode::TargetSsa, 2, 50);
  in.ssa[1] = in.ssa[2] = 1.0f;
  in.ssa_target = 0.5f;
  SearchResult above = run_search(in);
  EXPECT_EQ(above.evaluated, 3);
  EXPECT_EQ(above.slots[3].fraction[1], 0.0f);
  EXPECT_EQ(above.slots[2].fraction[1], 0.5f);
  EXPECT_EQ(above.slots[1].fraction[1], 1.0f);
  in.ssa_target = 1.5f;
  SearchResult below = run_search(in);
  EXPECT_EQ(below.slots[11].fraction[1], 1.0f);
  EXPECT_EQ(below.slots[12].fraction[1], 0.5f);
  EXPECT_EQ(below.slots[13].fraction[1], 0.0f);
}

TEST(SearchEnumeration, LeadingHundredPercentLeavesTheRestAtZero) {
  // The third distribution's lower limit is 20, yet 100/0/0 and every
  // composition whose first two reach 100 (50/50/0 ...) are evaluated.
  SearchInput in = full_range(SearchMode::TargetSsa, 3, 10);
  in.lo[3] = 20;
  in.hi[3] = 40;
  in.ssa[1] = 1, in.ssa[2] = 2, in.ssa[3] = 4;
  in.ssa_target = 0.0f;
  const SearchResult fast = run_search(in);
  expect_same_list(fast, literal_search(in).result, "lower limit above 0");
  // P(1) = 100 or P(1) + P(2) = 100 (11 of them) plus P(3) = 20, 30, 40 (9 + 8 + 7).
  EXPECT_EQ(fast.evaluated, 11 + 9 + 8 + 7);
}

std::vector<std::string> dialogue_log(const SearchInput& in) {
  qv_test::ScriptedConsole con;
  search_dialogue(con, in);
  return con.log();
}

const std::string kBlank = "+" + std::string(21, ' ');
const std::string kRunning = "+ RUNNING, Please Wait";

TEST(SearchDialogue, TiesAboveTargetPrintInEnumerationOrder) {
  SearchInput in = full_range(SearchMode::TargetSsa, 2, 50);
  in.ssa[1] = in.ssa[2] = 1.0f;
  in.ssa_target = 0.5f;
  const std::vector<std::string> expected = {
      "",
      "             ",
      "    SSA   %DST 1 %DST 2 ",
      " ",
      kRunning,
      kBlank,
      "   1.00000    0.0  100.0",
      "   1.00000   50.0   50.0",
      "   1.00000  100.0    0.0",
      "   0.50000",
  };
  EXPECT_EQ(dialogue_log(in), expected);
}

TEST(SearchDialogue, TiesBelowTargetPrintInReverseOrder) {
  SearchInput in = full_range(SearchMode::TargetSsa, 2, 50);
  in.ssa[1] = in.ssa[2] = 1.0f;
  in.ssa_target = 1.0f;  // equal to the target: just below the target line
  const std::vector<std::string> log = dialogue_log(in);
  const std::vector<std::string> rows(log.end() - 4, log.end());
  const std::vector<std::string> expected = {
      "   1.00000",
      "   1.00000  100.0    0.0",
      "   1.00000   50.0   50.0",
      "   1.00000    0.0  100.0",
  };
  EXPECT_EQ(rows, expected);
}

TEST(SearchDialogue, NoCompositionPrintsOnlyTheTarget) {
  SearchInput in = full_range(SearchMode::TargetSsa, 2, 10);
  in.hi[1] = in.hi[2] = 20;
  in.ssa[1] = 1, in.ssa[2] = 2;
  in.ssa_target = 1.25f;
  const std::vector<std::string> expected = {"", "             ", "    SSA   %DST 1 %DST 2 ", " ", kBlank,
                                             "   1.25000"};
  EXPECT_EQ(dialogue_log(in), expected);
}

TEST(SearchDialogue, FewerThanTenAboveAndTheRestBelow) {
  // SSA 1 and 3 at increment 25: 3.0, 2.5, 2.0, 1.5, 1.0; target 2.2.
  SearchInput in = full_range(SearchMode::TargetSsa, 2, 25);
  in.ssa[1] = 1, in.ssa[2] = 3;
  in.ssa_target = 2.2f;
  const std::vector<std::string> log = dialogue_log(in);
  const std::vector<std::string> rows(log.begin() + 6, log.end());
  const std::vector<std::string> expected = {
      "   3.00000    0.0  100.0", "   2.50000   25.0   75.0", "   2.20000",
      "   2.00000   50.0   50.0", "   1.50000   75.0   25.0", "   1.00000  100.0    0.0",
  };
  EXPECT_EQ(rows, expected);
}

TEST(SearchDialogue, ZrxValuesInExponentForm) {
  SearchInput in = full_range(SearchMode::TargetZrx, 2, 50);
  in.zrx[1] = 1.25e15, in.zrx[2] = 2.5e15;
  in.zrx_target = 1.25e15;
  const std::vector<std::string> log = dialogue_log(in);
  EXPECT_EQ(log[2], "    ZRX   %DST 1 %DST 2 ");
  const std::vector<std::string> rows(log.begin() + 6, log.end());
  const std::vector<std::string> expected = {
      " .2500E+16    0.0  100.0",
      " .1875E+16   50.0   50.0",
      " .1250E+16",
      " .1250E+16  100.0    0.0",
  };
  EXPECT_EQ(rows, expected);
}

TEST(SearchDialogue, DensestPackingThreeCompositionsDensestFirst) {
  SearchInput in = full_range(SearchMode::DensestPacking, 2, 50);
  std::mt19937 rng(11);
  fill_cpft(in, 20, rng, false);
  const std::vector<std::string> log = dialogue_log(in);
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[1], " MIN THEOR. %");
  EXPECT_EQ(log[2], " POROSITY %DST 1 %DST 2 ");
  const SearchResult literal = literal_search(in).result;
  double previous = -1;
  for (int row = 0; row < 3; ++row) {
    const std::string& line = log[6 + row];
    const double porosity = std::stod(line.substr(1, 9));
    EXPECT_LE(porosity, 40.0);
    EXPECT_GE(porosity, previous);
    previous = porosity;
    EXPECT_EQ(line, qv::record("1X,F9.5,2F7.1", literal.slots[row + 1].value,
                               100.0 * literal.slots[row + 1].fraction[1],
                               100.0 * literal.slots[row + 1].fraction[2]));
  }
}

TEST(SearchDialogue, NoticeFollowsTheCountRecordForRecord) {
  // 6 distributions at 10 %: 3003 compositions.
  SearchInput in = full_range(SearchMode::TargetSsa, 6, 10);
  for (int k = 1; k <= 6; ++k) in.ssa[k] = static_cast<float>(k);
  in.ssa_target = 3.3f;
  const std::vector<std::string> log = dialogue_log(in);
  std::vector<std::string> notice;
  for (const std::string& r : log)
    if (!r.empty() && r[0] == '+') notice.push_back(r);
  EXPECT_EQ(notice, literal_search(in, true).notice);
  EXPECT_EQ(notice.size(), 302u);  // 301 during the search, then the last blanking
}

TEST(RunningNotice, CoalescedBeyondTheExactCount) {
  qv_test::ScriptedConsole con;
  double now = 0;
  RunningNotice notice(con, [&] { return now; });
  for (std::int64_t c = 1000; c <= 2000000; c += 1000) notice.advance(c);
  EXPECT_EQ(con.log().size(), 10000u);  // on and off every 20 up to 100000, nothing after
  now = 1.0;
  notice.advance(2000001);
  notice.advance(2000002);
  ASSERT_EQ(con.log().size(), 10001u);
  EXPECT_EQ(con.log().back(), kRunning);  // the last exact record was the blanking
  notice.finish();
  EXPECT_EQ(con.log().back(), kBlank);
}

}  // namespace
}  // namespace traven
