/*
 * Derives the data-sheet figures from a table whose rows run finest first. Percentile sizes are
 * interpolated between rows, while the means and the modal class come from the differences between
 * neighbouring rows. The calculations take logarithms, roots and quotients of the sizes, so
 * check_table_order must have passed the table beforehand.
 */
#include "qvstat/figures.h"

#include <cmath>
#include <string>

#include "common/fields.h"

namespace qvstat {

namespace {}  // namespace

CharacteristicSize characteristic_size(const qv::QvTable& t, double p) {
  const auto& rows = t.rows;
  CharacteristicSize x;
  if (rows.empty()) return x;
  // The finest row already reaches p. On equality its size is exact; otherwise it is only an upper
  // bound, marked Below.
  if (rows.front().cpft() >= p) {
    x.size_um = rows.front().size();
    x.where = rows.front().cpft() == p ? CharacteristicSize::Where::Inside : CharacteristicSize::Where::Below;
    return x;
  }
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    const double c0 = rows[i].cpft(), c1 = rows[i + 1].cpft();
    if (c0 < p && p <= c1) {
      const double l0 = std::log10(rows[i].size()), l1 = std::log10(rows[i + 1].size());
      // Linear in CPFT against log size: 40 % at 1 um and 60 % at 4 um give x50 = 2 um. The test
      // above guarantees c1 > c0, so the division holds.
      x.size_um = std::pow(10.0, l0 + (p - c0) / (c1 - c0) * (l1 - l0));
      return x;
    }
  }
  x.where = CharacteristicSize::Where::Above;
  x.size_um = rows.back().size();
  return x;
}

Figures compute_figures(const qv::QvTable& t) {
  Figures f;
  for (std::size_t k = 0; k < kPercentFiner.size(); ++k) f.x[k] = characteristic_size(t, kPercentFiner[k]);
  const auto inside = [&](std::size_t k) { return f.x[k].where == CharacteristicSize::Where::Inside; };
  // x10, x50, x90
  if (inside(0) && inside(2) && inside(4) && f.x[2].size_um > 0)
    f.span = (f.x[4].size_um - f.x[0].size_um) / f.x[2].size_um;

  const auto& rows = t.rows;
  if (rows.empty()) return f;
  f.finest_size_um = rows.front().size();
  f.below_finest_percent = rows.front().cpft();

  double share = 0, share_per_size = 0, share_times_size = 0;
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    const double q = rows[i + 1].cpft() - rows[i].cpft();
    // The geometric mean stands for the class: 1 to 4 um counts as 2 um.
    const double d = std::sqrt(rows[i].size() * rows[i + 1].size());
    share += q;
    share_per_size += q / d;
    share_times_size += q * d;
    // The strict comparison keeps the finest of equally large classes.
    if (q > 0 && (!f.modal_class || q > f.modal_class->percent))
      f.modal_class = SizeClass{rows[i].size(), rows[i + 1].size(), q, i};
  }
  // Material below the finest size is in no class, so the means divide by the classes' own total.
  // Halves at 1 and 4 um give D[3,2] = 100/62.5 = 1.6 and D[4,3] = 250/100 = 2.5.
  if (share > 0) {
    f.sauter_mean_um = share / share_per_size;
    f.volume_mean_um = share_times_size / share;
  }

  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].has(5)) {
      f.porosity_percent = rows[i].value[5];
      f.porosity_size_um = rows[i].size();
      f.porosity_row = i;
      break;
    }
  }
  return f;
}

qv::Checked<void> check_table_order(const qv::QvTable& t) {
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const qv::TableRow& r = t.rows[i];
    // The values as the file writes them.
    const auto shown = [&](double v) {
      for (int k = 0; k < 2; ++k)
        if (v == r.value[static_cast<std::size_t>(k)]) return r.text[static_cast<std::size_t>(k)];
      return qv::format_f(v, 1, 3);
    };
    const auto refused = [&](std::string what) { return qv::Refusal{std::move(what), r.line}; };
    // Written as a negated test so that NaN is refused too.
    if (!(r.size() > 0)) return refused("the size " + shown(r.size()) + " um is not above 0");
    if (!(r.cpft() >= 0 && r.cpft() <= 100)) return refused("the CPFT " + shown(r.cpft()) + " is not 0 to 100");
    if (i == 0) continue;
    const qv::TableRow& before = t.rows[i - 1];
    if (!(r.size() > before.size())) {
      return refused("the size " + shown(r.size()) + " um is not above the size " + before.text[0] +
                     " um of the row before: the rows run finest first");
    }
    // Equal CPFT values pass, giving an empty class, whereas equal sizes are refused above.
    if (r.cpft() < before.cpft()) {
      return refused("the CPFT " + shown(r.cpft()) + " is below the CPFT " + before.text[1] +
                     " of the row before: the CPFT rises with the size");
    }
  }
  return qv::passed();
}

}  // namespace qvstat
