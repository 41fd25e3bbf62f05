/*
 * Builds the text of an analyser export from known physics, so that a test can compare converted
 * sizes and masses with the values it began from. Data runs one way: settle turns a run into
 * readings, export_lines lays them out by line position, and write_export puts the lines on disk.
 * A test may alter the readings or the lines between these steps.
 */
#include "export_maker.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace gravulo::testing {

std::vector<std::string> export_lines(const ExportData& d) {
  std::vector<std::string> lines;
  auto add = [&](const std::string& s) { lines.push_back(s); };
  auto real = [](double v) {
    std::ostringstream s;
    s.precision(9);
    s << "  " << v;
    return s.str();
  };
  add("    5100");
  for (const std::string& h : d.headings) add(h);
  add("CONVERTED DATA");
  add("       3");
  add("SAMPLE DATA");
  add("");
  add(real(d.sample_density_g_cm3) + "   SAMPLE DENSITY");
  add("       1");
  add("       0");
  add(real(d.liquid_density_g_cm3) + "   LIQUID DENSITY");
  add(real(d.viscosity_mpa_s) + "   LIQUID VISCOSITY");
  for (int line = 15; line <= 85; ++line) add("  0.000  INSTRUMENT DATA " + std::to_string(line));
  add("     " + std::to_string(d.n));
  for (int i = 1; i <= 250; ++i) add(real(d.depth_cm[i]));
  for (int i = 1; i <= 250; ++i) add("  " + std::to_string(d.time_hundredths[i]));
  for (int i = 1; i <= 250; ++i) add("  " + std::to_string(d.mass_hundredths[i]));
  return lines;
}

double run_size_um(const SettlingRun& run, int i) {
  const int first = run.lead_in + 1;
  // Runs from 0 at the first settled reading to 1 at reading n; when these are the same reading it
  // stays 0, which avoids 0 / 0.
  const double span = run.n > first ? double(i - first) / (run.n - first) : 0.0;
  return run.top_um * std::pow(run.bottom_um / run.top_um, span);
}

ExportData settle(const SettlingRun& run) {
  ExportData d;
  d.sample_density_g_cm3 = run.sample_density_g_cm3;
  d.liquid_density_g_cm3 = run.liquid_density_g_cm3;
  d.viscosity_mpa_s = run.viscosity_mpa_s;
  d.n = run.n;
  // Stokes' law: D(um) = 1000 * A * sqrt(h / t), so t = h * (1000 * A / D)^2.
  const double a = std::sqrt(18.0 * run.viscosity_mpa_s /
                             ((run.sample_density_g_cm3 - run.liquid_density_g_cm3) * 980.0));
  for (int i = 1; i <= 250; ++i) {
    const int reading = std::min(std::max(i, run.lead_in + 1), run.n);
    const double size = run_size_um(run, reading);
    d.depth_cm[i] = run.depth_cm;
    // Before the maximum the readings have not settled yet: times run on,
    // mass rises towards 100 %.
    const double t = run.depth_cm * std::pow(1000.0 * a / size, 2) * (i <= run.lead_in ? double(i) / (run.lead_in + 1) : 1.0);
    d.time_hundredths[i] = std::llround(t * 100);
    double mass = run.cpft(size);
    // With lead_in = 9 the mass climbs from 95.5 at reading 1 to 99.5 at reading 9, just under a
    // maximum of 100 at reading 10.
    if (i <= run.lead_in) mass = 100.0 - 5.0 * (run.lead_in + 1 - i) / (run.lead_in + 1);
    if (i > run.n) mass = run.beyond_n_mass_pct;
    d.mass_hundredths[i] = std::llround(mass * 100);
  }
  return d;
}

void write_export(const std::filesystem::path& path, std::vector<std::string> lines, bool crlf,
                  const std::map<int, std::string>& replace, int keep_lines) {
  for (const auto& [line, text] : replace) lines.at(static_cast<std::size_t>(line) - 1) = text;
  if (keep_lines < static_cast<int>(lines.size())) lines.resize(static_cast<std::size_t>(keep_lines));
  // Binary mode keeps the chosen line ends as they are on every platform.
  std::ofstream out(path, std::ios::binary);
  for (const std::string& l : lines) out << l << (crlf ? "\r\n" : "\n");
}

}  // namespace gravulo::testing
