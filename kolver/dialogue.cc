/*
 * Turns size-CPFT files into stored QV data files by question and answer on the console. run shows
 * the opening and, unless they are skipped, the explanatory screens, then repeats convert_one for
 * as long as the user wants another distribution. convert_one takes from choose_input a file
 * already read and placed on the grid, settles the shape factor, output name and label, and then
 * computes and stores the table. Faults in the input are reported inside choose_input and lead
 * back to the file name prompt, so the later steps can rely on usable points.
 */
#include "kolver/dialogue.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dialogue_pieces.h"
#include "common/qvfile.h"
#include "kolver/csv.h"
#include "kolver/input.h"
#include "kolver/table.h"
#include "common/fatal.h"
#include "common/questions.h"
#include "common/banner.h"
#include "common/nextname.h"
#include "common/screentable.h"
#include "common/message_numbers.h"

namespace kolver {

namespace {

void introductory_screens(qv::Console& con) {
  // read_size_cpft enforces the format described here, so a change to its rules has to be matched
  // in this text.
  qv::show_screen_lines(con, {
      "",
      "",
      "                 KOLVER: from a SIZE vs CPFT file to a QV data file",
      "",
      "     This program converts a SIZE vs CPFT data file, written by another",
      "     program or by hand, into a complete QV data file with all of its",
      "     columns: % in class, surface area, cumulative surface area,",
      "     calculated porosity, number and cumulative number of particles.",
      "",
      "     The input file must have the format of the first two lines and the",
      "     first two columns of a QV data file:",
      "",
      "       the first line MUST contain a 12-character short label",
      "           (blanks are acceptable),",
      "       the second line an integer (I5 FORMAT) giving the number of",
      "           size-CPFT points that follow,",
      "       each remaining line a size in micrometers and its CPFT,",
      "           Smallest size first, the last size at 100 % CPFT.",
  });
  qv::end_screen(con, "//20X,\" RETURN to continue\"\\");

  // The limits quoted at the end of this screen are the ones convert_one tests; text and test have
  // to change together.
  qv::show_screen_lines(con, {
      "",
      "",
      "                           THE SHAPE FACTOR",
      "",
      "     Every distribution carries a shape factor: the ratio of the surface",
      "     area of the particles' actual shape to the surface area of spheres",
      "     of the same volume. The surface area columns of the table, and the",
      "     specific surface area of the distribution, are increased by it.",
      "     Spheres have the shape factor 1; a table of the shape factors of",
      "     other shapes is shown when the value is asked for.",
      "",
      "     The shape factor is taken from the first line of the input file",
      "     (columns 61-65) when it is greater than 1.0 and at most 20;",
      "     otherwise it is asked.",
  });
  qv::end_screen(con);
}

// A text of blanks and tabs alone returns early as an empty string: the search then gives npos,
// and substr would throw on that as a start.
std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

// The letters may stand anywhere in the typed text, a directory part included, but both in the
// same case: "myqv.txt" counts, "Qv1" does not.
bool named_as_qv_file(std::string_view typed) {
  return typed.find("QV") != std::string_view::npos || typed.find("qv") != std::string_view::npos;
}

struct ChosenInput {
  std::string name;
  // Decides three things: whether sizes already on consecutive grid sizes are kept as they are,
  // whether interpolation is announced, and whether the label is taken from the file instead of
  // asked.
  bool qv_named = false;
  SizeCpftFile file;
  GridDistribution grid;
};

// Asks for input file names until one opens and can be converted; a file
// that can't is named with its line and what is wrong there, or with what
// is wrong with its points on the grid.
ChosenInput choose_input(qv::Console& con) {
  for (;;) {
    std::string typed;
    // typed is declared outside the lambda so that the answer is still at hand for the QV name
    // test below.
    qv::OpenedFile opened = qv::ask_until_file_opens(
        con,
        [&]() -> std::optional<std::string> {
          typed = qv::ask_file_name(con, "//\" Enter the full file name for the dist : \"\\", 30);
          return trim(typed);
        },
        "Type the name of the size-CPFT file to convert.");
    ChosenInput chosen;
    chosen.name = std::move(opened.name);
    const std::vector<std::string>& lines = opened.lines;
    // A CSV file is read by its own rules into the points of a plain file.
    const bool csv = is_csv_name(chosen.name);
    qv::Checked<SizeCpftFile> read = csv ? read_csv_points(lines) : read_size_cpft(lines);
    // Both readers give a line with each refusal, so the line is printed without a test, unlike
    // the grid refusals further down.
    if (!read) {
      con.message(chosen.name + ", line " + std::to_string(read.refusal().line) + ": " + read.refusal().message);
      continue;
    }
    chosen.file = std::move(*read);
    chosen.qv_named = !csv && named_as_qv_file(typed);
    qv::Checked<GridDistribution> grid = grid_distribution(chosen.file, chosen.qv_named);
    if (!grid) {
      const qv::Refusal& why = grid.refusal();
      // Refusals from check_grid are translated to a line of the input file; the one from
      // check_table concerns the points as a whole and carries no line.
      con.message(why.line ? chosen.name + ", line " + std::to_string(why.line) + ": " + why.message
                           : chosen.name + ": " + why.message);
      continue;
    }
    chosen.grid = std::move(*grid);
    return chosen;
  }
}

}  // namespace

void convert_one(qv::Console& con) {
  const ChosenInput in = choose_input(con);
  con.write("//\" The file is labeled: \",A12", in.file.header.label);

  // A file without a shape factor reads as 0 and gets the question. One
  // above 20, the most the question takes, is no shape factor (a hand-edited
  // header, say) and would multiply every surface area by it: it is named and
  // the question asked.
  float shape_factor = in.file.header.shape_factor;
  if (shape_factor > qv::kLargestShapeFactor)
    con.message(qv::shape_factor_out_of_range(in.name, qv::as_typed_for_message(shape_factor)));
  // A header value of 1.5 is used as it is; 0, 1 and 25 all lead to the question. The test is
  // negated so that a value that isn't a number, which fails both comparisons, is asked for too.
  if (!(shape_factor > 1.0f && shape_factor <= qv::kLargestShapeFactor)) shape_factor = qv::ask_shape_factor(con);

  const GridDistribution& grid = in.grid;
  // A file not named as QV is converted from its sizes in any case, so the notice is kept for a
  // name that promised grid sizes.
  if (in.qv_named && grid.interpolated) {
    con.message("Its sizes are not on consecutive grid sizes: it is interpolated onto the grid.");
  }

  const std::string out_name = qv::NEXTNAME(con);
  const std::string out_path = qv::trim_name(out_name);
  con.write("//\" *******  This dist has been stored in file: \",A30", out_name);
  // The new file is opened here; one of that name is never overwritten.
  qv::stop_if_name_taken(out_path, "The file " + out_path + " exists already; it is not overwritten.");

  std::string label = in.file.header.label;
  // A QV-named file keeps the label of its header; for the others, CSV files included, the answer
  // replaces whatever label was read.
  if (!in.qv_named) {
    label = qv::ask_text(con, "//\" Enter a 12-character short label for this dist: \"\\", 12);
  }

  // kolver_table takes its totals from row n - 1, which relies on grid_distribution having refused
  // points that leave fewer than two rows.
  const qv::DistTable table = kolver_table(grid, shape_factor);
  con.emit(qv::store_table(out_path, label, shape_factor, table, qv::QvLayout{.short_row_porosity = true}));
}

void run(qv::Console& con) {
  qv::opening(con, "KOLVER");
  if (!qv::ask_skip_remarks(con, qv::SkipRule::Lenient)) introductory_screens(con);
  // The question comes after the conversion, so one distribution is handled before the user can
  // decline.
  do {
    convert_one(con);
  } while (qv::ask_yes_no(con, "///\" Do you want to enter another size distribution? \"\\"));
}

}  // namespace kolver
