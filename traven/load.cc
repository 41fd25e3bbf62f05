#include "traven/load.h"

#include <cmath>
#include <utility>

#include "common/fields.h"
#include "common/qvfile.h"
#include "common/zentra_volm.h"
#include "common/message_numbers.h"

namespace traven {

namespace {

constexpr float kTopSize_um = 4760.0f;

// A CPFT for a refusal message, as the files write CPFTs.
std::string cpft_text(double cpft) { return qv::fixed_for_message(cpft, 9, 2); }

}  // namespace

qv::Column blend_grid_sizes() {
  qv::Column size{};
  size[1] = kTopSize_um;
  for (int i = 1; i < qv::kMaxPoints; ++i) size[i + 1] = qv::grid_size_log(i);
  return size;
}

BlendGrid new_blend_grid(int n) {
  BlendGrid grid;
  grid.n = n;
  grid.size = blend_grid_sizes();
  for (auto& column : grid.cpft) {
    column.fill(0.0f);
    for (int i = 1; i <= qv::kMaxPoints; ++i) column[i] = 100.0f;
  }
  return grid;
}

qv::Checked<void> check_points(const qv::QvPoints& points) {
  const int n = points.count;
  if (n < 2) return qv::Refusal{"it holds only one row; at least two sizes are needed."};
  for (int j = 1; j <= n; ++j) {
    if (!std::isfinite(points.size[j]) || !std::isfinite(points.cpft[j]))
      return qv::Refusal{"a size or CPFT in it is not a number."};
    if (points.size[j] <= 0) {
      return qv::Refusal{"its sizes must be positive (row " + std::to_string(n - j + 1) + " holds " +
                         qv::size_for_message(points.size[j]) + ")."};
    }
    if (points.cpft[j] < 0 || points.cpft[j] > 100) {
      return qv::Refusal{"its CPFT values must lie between 0 and 100 (row " + std::to_string(n - j + 1) +
                         " holds " + cpft_text(points.cpft[j]) + ")."};
    }
  }
  for (int j = 1; j < n; ++j) {
    if (points.size[j] <= points.size[j + 1]) {
      return qv::Refusal{"its sizes must rise from row to row, smallest size first (row " +
                         std::to_string(n - j + 1) + ")."};
    }
  }
  // A CPFT that rises toward finer sizes would give negative amounts in
  // class, and a blend with negative surface areas and particle numbers.
  for (int j = 1; j < n; ++j) {
    if (points.cpft[j + 1] > points.cpft[j]) {
      return qv::Refusal{"its CPFT must not rise toward finer sizes (row " + std::to_string(n - j) + " holds " +
                         cpft_text(points.cpft[j + 1]) + ", row " + std::to_string(n - j + 1) + " " +
                         cpft_text(points.cpft[j]) + ")."};
    }
  }
  if (points.cpft[1] < 100) {
    return qv::Refusal{"its largest size, " + qv::size_for_message(points.size[1]) + " um, has a CPFT of " +
                       cpft_text(points.cpft[1]) + ", not 100."};
  }
  return qv::passed();
}

qv::Checked<Placement> place_points(BlendGrid& grid, int k, const qv::QvPoints& points) {
  if (const qv::Checked<void> checked = check_points(points); !checked) return checked.refusal();
  // The coarsest 100 % point is where the conversion starts the grid.
  int top = 1;
  while (top < points.count && points.cpft[top + 1] >= 100) ++top;
  if (points.size[top] > 1.0001f * kTopSize_um) {
    return qv::Refusal{"its coarsest 100 % size, " + qv::size_for_message(points.size[top]) +
                       " um, lies above the largest grid size, 4760 um."};
  }
  if (!qv::fits_on_grid(points.count, points.size, points.cpft)) {
    return qv::Refusal{"it spans more than the 100 sizes of the grid."};
  }

  int m = points.count;
  qv::Column size = points.size;
  qv::Column cpft = points.cpft;
  // A file laid out on the grid as the suite writes it goes back onto the
  // grid as it is; any other file is converted from its sizes as read. The
  // sizes taken are those of the grid the conversion works on: the blend
  // grid's own lie up to a bit above them (147.944 um), and a top above its
  // grid size would start the conversion one grid size higher. The placement
  // below puts the rows on the blend grid's sizes.
  qv::take_sizes_onto_grid(size, m, qv::porcalc_grid());
  qv::PORCALC::to_grid(m, size, cpft);

  // The grid index of the first converted size: within 2 % of it.
  const double first_size = size[1];
  int start = 0;
  for (int i = 1; i <= qv::kMaxPoints; ++i) {
    if (0.98f * static_cast<double>(grid.size[i]) <= first_size &&
        first_size <= 1.02f * static_cast<double>(grid.size[i])) {
      start = i;
      break;
    }
  }
  if (start == 0) {
    return qv::Refusal{"its finest 100 % size lies below the finest grid size, 0.000164 um."};
  }
  const int end = start + m - 1;
  if (end > qv::kMaxPoints) {
    return qv::Refusal{"its finest sizes lie below the finest grid size, 0.000164 um."};
  }

  qv::Column& column = grid.cpft[k];
  for (int i = 1; i < start; ++i) column[i] = 100.0f;
  for (int j = 1; j <= m; ++j) column[start + j - 1] = cpft[j];
  for (int i = end + 1; i <= qv::kMaxPoints; ++i) column[i] = 0.0f;
  return Placement{start, end};
}

qv::Checked<void> check_zentra_volm(float dl, float ds, float n, int& n_refusals) {
  // The data-entry program's refusals, word for word, except that an n that
  // is not finite is never taken.
  if (qv::Checked<void> taken =
          qv::check_zentra_volm(dl, ds, n, n_refusals, qv::ZentraVolmModulusRule::SecondTryTakenIfFinite);
      !taken)
    return taken;
  if (ds <= blend_grid_sizes()[qv::kMaxPoints]) return qv::Refusal{"Ds must be above 0.000164 um, the finest grid size."};
  return qv::passed();
}

qv::Checked<Placement> place_zentra_volm(BlendGrid& grid, int k, float dl, float ds, float n) {
  const qv::ZentraVolmTerms<float> terms = qv::rounded_to_4_bytes(
      qv::zentra_volm_terms<double>(static_cast<double>(dl), static_cast<double>(ds), static_cast<double>(n)));
  if (!std::isfinite(terms.ds_n) || !std::isfinite(terms.denominator) || terms.denominator == 0)
    return qv::Refusal{"n gives no distribution between these DL and Ds."};
  const qv::Column& size = grid.size;
  int start = 1;
  for (int i = 2; i <= qv::kMaxPoints && size[i] > dl; ++i) start = i;
  int end = 0;
  for (int i = start + 1; i <= qv::kMaxPoints; ++i) {
    if (size[i] < ds) {
      end = i;
      break;
    }
  }
  if (end == 0) return qv::Refusal{"Ds must be above 0.000164 um, the finest grid size."};

  qv::Column& column = grid.cpft[k];
  for (int i = 1; i <= qv::kMaxPoints; ++i) {
    const double v = qv::zentra_volm_percent(
        qv::zentra_volm_power<double>(static_cast<double>(size[i]), static_cast<double>(n)), terms);
    column[i] = v > 100 ? 100.0f : v < 0 ? 0.0f : static_cast<float>(v);
  }
  return Placement{start, end};
}

void widen_span(BlendGrid& grid, const Placement& placed) {
  if (placed.start < grid.first) grid.first = placed.start;
  if (placed.end > grid.last) grid.last = placed.end;
}

void fix_blend_span(BlendGrid& grid) {
  grid.npts = grid.last - grid.first + 1;
  if (grid.first == 1) return;
  const int shift = grid.first - 1;
  for (int i = 1; i <= grid.npts; ++i) {
    grid.size[i] = grid.size[i + shift];
    for (int k = 1; k <= grid.n; ++k) grid.cpft[k][i] = grid.cpft[k][i + shift];
  }
}

Limits normalise_limits(int lower, int upper, int increment) {
  if (lower > upper) std::swap(lower, upper);
  lower = lower / increment * increment;
  upper = upper / increment * increment;
  if (lower <= 0) lower = 0;
  if (upper >= 100) upper = 100;
  return {lower, upper};
}

}  // namespace traven
