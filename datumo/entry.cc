#include "datumo/entry.h"

#include <algorithm>

#include "common/fields.h"
#include "common/message_numbers.h"

namespace datumo {

void repair_order(int n, qv::Column& size) {
  if (n >= 2 && size[n] > size[1]) std::reverse(size.begin() + 1, size.begin() + n + 1);
}

namespace {

// A number as the messages show it: fixed point without the field's blanks.
std::string shown(float v, int decimals) { return qv::fixed_for_message(v, 14, decimals); }

std::string point(int i) { return "Point #" + std::to_string(i); }

// A size as the messages show it: three decimals, or eight below 0.025 um,
// where three would show nothing.
std::string shown_size(float v) { return shown(v, v > 0 && v < 0.025f ? 8 : 3); }

// The grid's finest size, 0.00016422 um; a typed size within the placement
// tolerance below it still lies on it.
float grid_end() { return qv::grid_size(qv::kMaxPoints - 1); }
constexpr double kOnGridBelow = 0.9999f;

}  // namespace

qv::Checked<qv::Distribution> tabulate(int n, const qv::Column& size, const qv::Column& cpft) {
  if (n == 0) return qv::Refusal{"There are no points to store: add points or enter the data again (-1)."};
  if (n == 1) {
    return qv::Refusal{"A distribution needs at least two points: add one or enter the data again (-1)."};
  }
  for (int i = 1; i <= n; ++i) {
    const std::string what = point(i) + " (" + shown_size(size[i]) + " um, " + shown(cpft[i], 2) + " %): ";
    if (!(size[i] > 0)) return qv::Refusal{what + "sizes must be positive."};
    if (size[i] < kOnGridBelow * grid_end()) return qv::Refusal{what + "sizes must be at least 0.00016422 um."};
    if (size[i] > kMaxSize_um) return qv::Refusal{what + "sizes must not exceed 4759 um."};
    if (!(cpft[i] >= 0 && cpft[i] <= 100)) return qv::Refusal{what + "CPFT must be 0.0 to 100.0."};
  }
  // Sizes typed from the smallest up are turned round for the grid (their
  // CPFTs keep their order), and must then rise as typed.
  const bool turned = size[n] > size[1];
  if (cpft[1] != 100) {
    return qv::Refusal{point(1) + " (" + shown(size[1], 3) + " um): " +
                       (turned ? "the first point typed must have CPFT 100." : "the largest size must have CPFT 100.")};
  }
  qv::Column tabulated = size;
  repair_order(n, tabulated);
  for (int i = 2; i <= n; ++i) {
    if (!(tabulated[i] < tabulated[i - 1])) {
      if (turned) {
        const int j = n + 1 - i;  // the typed number of tabulated point i
        return qv::Refusal{point(j + 1) + " (" + shown(size[j + 1], 3) + " um) is not larger than point #" +
                           std::to_string(j) + " (" + shown(size[j], 3) + " um)."};
      }
      return qv::Refusal{point(i) + " (" + shown(size[i], 3) + " um) is not smaller than point #" +
                         std::to_string(i - 1) + " (" + shown(size[i - 1], 3) + " um)."};
    }
    if (cpft[i] > cpft[i - 1]) {
      return qv::Refusal{point(i) + " (" + shown(cpft[i], 2) + " %) is above point #" + std::to_string(i - 1) +
                         " (" + shown(cpft[i - 1], 2) + " %): CPFT must not rise."};
    }
  }
  if (cpft[n] == 100) return qv::Refusal{"Every point has CPFT 100: at least one must lie below 100 %."};
  if (!qv::fits_on_grid(n, tabulated, cpft)) {
    return qv::Refusal{"From " + shown(tabulated[1], 3) + " to " + shown(tabulated[n], 5) +
                       " um the data span more than the grid's 100 sizes."};
  }
  // A finest point above the trace level is continued one grid size further,
  // which past the grid's finest size would be a row off the grid.
  qv::Distribution d = convert_to_grid(n, tabulated, cpft);
  if (d.size[d.count] < grid_end()) {
    const int finest = turned ? 1 : n;
    return qv::Refusal{point(finest) + " (" + shown_size(size[finest]) +
                       " um) lies on the grid's finest size: its CPFT must be 0."};
  }
  // Points within one grid size of each other fall onto one row.
  if (too_few_rows(d))
    return qv::Refusal{"The points all lie at one grid size: a distribution needs two or more."};
  return d;
}

qv::Distribution convert_to_grid(int n, const qv::Column& size, const qv::Column& cpft) {
  qv::Distribution d;
  d.count = n;
  d.size = size;
  d.cpft = cpft;
  qv::PORCALC::to_grid(d.count, d.size, d.cpft);
  return d;
}

}  // namespace datumo
