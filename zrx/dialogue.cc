/*
 * Conducts a ZRX session at the console: run shows the introduction, then repeats one_distribution
 * until the user stops. A distribution starts from a fitted QV file or from typed n and DL, and
 * either way yields a WorkingTable. The common questions complete Inputs, compute turns both into
 * a result, and the result is copied into Output for the screen and the new file. Questions repeat
 * until the answer is accepted, while a refusal by compute or check_writable ends just that
 * distribution. The shape factor is the one value kept between distributions, held in run and
 * passed down by reference.
 */
#include "zrx/dialogue.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/countline.h"
#include "common/dialogue_pieces.h"
#include "common/fields.h"
#include "common/qvfile.h"
#include "common/fatal.h"
#include "common/questions.h"
#include "common/banner.h"
#include "common/nextname.h"
#include "common/message_numbers.h"

namespace zrx {
namespace {

// A count line whose DL is below this counts as not fitted. The default DL of 0 falls under it, so
// no separate flag is needed for a file without a fit.
constexpr float kFitMissingBelow_um = 1.0E-4f;
// The limit itself is included: a shape factor of exactly 1.0 is asked for again, while 1.35 is
// taken without a question. The starting value 0 in run also falls under it, so it serves as "none
// yet".
constexpr float kShapeFactorAskAtOrBelow = 1.0f;

// A value with two decimals, for messages.
std::string two_decimals(double v) { return qv::fixed_for_message(v, 20, 2); }

// The four introductory screens; false when the user quits at the last.
bool show_introduction(qv::Console& con) {
  // The answers given at the end of this screen and the next two are ignored. The last screen is
  // the one whose prompt offers Q and whose answer is tested.
  qv::show_screen_lines(con, {
      "",
      "                    ZRX  version 2.0",
      "",
      "  Three rules hold throughout this version:",
      "",
      "  1. Calculated surface-area data are output increased for",
      "     non-sphericity by the shape factor of the distribution.",
      "",
      "  2. DATUMO asks for the shape factor and every QV data file carries",
      "     it, so ZRX asks for one only when none exists or the value listed",
      "     is 1.0 or less.",
      "",
      "  3. FITRON must have been run on every QV data file used here.",
      "",
      "  The measured data keep their shape in the output; only the part of",
      "  the curve below the finest measured size is extended along the",
      "  Z-V distribution.",
  });
  qv::end_screen(con);
  qv::show_screen_lines(con, {
      "",
      "  ZRX calculates the particle number density ZRX (particles per cm**3",
      "  of solids) and the interparticle spacing IPS of a powder in a slurry.",
      "",
      "  It uses a QV-type data file made with DATUMO, or the distribution",
      "  modulus n and the largest size DL of a Z-V distribution.",
      "",
      "  It asks for the values it needs as they are needed.",
      "",
      "  ZRX and IPS are tabulated at the end of the printout and at the end",
      "  of a new QV-type data file.",
  });
  qv::end_screen(con);
  qv::show_screen_lines(con, {
      "",
      "  You will need:",
      "",
      "     - the QV-file name, or DL and the distribution modulus n;",
      "     - the measured specific surface area in m**2/g;",
      "     - the particle density in g/cm**3;",
      "     - the shape factor (a table is shown when it is asked for);",
      "     - the solids content of the slurry.",
      "",
      "  The solids content is needed for IPS only. It may be given as",
      "  weight %, volume % or specific gravity. For a sample that is not a",
      "  slurry, enter a typical value.",
  });
  qv::end_screen(con);
  qv::show_screen_lines(con, {
      "",
      "  The output files can be used as input files of TRAVEN.",
      "",
      "  To run with known values of DL and n, answer DL at the first",
      "  question and type them.",
      "",
      "  A new distribution is first entered into a QV-file with DATUMO.",
      "  After FITRON has been run on that QV file, ZRX uses the DL and n",
      "  that FITRON calculated.",
  });
  const char c = qv::end_screen(con, "//20X,\" RETURN to continue,  Q to quit\"\\");
  return c != 'Q' && c != 'q';
}

// The text of the question and the letter table belong together: QV is matched through Q and DL
// through D, so another mode needs a different first letter as well as a new entry.
Mode ask_mode(qv::Console& con) {
  return qv::ask_letter_choice<Mode>(con,
                                     "/,/,10X,\" Do you want to run the ZRX calculation for an QV data file? \",/,"
                                     "10X,\" or do you want the ZRX for specific values of DL and n?\",/,/,"
                                     "10X,\"Enter QV for an QV file or DL if you already have the values : \"\\",
                                     {{"Q", Mode::QvFile}, {"D", Mode::DL}}, "Please answer QV or DL.");
}

// QV-file mode: asks for a file until one can be used, and gives its working
// table. None when the file has no fit (the FITRON message has been shown).
std::optional<WorkingTable> ask_fitted_file(qv::Console& con, Inputs& in, FitLine& fit, std::string& label,
                                            float& shape_factor) {
  // There are three ways on from here. A refused table asks for another file, a missing fit
  // returns nullopt and so ends this distribution, and an accepted table is returned.
  for (;;) {
    const qv::OpenedFile opened = qv::ask_until_file_opens(con, [&con]() -> std::optional<std::string> {
      // A blank name has been refused.
      return qv::trim_name(qv::ask_file_name(con, "/,/,15X,\" Enter the full QV####.EXT file name : \"\\", 30,
                                             qv::BlankName::Refused));
    });
    // Both references point into opened, which lives for one pass of the loop. Whatever must
    // outlast the pass is copied into in, fit and label below.
    const std::string& path = opened.name;
    const std::vector<std::string>& lines = opened.lines;
    // The label is shown once the header line is read, before the count line
    // and rows, so a file that then fails to read has been named on screen.
    if (!lines.empty()) {
      // A header that can't be parsed isn't reported here; the label is just not shown, and
      // read_fitted_file goes through the same lines next.
      if (const std::optional<qv::QvHeader> header = qv::parse_header(lines.front()))
        con.write("/,/,10X,\" Distribution is labeled: \",A12,/,/", header->label);
    }
    // A FileFormatError thrown here isn't caught in this loop, so a badly laid out file leaves the
    // dialogue altogether instead of leading to the next file question.
    const FittedFile file = read_fitted_file(path, lines);
    // The header's shape factor is the run's from here on, also when the file
    // turns out to have no fit: a following DL-mode distribution keeps it.
    shape_factor = file.shape_factor;
    // Above 20 the value is no shape factor (a hand-edited header, say): it
    // is asked for, as when the file has none.
    if (shape_factor > qv::kLargestShapeFactor) {
      // The message has to come before the reset, since it quotes the value. With 25.00 in the
      // header the user sees 25.00, then the factor becomes 0, and one_distribution asks for it
      // because 0 is not above 1.
      con.message(qv::shape_factor_out_of_range(path, two_decimals(shape_factor)));
      shape_factor = 0;
    }
    // This test comes before qv_mode_table, so a file without a fit gets the advice to run FITRON
    // and not a complaint about its DL or n.
    if (file.fit.dl_um < kFitMissingBelow_um) {
      con.write(
          "/,/,\"           You MUST run FITRON before you can run ZRX.\",/,/,"
          "\"      Run all QV files through the least squares routine and\",/,"
          "\"      then return to the ZRX program.\",/,/");
      return std::nullopt;
    }
    // The measured rows and the fitted DL and n go in together; the refusal can concern either,
    // which is why the file name is passed on to refusal_text.
    qv::Checked<WorkingTable, Problem> table = qv_mode_table(file, file.fit.dl_um, file.fit.n);
    if (!table) {
      con.message(refusal_text(table.refusal(), path));
      continue;
    }
    // The caller's variables are filled after the table has been accepted, so a refused file
    // leaves no values behind in them. The shape factor is the exception: it was already replaced
    // above.
    in.measured = file;
    in.dl_um = file.fit.dl_um;
    in.n = file.fit.n;
    fit = file.fit;
    label = file.label;
    return std::move(*table);
  }
}

// DL mode: asks for n and DL until they give a working table.
WorkingTable ask_dl_and_n(qv::Console& con, Inputs& in, std::string& label) {
  // The loop ends when dl_mode_table accepts the pair. Both numbers are asked for again after a
  // refusal, since the fault may lie in their combination.
  for (;;) {
    float n = 0, dl = 0;
    // The user types n first and DL second, but dl_mode_table takes DL first. Typing "0.37, 100"
    // gives n = 0.37 and dl = 100, passed on as (100, 0.37); swapping them would still compile, as
    // both are floats.
    qv::ask_free_hinted(con, "/,/,20X,\" Enter distribution modulus n and DL : \"\\",
                        "Type n and then DL in um, separated by commas or blanks.", n, dl);
    qv::Checked<WorkingTable, Problem> table = dl_mode_table(dl, n);
    if (table) {
      in.n = n;
      in.dl_um = dl;
      // The label is asked for after the values are accepted, so a user who has to retype n and DL
      // isn't asked for it twice.
      label = qv::ask_text(con, "/,/,\" Enter a 12 character short label for this file: \"\\", 12);
      return std::move(*table);
    }
    // Without a file name refusal_text picks the wording for typed values, which doesn't send the
    // user back to FITRON.
    con.message(refusal_text(table.refusal()));
  }
}

// Asks for one value until it is accepted by check; hint is written after
// an answer that is no number.
template <class Check>
float ask_checked(qv::Console& con, qv::Format<> prompt, std::string_view hint, Check check) {
  // Two kinds of bad answer are kept apart: ask_free_hinted deals with text that is no number, and
  // check judges the number. The check must return a Problem that refusal_text has words for, as
  // that text is shown before asking again.
  for (;;) {
    float v = 0;
    qv::ask_free_hinted(con, prompt, hint, v);
    const qv::Checked<void, Problem> checked = check(v);
    if (checked) return v;
    con.message(refusal_text(checked.refusal()));
  }
}

SlurryUnit ask_slurry_unit(qv::Console& con) {
  return qv::ask_letter_choice<SlurryUnit>(con,
                                           "/,/,\" Enter the solids content of the slurry:\",/,/,"
                                           "\"        Enter  W    for Weight %,\",/,"
                                           "\"          or   V    for Volume %,\",/,"
                                           "\"          or   S    for Specific Gravity.\",/,/,"
                                           "\"        Which set of units will you use?  (W,V, or S) : \"\\",
                                           {{"W", SlurryUnit::Weight},
                                            {"V", SlurryUnit::Volume},
                                            {"S", SlurryUnit::SpecificGravity}},
                                           "Please answer W, V or S.");
}

// The order matters: the density must be known before the solids content, because check_slurry
// judges the slurry against it. For a powder of 2.5 g/cm**3, for instance, the prompt's upper
// limit for the specific gravity is 2.5.
void ask_common_inputs(qv::Console& con, Inputs& in) {
  in.ssa_m2_per_g = ask_checked(
      con, "/,/,5X,\" Enter the measured Specific Surface Area (SSA) in m**2/g : \"\\",
      "Type the surface area in m**2/g, a number above 0.",
      [](float v) -> qv::Checked<void, Problem> {
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused together with 0 and negative values. The density checks below work the same way.
        if (!(v > 0)) return Problem::NonPositiveSurfaceArea;
        return {};
      });
  in.rho_g_per_cc =
      ask_checked(con, "/,/,15X,\" Enter the Particle Density in g/cm**3 : \"\\",
                  "Type the density in g/cm**3, a number above 1 and at most 25.",
                  [](float v) -> qv::Checked<void, Problem> {
                    // A density of exactly 1 is refused, while one equal to kMaxParticleDensity
                    // passes. The hint above and the text in refusal_text spell out 25 as plain
                    // words, so a change of the constant has to be made there too.
                    if (!(v > 1)) return Problem::DensityNotAboveLiquid;
                    if (!(v <= kMaxParticleDensity)) return Problem::DensityTooHigh;
                    return {};
                  });
  in.unit = ask_slurry_unit(con);
  // The lambda is called on the spot to choose the prompt once, before the loop. The specific
  // gravity case leaves the switch and takes the final return, so a path without a return value
  // can't arise.
  const qv::Format<> prompt = [&]() -> qv::Format<> {
    switch (in.unit) {
      case SlurryUnit::Weight:
        return "/,/,10X,\" Enter the solids content in weight % solids : \"\\";
      case SlurryUnit::Volume:
        return "/,/,10X,\" Enter the solids content in volume % solids : \"\\";
      case SlurryUnit::SpecificGravity:
        break;
    }
    return "/,/,10X,\" Enter the specific gravity of the slurry : \"\\";
  }();
  const std::string_view hint = [&]() -> std::string_view {
    switch (in.unit) {
      case SlurryUnit::Weight:
        return "Type the weight % solids, a number above 0 and at most 100.";
      case SlurryUnit::Volume:
        return "Type the volume % solids, a number above 0 and at most 100.";
      case SlurryUnit::SpecificGravity:
        break;
    }
    return "Type the specific gravity, a number above 1 and at most the particle density.";
  }();
  // Filled by the accepted answer, the one way out of the loop below, so the summary after it
  // doesn't print an unset slurry.
  Slurry s;
  for (;;) {
    float v = 0;
    qv::ask_free_hinted(con, prompt, hint, v);
    // One typed number becomes all three measures of the slurry here. The typed value is kept as
    // well, and it means something only together with in.unit.
    if (const qv::Checked<Slurry, Problem> slurry = check_slurry(in.unit, v, in.rho_g_per_cc)) {
      in.slurry_value = v;
      s = *slurry;
      break;
    }
    // The refusal is replaced by a text naming the range for the chosen unit; refusal_text has one
    // sentence for SlurryOutOfRange that gives no limits.
    switch (in.unit) {
      case SlurryUnit::Weight:
        con.message("The weight % solids must be above 0 and at most 100.");
        break;
      case SlurryUnit::Volume:
        con.message("The volume % solids must be above 0 and at most 100.");
        break;
      case SlurryUnit::SpecificGravity:
        con.message("The specific gravity must be above 1 and at most the particle density.");
        break;
    }
  }
  con.write(
      "/,/,15X,\"     For this slurry:\",/,/,"
      "15X,\"      weight percent solids = \",F6.2,\"wt%\",/,"
      "15X,\"      volume percent solids = \",F6.2,\"vol%\",/,"
      "15X,\"           specific gravity = \",F6.3",
      s.weight_pct, s.volume_pct, s.specific_gravity);
}

// Shows the table, results and IPS table on the screen, then creates the
// file as new (never over an existing one).
void store_output(qv::Console& con, const Output& o) {
  // Screen and file are both made from the same Output, so they show the same results. The lines
  // are built before anything is shown, leaving just the writing itself for the end.
  const std::vector<std::string> lines = output_file_lines(o);
  con.emit(output_screen(o));
  qv::write_new_file(qv::trim_name(o.file_name), lines);
}

// One distribution, from the mode question to the stored file.
void one_distribution(qv::Console& con, float& shape_factor) {
  // Inputs, fit and label start afresh for each distribution, so nothing typed earlier carries
  // over except through shape_factor. A return before NEXTNAME leaves no output file and takes no
  // name.
  Inputs in;
  FitLine fit;  // the input count line's values, 0 unless a fitted file is read
  std::string label;
  in.mode = ask_mode(con);
  WorkingTable table;
  if (in.mode == Mode::QvFile) {
    std::optional<WorkingTable> fitted = ask_fitted_file(con, in, fit, label, shape_factor);
    // The user has already been told to run FITRON; returning here leads straight to run's
    // question about another distribution.
    if (!fitted) return;
    table = std::move(*fitted);
  } else {
    table = ask_dl_and_n(con, in, label);
  }
  // Asked after the table is settled, so the user doesn't type measured values for a file or a DL
  // that is then refused.
  ask_common_inputs(con, in);
  // In DL mode the shape factor of the previous distribution stays in force.
  if (shape_factor <= kShapeFactorAskAtOrBelow) shape_factor = qv::ask_shape_factor(con);
  // Taken after the possible question, so compute uses the answer just given. The question stored
  // it through the reference, which also makes it available to the next distribution.
  in.shape_factor = shape_factor;

  const Outcome outcome = compute(in, table);
  if (!outcome) {
    con.message(refusal_text(outcome.refusal()));
    return;
  }

  Output out;
  out.mode = in.mode;
  out.label = label;
  out.shape_factor = shape_factor;
  out.ssa_m2_per_g = in.ssa_m2_per_g;
  out.rho_g_per_cc = in.rho_g_per_cc;
  out.dl_um = in.dl_um;
  out.n = in.n;
  out.fit = fit;
  out.result = *outcome;
  // The IPS table rests on the computed porosity and volume surface area, so it can't be made
  // before compute has succeeded. The slurry typed by the user plays no part in it.
  out.ips = ips_table(in.rho_g_per_cc, outcome->porosity_fraction, outcome->vsa_m2_per_cc);
  // Checked before a name is handed out, so that a refusal leaves the counter.
  if (const qv::Checked<void> writable = check_writable(out); !writable) {
    con.message(writable.refusal().message);
    return;
  }
  // The name is kept as handed out for the stored line, while the trimmed copy is the one used as
  // a path.
  out.file_name = qv::NEXTNAME(con);
  const std::string path = qv::trim_name(out.file_name);
  // Tested before store_output, so a name already in use is found before any results are shown.
  qv::stop_if_name_taken(path, "The file " + path +
                                   " exists already and is not overwritten; the counter in "
                                   "QVNAME.DAT has moved on, so running ZRX again uses the next name.");
  store_output(con, out);
  // This is a notice, not a refusal: the file is already written and stays. By the relation in the
  // message, 10 m**2/g at 2.5 g/cm**3 with shape factor 1.25 means 20 m**2/cm**3 to be met.
  if (!surface_area_met(out.result)) {
    con.message("The distribution can't give the measured volume surface area of " +
                two_decimals(out.result.vsa_m2_per_cc) + " m**2/cm**3 (SSA x density / SF): its table gives " +
                two_decimals(out.result.total_sa_m2_per_cc) + ", and the results above are those of that table.");
  }
}

}  // namespace

// The lines are read twice: read_qv_points gives the header and rows, then the count line is read
// again for the fitted values. A fit of 0 isn't an error here; ask_fitted_file decides what it
// means.
FittedFile read_fitted_file(const std::string& path, const std::vector<std::string>& lines) {
  const qv::QvPoints points = qv::read_qv_points(path, lines);
  FittedFile f;
  f.label = points.header.label;
  f.shape_factor = points.header.shape_factor;
  // The cast limits the assignment to the Distribution part of f, so the label and shape factor
  // set above stay as they are.
  static_cast<qv::Distribution&>(f) = points;
  if (const auto err = qv::read_fitted_count_line(lines.at(1), f.fit, qv::FitMark::NotNeeded)) {
    throw qv::FileFormatError(path, 2,
                              "the count line has \"" + err->text + "\" in column " +
                                  std::to_string(err->column) + " where a number belongs");
  }
  // The Ds field's five characters, copied as they stand into the output.
  constexpr qv::FieldSpan ds = qv::field_spans<5>(qv::kFittedCountLineFormat)[2];
  // This is a view into lines[1], not a copy, so it is good only while lines exists; format_a
  // gives ds_text its own text.
  const std::string_view count_line = lines[1];
  // The length test guards substr, which throws when the start lies beyond the end. A count line
  // that stops before the Ds field gives an empty text instead.
  f.fit.ds_text = qv::format_a(count_line.size() > ds.first ? count_line.substr(ds.first, ds.width) : "",
                               static_cast<int>(ds.width));
  return f;
}

// An empty file name stands for typed values. Two problems can arise in both modes and have a
// wording for each, NonPositiveModulus and SeveralSizesAt100; the other texts have one form.
std::string refusal_text(Problem p, const std::string& file) {
  switch (p) {
    case Problem::NonPositiveModulus:
      return file.empty() ? "The distribution modulus n must be greater than 0."
                          : "The distribution modulus n on the count line of " + file +
                                " is not above 0: run FITRON on it again.";
    case Problem::DlTooSmall:
      return "DL must be greater than 0.0004 um, the smallest size Ds.";
    case Problem::TooFewPoints:
      return file + " has fewer than 3 rows; ZRX needs at least 3 measured sizes.";
    case Problem::BadSizes:
      return "The sizes in " + file + " must be above 0 and rise from each row to the next.";
    case Problem::BadCpft:
      return "The CPFT values in " + file + " must lie between 0 and 100 and must not fall from one row to the next.";
    case Problem::FinestCpftIs100:
      return "The finest size in " + file + " has CPFT 100: there is nothing below it to extend.";
    case Problem::DlNotAboveFinestSize:
      return "The fitted DL in " + file + " is not above its finest size: run FITRON on it again.";
    case Problem::SeveralSizesAt100:
      return file.empty() ? "These values put CPFT 100 at three or more grid sizes; the porosity can't be found."
                          : "Three or more sizes of " + file +
                                ", extended with its fitted n and DL, come to CPFT 100; the porosity can't be found.";
    case Problem::NoMaterial:
      return "These values leave no material on the size grid, 4760 um and below: DL is too large, or n too "
             "close to 0.";
    case Problem::NonPositiveSurfaceArea:
      return "The specific surface area must be greater than 0.";
    case Problem::DensityNotAboveLiquid:
      return "The particle density must be greater than 1 g/cm**3, the density of the liquid.";
    case Problem::DensityTooHigh:
      return "The particle density must be at most 25 g/cm**3; no solid is denser than about 23.";
    case Problem::SlurryOutOfRange:
      return "No slurry of this powder has that solids content.";
    case Problem::NotFinite:
      return "These values give no result that can be written; please check them.";
  }
  // Reached only by a Problem without a case above. The switch has no default, so compilers that
  // check for it can warn when a new enumerator is left out.
  return "";
}

// Quitting at the last introduction screen returns before any distribution is started. The loop
// tests at its end, so the first distribution runs without the "another" question.
void run(qv::Console& con) {
  qv::opening(con, "ZRX");
  if (!qv::ask_skip_remarks(con, qv::SkipRule::Strict)) {
    if (!show_introduction(con)) return;
  }
  float shape_factor = 0;  // carried from one distribution to the next
  do {
    con.clear();
    one_distribution(con, shape_factor);
  } while (qv::ask_yes_no(con, "/,/,\" Do you want to calculate ZRX for another distribution? \"\\"));
}

}  // namespace zrx
