// The sedimentation analyser's export (S####.DAT) read by its line
// positions, and its conversion to points (Stokes diameter, CPFT). Numbers
// only: each step returns what it made or the refusal, with its message, for
// the dialogue to show.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/checked.h"
#include "common/disttable.h"
#include "common/distribution.h"
#include "gravulo/smoothing.h"

namespace gravulo {

// An export has 836 lines; lines after 836 are never read.
constexpr int kExportLines = 836;
// Every third reading from the mass maximum on: at most 84 points.
constexpr int kMaxExportPoints = 84;

// Lines 1 to 14: the four heading texts and the sample and liquid data.
struct ExportHead {
  std::array<std::string, 4> headings;  // 41, 41, 41 and 51 characters
  float sample_density_g_cm3 = 0;
  float liquid_density_g_cm3 = 0;
  float viscosity_mpa_s = 0;
};

// The whole export as read: lines 1 to 14, N (line 86) and the three blocks
// of 250 readings, each read in full whatever N says.
struct Export {
  ExportHead head;
  int n = 0;
  Readings depth_cm{};  // h(i)
  Readings time_s{};    // t(i) = value / 100
  Readings mass_pct{};  // m(i) = value / 100, cumulative mass percent finer
};

// Every refusal names the file (file, as the user typed it) and, where there
// is one, the line.

// Reads lines 1 to 14 of the export's lines.
qv::Checked<ExportHead> read_export_head(const std::string& file, const std::vector<std::string>& lines);

// Reads lines 15 to 836 (N and the three blocks) into the export of head.
qv::Checked<Export> read_export_body(const std::string& file, const std::vector<std::string>& lines,
                                     const ExportHead& head);

// The export, unless no smoothing can mend it: N outside 1 to 250, a sample
// density not above the liquid's, a viscosity of 0 or below.
qv::Checked<Export> check_export(const std::string& file, Export ex);

// The mass maximum: the first reading of 1..n holding the largest mass above
// 0 (reading 1 when none is above 0).
int mass_maximum(const Readings& mass, int n);

// Every third reading from the mass maximum on, by Stokes' law (g = 980
// cm/s2): size = 1000 * A * sqrt(h/t) um with A = sqrt(18 * viscosity /
// ((sample density - liquid density) * 980)), CPFT = 100 * m / m(max), the
// first exactly 100, a CPFT not below the one before set 0.001 below it, and
// the list ended at its first CPFT of 0 or less, kept with CPFT 0. Refuses
// a mass maximum of 0 or below, a time or depth that gives no size, fewer
// than two points and sizes that don't fall. ex is an export check_export
// has passed (smoothed or not).
qv::Checked<qv::Distribution> export_points(const std::string& file, const Export& ex);

// Puts the points on the fourth-root-of-two grid (PORCALC::to_grid). Refuses points that leave fewer than two grid sizes
// (all of them within 0.01 % of one grid size).
qv::Checked<qv::Distribution> to_grid(const std::string& file, qv::Distribution points);

}  // namespace gravulo
