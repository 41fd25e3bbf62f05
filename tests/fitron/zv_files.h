// Data files for the tests: Z-V distributions laid out as the data-entry
// program writes them, and small helpers for scratch files.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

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

inline void write_lines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& line : lines) out << line << "\n";
}

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh scratch directory under the test's temp dir.
inline std::filesystem::path scratch_dir(std::string_view name) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("fitron_" + std::string(name));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace fitron_test
