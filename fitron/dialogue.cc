/*
 * Fits DL, Ds and n to the rows of a QV data file, stores them on its count line and shows the
 * fitted CPFTs beside the measured ones, file after file until the user declines. treat_file
 * carries one file through reading, checking, the range question, the fit, the rewrite and the
 * display, in that order. The file is replaced only once a fit has been accepted. One Progress
 * object serves the whole run.
 */
#include "fitron/dialogue.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/countline.h"
#include "common/dialogue_pieces.h"
#include "common/qvfile.h"
#include "fitron/datafile.h"
#include "fitron/fit.h"
#include "fitron/refine.h"
#include "common/questions.h"
#include "common/banner.h"
#include "common/nextname.h"

namespace fitron {
namespace {

void show_introduction(qv::Console& con) {
  qv::show_screen_lines(con, {
      "",
      "      FITRON finds the Z-V distribution that best fits the particle size",
      "      distribution held in a QV-type data file:",
      "",
      "                             D^n - Ds^n",
      "                CPFT/100 =  -------------",
      "                             DL^n - Ds^n",
      "",
      "      DL (the largest size, um), Ds (the smallest size, um) and n (the",
      "      distribution modulus) are calculated by least squares and stored on",
      "      the second line of the data file.",
      "",
      "      Run FITRON before ZRX: ZRX can use these DL and n values.",
  });
  qv::end_screen(con);
}

// Asks for a file name until one names a file that can be read.
std::string ask_file(qv::Console& con, std::vector<std::string>& lines) {
  qv::OpenedFile file = qv::ask_until_file_opens(
      con,
      [&con]() -> std::optional<std::string> {
        return qv::trim_name(qv::ask_file_name(con, "/,/,\" Enter the full QV####.EXT file name : \",\\", 30));
      },
      "Type the name of the QV data file to fit.");
  lines = std::move(file.lines);
  // This is the name that opened, and treat_file writes the fitted lines back under it.
  return file.name;
}

std::optional<FitRange> ask_range(qv::Console& con, const Rows& rows) {
  const bool limit = qv::ask_yes_no(
      con,
      "/,/,\" Do you want to limit the particle size range over which the least squares\",/,"
      "\" routine does the fit?  \",\\");
  // No value means no limits were given; fit receives it as it is.
  if (!limit) return std::nullopt;
  float lower_um = 0, upper_um = 0;
  qv::ask_free(con,
               "/,/,\" Enter the particle size range (um) over which to perform the fit.\",/,"
               "\" Lower limit, then upper limit: (e.g.  1.0,5.0 )  \",\\",
               lower_um, upper_um);
  return range_from_limits(rows, lower_um, upper_um);
}

// The pattern search's record, then the refined fit's in the count line's
// form, then the rows beside the stored fit.
void show_results(qv::Console& con, const Rows& rows, const FitOutcome& outcome) {
  con.message("The pattern search's result:");
  if (const qv::Checked<FitResult>& p = outcome.pattern) {
    // The sum is narrowed to a 4-byte value here, so the last of the eight printed digits may
    // differ from the double; the refined line below prints the double itself.
    con.write("/,/,/,1X,\" LEAST SQS DL=\",F10.3,\" Ds=\",F5.3,\" n=\",F6.4,\" SUM SQS=\",D15.8,/,/,/", p->point.dl_um,
              p->point.ds_um, p->point.n, static_cast<float>(p->sum_of_squares));
  } else {
    con.message("no fit: " + p.refusal().message + ".");
  }
  con.message("The least-squares minimum of the same sum, from several starts:");
  // Two things can be lacking: a start for the refinement, or an acceptable fit from it. The else
  // branch tells them apart.
  if (const auto& f = outcome.refined; f && outcome.refined_fit) {
    con.write("1X,\" LEAST SQS DL=\",F10.3,\" Ds=\",A5,\" n=\",F6.4,\" SUM SQS=\",D15.8", f->point.dl_um,
              qv::ds_field(f->point.ds_um), f->point.n, f->sum_of_squares);
  } else {
    con.message(outcome.refined ? "no fit: " + outcome.refined_fit.refusal().message + "."
                                : "no fit: no row to start from.");
  }
  con.message(outcome.refined_stored ? "The refined fit is stored on the count line."
                                     : "The pattern search's result is stored: the refined sum is not below it.");

  // Needs an accepted result; treat_file returns before this call when there is none.
  const FitResult& r = *outcome.result;
  con.write("/,\"   Size (um)  Measured    Fitted  Difference\"");
  for (int i = 1; i <= rows.count; ++i) {
    // Rows above DL or below Ds would fall outside 0 to 100 by the formula, so they are limited
    // before the difference is taken.
    const double fitted =
        std::clamp(zv_cpft_continuous(rows.size_um[i], r.point.dl_um, r.point.ds_um, r.point.n), 0.0, 100.0);
    // The range counts rows from 1 and includes both ends. With a range of 3 to 8, row 3 still
    // gets no star if its measured CPFT is 0.
    const bool in_fit = i >= r.range.first && i <= r.range.last && rows.cpft[i] > 0;
    con.write("F10.3,F10.2,F10.2,F12.2,A2", qv::Size{rows.size_um[i]}, rows.cpft[i], fitted,
              fitted - static_cast<double>(rows.cpft[i]), in_fit ? std::string(" *") : std::string());
  }
  con.message("* the rows over which the sum of squares is taken");
}

void treat_file(qv::Console& con, Progress& progress) {
  std::vector<std::string> lines;
  const std::string name = ask_file(con, lines);
  // Throws on a file that is no distribution, before any question about the range and before
  // anything is written.
  const DataFile file = parse_data_file(name, lines);
  const std::optional<FitRange> range = ask_range(con, file.rows);

  const FitOutcome outcome = fit(file.rows, range, progress);
  if (!outcome.result) {
    con.message("No fit for " + name + ":");
    con.message(outcome.result.refusal().message + ".");
    con.message("The file is left as it was.");
    return;
  }
  const FitResult& r = *outcome.result;
  // Written before the results are shown, so the message that a fit is stored is true when it
  // appears.
  qv::replace_file_lines(name, rewritten_lines(file, r.point, r.sum_of_squares));
  show_results(con, file.rows, outcome);
}

}  // namespace

void run(qv::Console& con) {
  qv::opening(con, "FITRON");
  if (!qv::ask_skip_remarks(con, qv::SkipRule::Lenient)) show_introduction(con);
  // The evaluations are counted over the whole run, every file included.
  Progress progress;
  // The callback holds the console by reference, which is sound because progress ends with this
  // function while con belongs to the caller.
  progress.notify = [&con] { con.put("+"); };
  do {
    treat_file(con, progress);
  } while (qv::ask_yes_no(con, "/,/,\" Do you want to calculate another file? \",\\"));
}

}  // namespace fitron
