// A Zentra-Volm distribution as the data-entry program tabulates it, for
// tests: CPFT = 100 (D^n - Ds^n)/(DL^n - Ds^n) on the grid from the size just
// above DL down to the first size below Ds, clamped to 0..100.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "common/disttable.h"
#include "common/qvfile.h"
#include "common/zentra_volm.h"

namespace qv_test {

// Fills size and cpft from index 1, largest size first; returns the count.
// Pass n as the program holds it (0.37f for a modulus typed as .37).
inline int zentra_volm_columns(double dl, double ds, double n, qv::Column& size, qv::Column& cpft) {
  int first = 0;
  while (qv::grid_size(first + 1) > dl) ++first;
  int count = 0;
  for (int k = first; k < 100; ++k) {
    const double g = qv::grid_size(k);
    const double c = qv::zentra_volm_percent(qv::zentra_volm_power<double>(g, n), qv::zentra_volm_terms<double>(dl, ds, n));
    ++count;
    size[count] = static_cast<float>(g);
    cpft[count] = static_cast<float>(std::clamp(c, 0.0, 100.0));
    if (g < ds) break;
  }
  return count;
}

// The lines of the QV data file holding that distribution.
inline std::vector<std::string> zentra_volm_file(std::string_view label, double dl, double ds, double n,
                                                 float shape_factor = 1.0f) {
  qv::Column size{}, cpft{};
  const int count = zentra_volm_columns(dl, ds, n, size, cpft);
  const qv::DistTable table = qv::compute_table(size, cpft, count, shape_factor);
  return qv::qv_file_lines(label, shape_factor, table);
}

}  // namespace qv_test
