// CURVEPREP's eight plot types, numbered as its menu and the graph scripts
// number them.
#pragma once

#include <optional>

namespace qv {

enum class PlotType {
  SizeDistribution = 1,              // Particle Size Distribution
  Histogram = 2,                     // percent in class
  SizeDistributionAndHistogram = 3,  // the paired plot: two lines a file
  CumulativeSurfaceArea = 4,         // cumulative surface area versus size
  Zrx = 5,                           // ZRX versus size (D10.2 cells)
  LogZrx = 6,                        // log ZRX versus size
  IpsVersusWeightSolids = 7,         // IPS versus weight % solids
  IpsVersusVolumeSolids = 8,         // IPS versus volume % solids
};

inline constexpr int kPlotTypes = 8;

// The type's number in the menu, 1 to 8.
constexpr int plot_type_number(PlotType type) { return static_cast<int>(type); }

// The type numbered 1 to 8; nullopt for any other number.
constexpr std::optional<PlotType> plot_type_numbered(int number) {
  if (number < 1 || number > kPlotTypes) return std::nullopt;
  return static_cast<PlotType>(number);
}

// Whether the type is read from a QV data file's IPS table (7 and 8) rather
// than from its size rows.
constexpr bool ips_type(PlotType type) {
  return type == PlotType::IpsVersusWeightSolids || type == PlotType::IpsVersusVolumeSolids;
}

}  // namespace qv
