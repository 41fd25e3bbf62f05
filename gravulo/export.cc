/*
 * Turns the text lines of one export into falling (size, CPFT) points and puts them on the size
 * grid. The reading functions take values by fixed line number through a line reader; an
 * unreadable line throws inside them and comes out as an ordinary refusal. The order of calls is
 * head, body, check, points, grid. The caller may smooth the masses between the check and the
 * points, so the mass maximum is looked up afterwards, on the masses as they then stand. Readings
 * and points are both counted from 1.
 */
#include "gravulo/export.h"

#include <cmath>
#include <limits>

#include "common/fields.h"
#include "common/message_numbers.h"

namespace gravulo {
namespace {

// The refusal of one line of the export.
qv::Refusal at_line(const std::string& file, int line, const std::string& what) {
  return qv::Refusal{file + ", line " + std::to_string(line) + ": " + what, line};
}

// A refusal met deep in reading the export's lines, carried out of the
// reader to the function that returns it.
struct Unreadable {
  qv::Refusal why;
};

// Reads the export's lines by number, each refusal naming the file and line.
class LineReader {
 public:
  // Holds references to the name and the lines, so a reader must not outlive either; both users
  // keep it as a local.
  LineReader(const std::string& file, const std::vector<std::string>& lines) : file_(file), lines_(lines) {}

  // Line numbers start at 1, and a smaller one must not be passed: just the upper end is tested
  // here. A short export is refused at the first line asked for beyond its end.
  const std::string& text(int line) const {
    if (line > static_cast<int>(lines_.size())) {
      throw Unreadable{qv::Refusal{file_ + " ends at line " + std::to_string(lines_.size()) + ": an export has " +
                                   std::to_string(kExportLines) + " lines, line " + std::to_string(line) +
                                   " is missing."}};
    }
    return lines_[static_cast<std::size_t>(line) - 1];
  }

  // The first w characters of the line, padded with blanks.
  std::string fixed_text(int line, int w) const { return qv::format_a(text(line), w); }

  // One free-form value: the first value on the line, the rest ignored.
  int free_integer(int line) const {
    const std::string_view token = first_value(line, "an integer");
    int v = 0;
    if (!qv::parse_integer(token, v)) refuse(line, "\"" + std::string(token) + "\" is not an integer.");
    return v;
  }
  float free_real(int line) const {
    const std::string_view token = first_value(line, "a number");
    double v = 0;
    // The range is tested in double before the narrowing below, since converting a double too
    // large for a float is undefined. Infinities and NaN are refused too, so later steps start
    // from finite values.
    if (!qv::parse_number(token, v) || !std::isfinite(v) ||
        std::fabs(v) > std::numeric_limits<float>::max()) {
      refuse(line, "\"" + std::string(token) + "\" is not a number.");
    }
    return static_cast<float>(v);
  }

  // Never returns, so code after a call to it can rely on the test before it having passed.
  [[noreturn]] void refuse(int line, const std::string& what) const { throw Unreadable{at_line(file_, line, what)}; }

 private:
  std::string_view first_value(int line, const std::string& kind) const {
    const std::vector<std::string_view> tokens = qv::free_form_tokens(text(line));
    if (tokens.empty()) refuse(line, "the line is empty where " + kind + " is expected.");
    return tokens.front();
  }

