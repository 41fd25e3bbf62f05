#include "kolver/table.h"

#include "common/classtable.h"
#include "common/fields.h"
#include "common/qvfile.h"
#include "common/message_numbers.h"

namespace kolver {

namespace {

// Within 0.01 % either way, as PORCALC's conversion compares a grid size
// with an input size.
bool same_size(double grid, double input) {
  return static_cast<double>(0.9999f) * input < grid && grid <= static_cast<double>(1.0001f) * input;
}

}  // namespace

float grid_size_from_one(int k) { return qv::grid_size(k - 1); }

std::optional<int> grid_index_within_2_percent(float size) {
  for (int k = 1; k <= qv::kMaxPoints; ++k) {
    const double g = grid_size_from_one(k);
    if (static_cast<double>(0.98f) * g <= size && size <= static_cast<double>(1.02f) * g) return k;
  }
  return std::nullopt;
}

std::optional<int> consecutive_grid_start(const qv::Column& size, int n) {
  const auto start = grid_index_within_2_percent(size[1]);
  if (!start) return std::nullopt;
  for (int j = 1; j <= n; ++j) {
    const int k = *start + j - 1;
    if (k > qv::kMaxPoints) return std::nullopt;
    const double g = grid_size_from_one(k);
    if (!(static_cast<double>(0.98f) * g <= size[j] && size[j] <= static_cast<double>(1.02f) * g)) {
      return std::nullopt;
    }
  }
  return start;
}

qv::Checked<void> check_grid(const qv::Column& size, const qv::Column& cpft, int n) {
  // The sizes as the conversion will take them.
  qv::Column written = size;
  qv::take_sizes_onto_grid(written, n, qv::porcalc_grid());
  // The finest of the leading 100 % points is where the grid starts; above
  // the grid's largest size the material between them would be lost.
  int k = 1;
  while (k < n && cpft[k + 1] >= 100) ++k;
  if (static_cast<double>(0.9999f) * written[k] >= grid_size_from_one(1)) {
    return qv::Refusal{"the CPFT reaches 100 only above 4760 um, the largest size of the grid", k};
  }
  // Below the grid's finest size no grid size is left to take the material.
  if (written[n] < static_cast<double>(0.9999f) * grid_size_from_one(qv::kMaxPoints)) {
    return qv::Refusal{"the finest size lies below 0.000164 um, the finest size of the grid", n};
  }
  if (!qv::fits_on_grid(n, written, cpft)) {
    // A finest size on the grid's 100th size with material below it lacks
    // only the extrapolated point below, which the table leaves out anyway:
    // the table ends at that size and holds every input point.
    qv::Column without_below = cpft;
    without_below[n] = 0;
    if (!qv::fits_on_grid(n, written, without_below)) {
      return qv::Refusal{"the sizes span more than the 100 sizes of the grid", n};
    }
  }
  return qv::passed();
}

GridDistribution put_on_grid(const qv::Column& size, const qv::Column& cpft, int n, bool qv_named) {
  GridDistribution grid;
  if (qv_named) {
    if (const auto start = consecutive_grid_start(size, n)) {
      grid.count = n;
      for (int j = 1; j <= n; ++j) {
        grid.size[j] = grid_size_from_one(*start + j - 1);
        grid.cpft[j] = cpft[j];
      }
      return grid;
    }
  }

  // A file laid out on the grid as the suite writes it goes back onto the
  // grid as it is; any other file is converted from its sizes as read.
  qv::Column written = size;
  qv::take_sizes_onto_grid(written, n, qv::porcalc_grid());
  qv::Column s = written, c = cpft;
  int m = n;
  qv::PORCALC::to_grid(m, s, c);
  grid.interpolated = true;
  grid.count = m;
  // The point below the finest input size exists only because that size is
  // on the grid and has material below it: PORCALC then adds one grid point,
  // extrapolated from the two finest input points.
  grid.finest_extrapolated = m >= 3 && cpft[n] > 0.00001f && same_size(s[m - 1], written[n]);

  // Placement: the grid index of the largest size fixes the others.
  const auto start = grid_index_within_2_percent(s[1]);
  for (int j = 1; j <= m; ++j) {
    grid.size[j] = start ? grid_size_from_one(*start + j - 1) : s[j];
    grid.cpft[j] = c[j];
  }
  return grid;
}

qv::Checked<void> check_table(const GridDistribution& grid) {
  const int rows = grid.finest_extrapolated ? grid.count - 1 : grid.count;
  if (rows >= 2) {
    // The CPFT column of the table (kolver_table), which alone decides the
    // rows the file holds.
    qv::Column cpft{};
    for (int i = 1; i <= rows; ++i) cpft[i] = qv::floored_cpft(grid.cpft[i]);
    if (qv::rows_to_write(cpft, rows).size() >= 2) return qv::passed();
  }
  // The finest row left is that grid size, as the file would show it.
  std::string at;
  if (rows >= 1) {
    at = " (" + qv::size_for_message(grid.size[rows]) + " um)";
  }
  return qv::Refusal{"its points all lie at one grid size" + at +
                     ", leaving fewer than the two rows a distribution needs"};
}

qv::Checked<GridDistribution> grid_distribution(const SizeCpftFile& file, bool qv_named) {
  const bool kept_as_is = qv_named && consecutive_grid_start(file.size, file.count);
  if (!kept_as_is) {
    if (const qv::Checked<void> rows = check_grid(file.size, file.cpft, file.count); !rows) {
      return qv::Refusal{rows.refusal().message, file.line[static_cast<std::size_t>(rows.refusal().line)]};
    }
  }
  GridDistribution grid = put_on_grid(file.size, file.cpft, file.count, qv_named);
  if (const qv::Checked<void> table = check_table(grid); !table) return table.refusal();
  return grid;
}

qv::DistTable kolver_table(const GridDistribution& grid, float shape_factor) {
  int n = grid.count;
  qv::Column gs{}, cp{};
  for (int i = n; i >= 1; --i) {
    gs[i] = grid.size[i];
    cp[i] = qv::floored_cpft(grid.cpft[i]);
  }
  gs[n + 1] = 0;
  cp[n + 1] = 0;

  // T0, the finest 100 % point: the porosity column starts there.
  int t0 = 1;
  while (t0 < n && cp[t0 + 1] >= 100) ++t0;

  qv::DistTable t;
  qv::porosity_column(qv::PORCALC::Mode::OnGrid, gs, cp, n, t0, t.poros);

  // Every class shares in the total, the extrapolated finest point's too;
  // that point's class is then left out of the table.
  const int shared = n;
  if (grid.finest_extrapolated) --n;
  const qv::Column mean_size = qv::class_mean_sizes(gs, shared, shared);
  constexpr qv::ClassArithmetic kolver{.particle = qv::ParticleMeasure::VolumeFromRoundedArea,
                                   .total_order = qv::SumOrder::FinestFirst,
                                   .total = qv::TotalPrecision::FourBytes,
                                   .percent = qv::PercentPrecision::FourBytes,
                                   .empty = qv::EmptyDivisor::Divides};
  qv::class_table(cp, mean_size, qv::ClassRange{.shared = shared, .written = n}, kolver,
                  qv::OneShapeFactor{shape_factor}, qv::columns_of(t));
  for (int i = 1; i <= n; ++i) {
    t.size[i] = gs[i];
    t.cpft[i] = cp[i];
  }
  for (int i = n + 1; i <= qv::kMaxPoints + 1; ++i) t.poros[i] = 0;
  t.n = n;
  t.ssa = t.csa[n - 1];
  t.zrx = t.cnum[n - 1];
  return t;
}

}  // namespace kolver
