// Lays out sedimentation-analyser exports (S####.DAT, 836 lines) for the
// tests: from raw readings, or from a chosen size distribution settling by
// Stokes' law (times from the sizes, mass falling with time), rounded as the
// analyser rounds them (times to 0.01 s, masses to 0.01 %).
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gravulo::testing {

// The export's contents, reading i at index i (1 to 250).
struct ExportData {
  std::array<std::string, 4> headings = {"SEDIGRAPH 5100 V1.02", "SAMPLE: TEST POWDER",
                                         "OPERATOR: LAB", "LIQUID: WATER  RUN 12"};
  double sample_density_g_cm3 = 2.65;
  double liquid_density_g_cm3 = 1.0;
  double viscosity_mpa_s = 1.0;
  int n = 250;
  std::array<double, 251> depth_cm{};
  std::array<long long, 251> time_hundredths{};
  std::array<long long, 251> mass_hundredths{};
};

// The 836 lines of an export.
std::vector<std::string> export_lines(const ExportData& data);

// A powder settling in the analyser's cell: the readings' Stokes diameters
// fall geometrically from top_um (reading lead_in + 1, the mass maximum) to
// bottom_um (reading n); before the maximum the mass rises to 100 % over
// lead_in readings; beyond n the record holds beyond_n_mass_pct.
struct SettlingRun {
  std::function<double(double size_um)> cpft;  // percent finer than a size
  double top_um = 80, bottom_um = 0.5;
  int n = 250;
  int lead_in = 0;
  double depth_cm = 4.0;
  double sample_density_g_cm3 = 2.65, liquid_density_g_cm3 = 1.0, viscosity_mpa_s = 1.0;
  double beyond_n_mass_pct = 0;
};

// The Stokes diameter (um) of reading i of a run, before the export's
// rounding.
double run_size_um(const SettlingRun& run, int i);

ExportData settle(const SettlingRun& run);

// Writes lines with LF or CR LF ends; lines replaced by number first, and
// the file cut to its first keep_lines lines.
void write_export(const std::filesystem::path& path, std::vector<std::string> lines, bool crlf = false,
                  const std::map<int, std::string>& replace = {}, int keep_lines = 836);

}  // namespace gravulo::testing
