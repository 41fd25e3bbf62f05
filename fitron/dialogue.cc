#include "fitron/dialogue.h"

#include <optional>
#include <string>
#include <vector>

#include "common/qvfile.h"
#include "fitron/datafile.h"
#include "fitron/fit.h"

namespace fitron {
namespace {

void show_introduction(qv::Console& con) {
  static const char* const kScreen[] = {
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
  };
  for (const char* line : kScreen) con.put(std::string(" ") + line);
  qv::end_screen(con);
}

// Asks for a file name until one names a file that can be read.
std::string ask_file(qv::Console& con, std::vector<std::string>& lines) {
  for (;;) {
    const std::string name =
        qv::trim_name(qv::ask_file_name(con, "/,/,\" Enter the full QV####.EXT file name : \",\\", 30));
    if (name.empty()) continue;
    if (auto read = qv::read_text_lines(name)) {
      lines = std::move(*read);
      return name;
    }
    con.message(qv::cannot_open_message(name));
  }
}

std::optional<FitRange> ask_range(qv::Console& con, const Rows& rows) {
  const bool limit = qv::ask_yes_no(
      con,
      "/,/,\" Do you want to limit the particle size range over which the least squares\",/,"
      "\" routine does the fit?  \",\\");
  if (!limit) return std::nullopt;
  float lower_um = 0, upper_um = 0;
  qv::ask_free(con,
               "/,/,\" Enter the particle size range (um) over which to perform the fit.\",/,"
               "\" Lower limit, then upper limit: (e.g.  1.0,5.0 )  \",\\",
               lower_um, upper_um);
  return range_from_limits(rows, lower_um, upper_um);
}

void treat_file(qv::Console& con, Progress& progress) {
  std::vector<std::string> lines;
  const std::string name = ask_file(con, lines);
  const DataFile file = parse_data_file(name, lines);
  const std::optional<FitRange> range = ask_range(con, file.rows);

  const FitOutcome outcome = fit(file.rows, range, progress);
  if (!outcome.result) {
    con.message("No fit for " + name + ":");
    con.message(outcome.refusal + ".");
    con.message("The file is left as it was.");
    return;
  }
  const FitResult& r = *outcome.result;
  qv::replace_file_lines(name, rewritten_lines(file, r.point, r.sum_of_squares));
  con.write("/,/,/,1X,\" LEAST SQS DL=\",F10.3,\" Ds=\",F5.3,\" n=\",F6.4,\" SUM SQS=\",D15.8,/,/,/", r.point.dl_um,
            r.point.ds_um, r.point.n, r.sum_of_squares);
}

}  // namespace

void run(qv::Console& con) {
  qv::opening(con, "FITRON");
  if (!qv::ask_skip_remarks(con, qv::SkipRule::Lenient)) show_introduction(con);
  // The evaluations are counted over the whole run, every file included.
  Progress progress;
  progress.notify = [&con] { con.put("+"); };
  do {
    treat_file(con, progress);
  } while (qv::ask_yes_no(con, "/,/,\" Do you want to calculate another file? \",\\"));
}

}  // namespace fitron
