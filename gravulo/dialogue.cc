#include "gravulo/dialogue.h"

#include <optional>
#include <string>
#include <vector>

#include "common/dialogue_pieces.h"
#include "common/disttable.h"
#include "common/qvfile.h"
#include "gravulo/export.h"
#include "gravulo/smoothing.h"
#include "common/questions.h"
#include "common/banner.h"
#include "common/nextname.h"
#include "common/screentable.h"

namespace gravulo {
namespace {

void show_introduction(qv::Console& con) {
  qv::show_screen_lines(
      con,
      {
      " GRAVULO converts files from the SediGraph 5100 data file format into",
      " QV data files.",
      "",
      " The SediGraph 5100 record must first be exported with the instrument",
      " maker's conversion program CONV51.EXE, described in the maker's brochure",
      " of that name, Part No. 510-42802-00, 25 May 88.",
      "",
      " The procedure is:",
      "      1. run the sample on the SediGraph 5100;",
      "      2. extract its data into an ASCII file (S####.DAT) with CONV51.EXE;",
      "      3. run GRAVULO.",
      "",
      " GRAVULO asks for the full name of the S####.DAT file, shows the",
      " headings within it, offers to smooth the raw mass curve, asks for the",
      " short label of the QV data file and builds a QV data file of the same",
      " form as those made by DATUMO.",
      },
      "");
  qv::end_screen(con);
}

bool is_letter(char c, char upper) { return c == upper || c == upper + ('a' - 'A'); }

// Asks a free-form whole number until one from lowest to highest is typed;
// an unreadable answer or one outside gets the hint of the range enforced
// (which is not always the range the prompt shows).
int ask_whole_number(qv::Console& con, qv::Format<> prompt_fmt, int lowest, int highest) {
  for (;;) {
    con.write(prompt_fmt);
    int value = 0;
    if (con.read_free(value) && value >= lowest && value <= highest) return value;
    con.message(qv::whole_number_hint(lowest, highest));
  }
}

// The filter's settings: 1 pass, degree 3, 15 points unless changed. Passes
// are taken from 1 to 20 and degrees from 1 to 23; the points are made odd
// (an even count becomes the next odd one) and taken from 5 to 71. A degree
// the group can't hold is refused and the settings asked again.
void filter_dialogue(qv::Console& con, Readings& mass) {
  int passes = 1, degree = 3, points = 15;
  con.write(
      "//\" Digital filter will be 1 pass, fitting a 3rd degree polynomial\"/"
      "\"   every 15 points.  Do you want to change these settings?\"\\");
  const bool change = is_letter(con.read_letter(), 'Y');
  for (;;) {
    if (change) {
      passes = ask_whole_number(con, "//\" Enter the number of passes (1-10):  \"\\", 1, 20);
      degree = ask_whole_number(con, "//\" Enter the degree of the polynomial (1-10):  \"\\", 1, 23);
      for (;;) {
        con.write("//\" Enter the number of points in each group (odd, 7-21):  \"\\");
        int typed = 0;
        if (con.read_free(typed)) {
          points = 2 * (typed / 2) + 1;
          if (points >= 5 && points <= 71) break;
        }
        con.message("Type an odd number from 5 to 71; an even number is taken as the next odd one.");
      }
    }
    if (filter_moving(mass, passes, degree, points)) return;
    con.message("A polynomial of degree " + std::to_string(degree) + " needs more than " + std::to_string(degree) +
                " points in each group; " + std::to_string(points) + " were given.");
  }
}

// The whole-range fit: any degree the 25 coefficients hold (0 to 24).
void polynomial_dialogue(qv::Console& con, Readings& mass) {
  for (;;) {
    int degree = 0;
    con.write("//\" What degree polynomial do you want to use?  (7-21)  \"\\");
    if (!con.read_free(degree)) {
      con.message(qv::whole_number_hint(0, kMaxFitDegree));
      continue;
    }
    if (fit_whole_range(mass, degree)) return;
    con.message("The degree of the polynomial must be 0 to " + std::to_string(kMaxFitDegree) + "; " +
                std::to_string(degree) + " was given.");
  }
}

void smoothing_dialogue(qv::Console& con, Readings& mass) {
  con.write("//\"  Do you want this raw data smoothed?  \"\\");
  // Only "Y" or "y" is yes here: "1" means no.
  if (!is_letter(con.read_letter(), 'Y')) return;
  const bool filtered = qv::ask_letter_choice<bool>(con,
                                                    "//\" Do you want the data digitally filtered (F)\"/"
                                                    "\" or do you want to fit it with a polynomial? (P)  \"\\",
                                                    {{"F", true}, {"P", false}}, "Please answer F or P.");
  if (filtered) return filter_dialogue(con, mass);
  polynomial_dialogue(con, mass);
}

// The opened export shown, smoothed and put on the grid; typed is its name
// as typed.
qv::Checked<qv::Distribution> export_on_grid(qv::Console& con, const qv::OpenedFile& opened,
                                             const std::string& typed) {
  const std::string& file = opened.name;
  const qv::Checked<ExportHead> head = read_export_head(file, opened.lines);
  if (!head) return head.refusal();
  con.write("//\" The file called \",A30,\" contains the following headings:\"/", typed);
  con.write("10X,A41/10X,A41/10X,A41/10X,A51", head->headings[0], head->headings[1], head->headings[2],
            head->headings[3]);
  qv::Checked<Export> read = read_export_body(file, opened.lines, *head);
  if (!read) return read.refusal();
  qv::Checked<Export> ex = check_export(file, std::move(*read));
  if (!ex) return ex.refusal();
  smoothing_dialogue(con, ex->mass_pct);
  const qv::Checked<qv::Distribution> points = export_points(file, *ex);
  if (!points) return points.refusal();
  return to_grid(file, *points);
}

// One export from its name to its points on the grid. An export that can't
// be opened, read or converted is named with the reason, and the name and
// the shape factor are asked again.
struct Converted {
  float shape_factor = 0;
  qv::Distribution grid;
};

Converted convert_export(qv::Console& con) {
  for (;;) {
    // The shape factor is asked after every name, before the name is tried.
    std::string name;
    Converted out;
    const qv::OpenedFile opened = qv::ask_until_file_opens(
        con,
        [&]() -> std::optional<std::string> {
          name = qv::ask_file_name(con, "//\" Enter the full Sedigraph 5100\"/\"                S####.DAT file name : \"\\",
                                   30);
          out.shape_factor = qv::ask_shape_factor(con);
          return qv::trim_name(name);
        },
        "Type the name of the export file (S####.DAT).");
    const qv::Checked<qv::Distribution> grid = export_on_grid(con, opened, name);
    if (!grid) {
      con.message(grid.refusal().message);
      continue;
    }
    out.grid = *grid;
    return out;
  }
}

}  // namespace

void run(qv::Console& con) {
  qv::opening(con, "GRAVULO");
  if (!qv::ask_skip_remarks(con, qv::SkipRule::Strict)) show_introduction(con);
  do {
    const Converted c = convert_export(con);
    const std::string label =
        qv::ask_text(con, "///\" Enter a 12 character label to be included in the QV file: \"\\", 12);
    const std::string name = qv::NEXTNAME(con);
    const qv::DistTable table = qv::compute_table(c.grid.size, c.grid.cpft, c.grid.count, c.shape_factor);
    con.emit(qv::store_table(qv::trim_name(name), label, c.shape_factor, table));
    con.write("//\" This data has been stored in \",A20/", name);
  } while (qv::ask_yes_no(con, "///\" Do you want to enter another size distribution? \"\\"));
}

}  // namespace gravulo
