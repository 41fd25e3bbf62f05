/*
 * Formats the line of a fitted count, keeping the ds text it is handed when that holds anything
 * but blanks and writing the number afresh otherwise.
 */
#include "common/countline.h"

#include <algorithm>
#include <cmath>

#include "common/fields.h"

namespace qv {

std::string ds_field(double ds_um) {
  if (!(ds_um > 0)) return format_f(0, 5, 3);
  if (ds_um >= 0.1) return format_f(ds_um, 5, 3);
  const double ds = std::max(ds_um, kMinWrittenDs_um);
  // Two digits m (10..99) and an exponent e with ds ~ m * 10^e.
  int e = static_cast<int>(std::floor(std::log10(ds))) - 1;
  long long m = std::llround(ds / std::pow(10.0, e));
  // Rounding can reach three digits: 0.0999 gives e = -3 and m = 100, which becomes 10 with e =
  // -2, so the field reads 10E-2.
  if (m >= 100) m = (m + 5) / 10, ++e;
  if (m < 10) m *= 10, --e;
  return format_i(m, 2) + "E" + std::to_string(e);
}

std::string fitted_count_line(int count, double dl_um, double ds_um, double n, double sum_of_squares,
                              std::string_view ds_text) {
  const bool copied = ds_text.find_first_not_of(' ') != std::string_view::npos;
  const std::string ds = copied ? format_a(ds_text, 5) : ds_field(ds_um);
  return record(kFittedCountLineFormat, count, dl_um, ds, n, sum_of_squares);
}

}  // namespace qv
