// Data files for the tests: Z-V distributions laid out as the data-entry
// program writes them.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "common/disttable.h"
#include "common/qvfile.h"
#include "fitron/datafile.h"
#include "tests/support/zentra_volm.h"

namespace fitron_test {

// A Z-V distribution on the grid from the size just above DL down to the
// first size below Ds, as a QV data file's lines (header, count, rows).
inline std::vector<std::string> zv_file_lines(std::string_view label, double dl, double ds, double n,
                                              float shape_factor = 1.0f) {
  return qv_test::zentra_volm_file(label, dl, ds, n, shape_factor);
}

// The rows FITRON reads from such a file.
inline fitron::Rows zv_rows(double dl, double ds, double n) {
  return fitron::parse_data_file("ZV.DAT", zv_file_lines("ZV", dl, ds, n)).rows;
}

// Rows from (size um, CPFT) pairs in file order, finest first.
inline fitron::Rows rows_of(std::initializer_list<std::pair<float, float>> pairs) {
  fitron::Rows r;
  for (const auto& [size, cpft] : pairs) {
    ++r.count;
    r.size_um[r.count] = size;
    r.cpft[r.count] = cpft;
  }
  return r;
}

}  // namespace fitron_test