  const std::string& file_;
  const std::vector<std::string>& lines_;
};

// Line numbers of the export.
constexpr int kCountLine = 86;
// Each block starts 250 lines after the one before (87 + 250 = 337, 337 + 250 = 587), and the last
// ends at 587 + 249 = 836, which is kExportLines. Moving one start means moving the others.
constexpr int kDepthBlock = 87;   // 87 to 336
constexpr int kTimeBlock = 337;   // 337 to 586
constexpr int kMassBlock = 587;   // 587 to 836

}  // namespace

qv::Checked<ExportHead> read_export_head(const std::string& file, const std::vector<std::string>& lines) try {
  const LineReader in(file, lines);
  ExportHead head;
  in.free_integer(1);
  head.headings[0] = in.fixed_text(2, 41);
  head.headings[1] = in.fixed_text(3, 41);
  head.headings[2] = in.fixed_text(4, 41);
  head.headings[3] = in.fixed_text(5, 51);
  in.text(6);
  in.free_integer(7);
  in.text(8);
  in.text(9);
  head.sample_density_g_cm3 = in.free_real(10);
  in.free_integer(11);
  in.free_integer(12);
  head.liquid_density_g_cm3 = in.free_real(13);
  head.viscosity_mpa_s = in.free_real(14);
  return head;
} catch (const Unreadable& unreadable) {
  return unreadable.why;
}

qv::Checked<Export> read_export_body(const std::string& file, const std::vector<std::string>& lines,
                                     const ExportHead& head) try {
  const LineReader in(file, lines);
  Export ex;
  ex.head = head;
  for (int line = 15; line < kCountLine; ++line) in.text(line);
  ex.n = in.free_integer(kCountLine);
  for (int i = 1; i <= kReadings; ++i) ex.depth_cm[i] = in.free_real(kDepthBlock + i - 1);
  // Times in hundredths of a second, masses in hundredths of a percent.
  for (int i = 1; i <= kReadings; ++i) ex.time_s[i] = static_cast<float>(in.free_integer(kTimeBlock + i - 1) / 100.0);
  // A line holding 7350 becomes 73.5 %.
  for (int i = 1; i <= kReadings; ++i) ex.mass_pct[i] = static_cast<float>(in.free_integer(kMassBlock + i - 1) / 100.0);
  return ex;
} catch (const Unreadable& unreadable) {
  return unreadable.why;
}

qv::Checked<Export> check_export(const std::string& file, Export ex) {
  if (ex.n < 1 || ex.n > kReadings) {
    return at_line(file, kCountLine, "the number of readings is " + std::to_string(ex.n) + "; an export holds 1 to " +
                              std::to_string(kReadings) + ".");
  }
  // Equal densities are refused as well: the difference is a divisor under the square root in
  // export_points.
  if (!(ex.head.sample_density_g_cm3 > ex.head.liquid_density_g_cm3)) {
    return at_line(file, 10,
                   "the sample density " + qv::general_for_message(ex.head.sample_density_g_cm3) +
                       " g/cm3 is not above the liquid density " +
                       qv::general_for_message(ex.head.liquid_density_g_cm3) +
                       " g/cm3 (line 13): the particles would not settle.");
  }
  if (!(ex.head.viscosity_mpa_s > 0)) {
    return at_line(
        file, 14,
        "the liquid viscosity " + qv::general_for_message(ex.head.viscosity_mpa_s) + " mPa s must be above 0.");
  }
  return ex;
}

int mass_maximum(const Readings& mass, int n) {
  int imax = 1;
  float running = 0.0f;
  for (int i = 1; i <= n; ++i) {
    // The strict comparison keeps the first of equal maxima: masses 99.8, 100.2, 100.2 give
    // reading 2.
    if (mass[i] > running) {
      running = mass[i];
      imax = i;
    }
  }
  return imax;
}

qv::Checked<qv::Distribution> export_points(const std::string& file, const Export& ex) {
  const int imax = mass_maximum(ex.mass_pct, ex.n);
  const double top_mass = ex.mass_pct[imax];
  // Guards the division by top_mass below. Smoothing may have changed the masses since they were
  // read, so this can't be settled in check_export.
  if (!(top_mass > 0)) {
    return qv::Refusal{file + ": no mass reading of readings 1 to " + std::to_string(ex.n) +
                        " is above 0; there is no distribution to convert."};
  }

  // CPFT of every third reading from the maximum on, made strictly falling
  // by 0.001 steps and ended at the first CPFT of 0 or less.
  qv::Distribution p;
  // Remembers which reading gave point k, for its depth, its time and the messages. With the
  // maximum at reading 1 and 250 readings, the loop takes 1, 4, ..., 250, which is 84 points;
  // index 0 is unused.
  std::array<int, kMaxExportPoints + 1> reading{};
  constexpr float kStep = 0.001f;
  for (int i = imax; i <= ex.n; i += 3) {
    const int k = ++p.count;
    reading[k] = i;
    p.cpft[k] = k == 1 ? 100.0f : static_cast<float>(100.0 * ex.mass_pct[i] / top_mass);
    // Compares with the already adjusted value before it: after 99.5, a raw 99.7 becomes 99.499,
    // and a following 99.6 becomes 99.498. This must come before the test for 0, because the step
    // itself can take a small CPFT to 0 or below.
    if (k > 1 && p.cpft[k] >= p.cpft[k - 1]) p.cpft[k] = static_cast<float>(p.cpft[k - 1] - double(kStep));
    if (p.cpft[k] <= 0) {
      p.cpft[k] = 0.0f;
      break;
    }
  }
  // Happens when the maximum is among the last three readings, as no third reading after it is
  // left.
  if (p.count < 2) {
    return qv::Refusal{file + ": the mass maximum is at reading " + std::to_string(imax) + " of " +
                        std::to_string(ex.n) + ", which leaves a single point; a distribution needs two."};
  }

  // Stokes' law with g = 980 cm/s2; viscosity in mPa s and the factor 1000
  // give micrometres.
  const float a = static_cast<float>(std::sqrt(18.0 * ex.head.viscosity_mpa_s /
                                               ((double(ex.head.sample_density_g_cm3) - ex.head.liquid_density_g_cm3) * 980.0)));
  for (int k = 1; k <= p.count; ++k) {
    const int i = reading[k];
    const double h = ex.depth_cm[i], t = ex.time_s[i];
    // Tested just for the readings taken as points; a zero time at a skipped reading does no harm.
    if (!(t > 0)) {
      return at_line(file, kTimeBlock + i - 1,
                     "reading " + std::to_string(i) + " has a time of " + qv::general_for_message(t) +
                         " s; a Stokes diameter needs a time above 0.");
    }
    if (!(h > 0)) {
      return at_line(file, kDepthBlock + i - 1,
                     "reading " + std::to_string(i) + " has a depth of " + qv::general_for_message(h) +
                         " cm; a Stokes diameter needs a depth above 0.");
    }
    // The 1000 is 10000 um per cm times sqrt(0.01), the root coming from mPa s to poise. With
    // densities 2.8 and 1.0 and viscosity 0.98, a is 0.1; a depth of 4 cm at 100 s then gives 1000
    // * 0.1 * 0.2 = 20 um.
    const double size = 1000.0 * a * std::sqrt(h / t);
    if (size > std::numeric_limits<float>::max()) {
      return at_line(file, kDepthBlock + i - 1, "reading " + std::to_string(i) + " gives a size beyond any grid.");
    }
    p.size[k] = static_cast<float>(size);
    // Unlike the CPFT, a size out of order is refused, not adjusted. Equal sizes are refused too.
    if (k > 1 && !(p.size[k] < p.size[k - 1])) {
      return qv::Refusal{file + ": the sizes do not fall: reading " + std::to_string(i) + " gives " +
                         qv::general_for_message(p.size[k]) + " um after " + qv::general_for_message(p.size[k - 1]) +
                         " um at reading " + std::to_string(reading[k - 1]) + " (depths and times on lines " +
                         std::to_string(kDepthBlock + i - 1) + " and " + std::to_string(kTimeBlock + i - 1) + ")."};
    }
  }
  const float grid_top = qv::grid_size(0);
  // The sizes are known to fall by now, so testing the first against the top of the grid and the
  // last against its end covers those between. Both tests leave 0.01 % of slack.
  if (p.size[1] > 1.0001 * grid_top) {
    return qv::Refusal{file + ": the coarsest size, " + qv::general_for_message(p.size[1]) + " um at reading " +
                       std::to_string(imax) + ", lies above the grid's largest size, " +
                       qv::general_for_message(grid_top) + " um."};
  }
  const float grid_end = qv::grid_size(qv::kMaxPoints - 1);
  if (p.size[p.count] < 0.9999 * grid_end) {
    return qv::Refusal{file + ": the finest size, " + qv::general_for_message(p.size[p.count]) + " um at reading " +
                       std::to_string(reading[p.count]) + ", lies below the grid's finest size, 0.000164 um."};
  }
  if (!qv::fits_on_grid(p.count, p.size, p.cpft)) {
    return qv::Refusal{file + ": the sizes run from " + qv::general_for_message(p.size[1]) + " um down to " +
                       qv::general_for_message(p.size[p.count]) + " um, more than the 100 sizes of the grid can hold."};
  }
  return p;
}

// Takes the points by value because the gridding rewrites count, sizes and CPFT in place; the
// caller's list stays as it was. The count is tested afterwards, since points can merge on one
// grid size.
qv::Checked<qv::Distribution> to_grid(const std::string& file, qv::Distribution points) {
  qv::PORCALC::to_grid(points.count, points.size, points.cpft);
  if (points.count < 2) {
    return qv::Refusal{file + ": the points all lie at one grid size, " + qv::general_for_message(points.size[1]) +
                       " um; a distribution needs two."};
  }
  return points;
}

}  // namespace gravulo
