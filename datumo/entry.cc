#include "datumo/entry.h"

#include <algorithm>

#include "common/fields.h"

namespace datumo {

void repair_order(int n, qv::Column& size) {
  if (n >= 2 && size[n] > size[1]) std::reverse(size.begin() + 1, size.begin() + n + 1);
}

std::optional<std::string> tabulation_problem(int n, const qv::Column& size, const qv::Column& cpft) {
  if (n == 0) return std::string("There are no points to store. Enter the distribution again (-1) or add points.");
  if (n == 1) return std::string("A distribution needs at least two points: add a point or enter it again (-1).");
  for (int i = 1; i <= n; ++i) {
    const std::string point = "Point #" + qv::format_i(i, 3) + " (size" + qv::format_f(size[i], 10, 3) +
                              " um, CPFT" + qv::format_f(cpft[i], 8, 2) + ")";
    if (!(size[i] > 0)) return point + ": sizes must be positive.";
    if (size[i] > kMaxSize_um) return point + ": sizes must not exceed 4759 um.";
    if (!(cpft[i] >= 0 && cpft[i] <= 100)) return point + ": CPFT must be 0.0 to 100.0.";
  }
  if (cpft[1] != 100) {
    return "Point #  1 (size" + qv::format_f(size[1], 10, 3) + " um): the largest size must have CPFT 100.";
  }
  for (int i = 2; i <= n; ++i) {
    const std::string here = "Point #" + qv::format_i(i, 3);
    const std::string above = "point #" + qv::format_i(i - 1, 3);
    if (!(size[i] < size[i - 1])) {
      return here + " (" + qv::format_f(size[i], 10, 3) + " um) is not smaller than " + above + " (" +
             qv::format_f(size[i - 1], 10, 3) + " um): sizes must fall from point 1 to the last.";
    }
    if (cpft[i] > cpft[i - 1]) {
      return here + " (CPFT" + qv::format_f(cpft[i], 8, 2) + ") is above " + above + " (CPFT" +
             qv::format_f(cpft[i - 1], 8, 2) + "): CPFT must not rise as the size falls.";
    }
  }
  if (!qv::fits_on_grid(n, size, cpft)) {
    return "From" + qv::format_f(size[1], 10, 3) + " um down to" + qv::format_f(size[n], 10, 3) +
           " um the distribution spans more than the 100 sizes of the grid.";
  }
  return std::nullopt;
}

Distribution convert_to_grid(int n, const qv::Column& size, const qv::Column& cpft) {
  Distribution d;
  d.n = n;
  d.size = size;
  d.cpft = cpft;
  float poros = 0;
  qv::PORCALC(2, d.n, d.size, d.cpft, poros, 0.37f, 2);
  return d;
}

}  // namespace datumo
