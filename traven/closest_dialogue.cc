/*
 * Runs the closest-blend search and prints its results in a fixed order: column heading, running
 * notice, the kept lattice compositions, the optimum with real percentages, then a packing line
 * for the best of each. Compositions arrive as fractions and are shown as percentages; the same
 * fractions are then applied to the grid to get surface area and porosity. The search input and
 * the grid must therefore describe the same distributions in the same order.
 */
#include "traven/closest_dialogue.h"

#include <string>
#include <vector>

#include "common/fields.h"
#include "traven/search_engine.h"
#include "traven/search_notice.h"

namespace traven {

namespace {

void put_record(qv::Console& con, std::string_view fmt, const std::vector<qv::FieldArg>& args) {
  con.emit(qv::format_records(fmt, args));
}

// One composition: one blank, its deviation and each distribution's
// percentage, under the heading's columns.
void show_composition(qv::Console& con, double rms, const std::array<double, kMaxDistributions + 1>& percent, int n) {
  // 1X,F9.5 takes ten columns, as 1X,A8,1X does in the heading, so each F7.1 percentage ends under
  // its A7 label. Change the two formats together.
  std::vector<qv::FieldArg> args{rms};
  for (int k = 1; k <= n; ++k) args.emplace_back(at(percent, k));
  put_record(con, "1X,F9.5,10F7.1", args);
}

// The blend's SSA as the target-SSA search forms it from the files' SSAs,
// and its calculated porosity as the densest-packing search forms it.
struct Packing {
  float ssa = 0;
  float porosity = 0;
};

Packing packing_of(const BlendGrid& grid, const std::array<float, kMaxDistributions + 1>& fraction) {
  Packing out;
  double ssa = 0;
  // Summed in double and rounded to float once, at the end, so that rounding doesn't build up over
  // the distributions.
  for (int k = 1; k <= grid.n; ++k) ssa += at(fraction, k) * static_cast<double>(at(grid.ssa, k));
  out.ssa = static_cast<float>(ssa);
  float blend[qv::kMaxPoints + 2] = {};
  for (int i = 1; i <= grid.npts; ++i) {
    double b = 0;
    // Shares of 0.25 and 0.75 with CPFTs of 40 and 80 at one size give 0.25*40 + 0.75*80 = 70.
    for (int k = 1; k <= grid.n; ++k) b += static_cast<double>(at(at(grid.cpft, k), i)) * at(fraction, k);
    blend[i] = static_cast<float>(b);
  }
  out.porosity = blend_porosity(blend, grid.npts);
  return out;
}

void show_packing(qv::Console& con, std::string_view which, const Packing& p, bool with_ssa) {
  if (with_ssa) {
    con.write("1X,A20,\"SSA = \",F9.5,\" m**2/cc   Calc. porosity = \",F9.5,\" %\"", which,
              static_cast<double>(p.ssa), static_cast<double>(p.porosity));
  } else {
    con.write("1X,A20,\"Calc. porosity = \",F9.5,\" %\"", which, static_cast<double>(p.porosity));
  }
}

}  // namespace

void closest_dialogue(qv::Console& con, const ClosestInput& input, const BlendGrid& grid,
                      const std::array<bool, kMaxDistributions + 1>& zentra_volm) {
  const int n = input.n;
  con.write("/\"  DEVIATION %\"");
  std::vector<std::string> labels;
  for (int k = 1; k <= n; ++k) labels.push_back("%DST " + std::to_string(k));
  std::vector<qv::FieldArg> args;
  args.emplace_back(std::string_view("RMS CPFT"));
  for (const std::string& label : labels) args.emplace_back(std::string_view(label));
  put_record(con, "1X,A8,1X,10A7", args);
  con.write("\" \"");

  RunningNotice notice(con);
  const SearchResult result = closest_search(input, [&](std::int64_t evaluated) { notice.advance(evaluated); });
  notice.finish();
  const KeptSlot* best_listed = nullptr;
  for (int slot = 1; slot <= 20; ++slot) {
    const KeptSlot& s = at(result.slots, slot);
    if (at(s.fraction, 1) > 1.1f || at(s.fraction, 2) > 1.1f) continue;  // an empty slot
    // Slots come lowest deviation first, so the first filled one is the best. The pointer looks
    // into result, which must outlive its use below.
    if (!best_listed) best_listed = &s;
    std::array<double, kMaxDistributions + 1> percent{};
    for (int k = 1; k <= n; ++k) at(percent, k) = 100.0 * static_cast<double>(at(s.fraction, k));
    show_composition(con, s.value, percent, n);
  }

  const ContinuousOptimum best = continuous_optimum(input);
  std::array<float, kMaxDistributions + 1> best_fraction{};
  if (best.feasible) {
    con.write("/\" Continuous optimum (real percentages within the limits):\"");
    std::array<double, kMaxDistributions + 1> percent{};
    for (int k = 1; k <= n; ++k) {
      at(percent, k) = 100.0 * best.fraction[k];
      at(best_fraction, k) = static_cast<float>(best.fraction[k]);
    }
    show_composition(con, best.rms, percent, n);
  } else {
    con.write("/\" No real composition meets the limits.\"");
  }

  bool with_ssa = true;
  for (int k = 1; k <= n; ++k) with_ssa = with_ssa && !at(zentra_volm, k);
  // The blank line is written only when at least one packing line follows.
  if (best_listed || best.feasible) con.write("\" \"");
  if (best_listed) show_packing(con, "Best listed blend:", packing_of(grid, best_listed->fraction), with_ssa);
  if (best.feasible) show_packing(con, "Continuous optimum:", packing_of(grid, best_fraction), with_ssa);
}

}  // namespace traven
