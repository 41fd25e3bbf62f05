// The figures of a powder's data sheet from its QV data file: the
// volume-based characteristic sizes, the span, the Sauter and volume-weighted
// mean diameters, the modal class. Numbers only; nothing here prints.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "common/checked.h"
#include "common/qvtable.h"

namespace qvstat {

// A characteristic size x_p: the size at p % finer on the cumulative curve,
// or, when p lies outside the table's CPFT range, the table's bound it lies
// beyond (below the finest size or above the largest).
struct CharacteristicSize {
  enum class Where { Inside, Below, Above };
  Where where = Where::Inside;
  double size_um = 0;  // x_p, or the bound
};

// The percentages of the characteristic sizes shown: x10, x16, x50, x84, x90.
constexpr std::array<double, 5> kPercentFiner = {10, 16, 50, 84, 90};

// x_p on the table's rows (finest first): linear in log10 size against CPFT
// between the two rows whose CPFTs bracket p. Where several rows have CPFT p
// exactly, the finest of them. Below when the finest row's CPFT is above p,
// Above when the largest row's CPFT is below p.
CharacteristicSize characteristic_size(const qv::QvTable& t, double p);

// A class of the table: the material between two neighbouring rows.
struct SizeClass {
  double lower_um = 0, upper_um = 0;
  double percent = 0;         // % of the material (CPFT difference)
  std::size_t lower_row = 0;  // the rows (file order) of its bounds
};

struct Figures {
  std::array<CharacteristicSize, kPercentFiner.size()> x{};
  std::optional<double> span;            // (x90 - x10)/x50 when all three lie inside
  std::optional<double> sauter_mean_um;  // D[3,2]
  std::optional<double> volume_mean_um;  // D[4,3]
  std::optional<SizeClass> modal_class;  // the class with the most material
  double finest_size_um = 0;
  double below_finest_percent = 0;         // the finest row's CPFT
  std::optional<double> porosity_percent;  // of the finest row carrying one
  double porosity_size_um = 0;             // that row's size
  std::size_t porosity_row = 0;            // and its place (file order)
};

// The figures of a table whose sizes rise and whose CPFTs don't fall (see
// check_table_order). D[3,2] = sum q / sum(q/d) and D[4,3] = sum q*d / sum q
// over the table's classes, q the class's CPFT difference and d the
// geometric mean of its bounds; the share below the finest size belongs to
// no class, so it is left out and the classes renormalised.
Figures compute_figures(const qv::QvTable& t);

// Whether a table's rows make a cumulative curve. Refused, with the file line
// of the row at fault, for a size not above 0 or not above the row before, a
// CPFT outside 0..100 or below the row before.
qv::Checked<void> check_table_order(const qv::QvTable& t);

}  // namespace qvstat
