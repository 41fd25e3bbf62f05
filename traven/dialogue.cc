/*
 * Holds the program's conversation from the opening remarks to the last mixture. Control runs from
 * the setup questions, through the search that the chosen mode calls for, to the mixing loop. The
 * setup fills one BlendSetup, whose grid receives the distributions one by one; its blend span is
 * fixed once they are all loaded, and the searches and the mixing loop then read that same grid. A
 * bad answer is met with a message and the question again, while an unreadable data file raises an
 * exception. Arrays over distributions are indexed from 1.
 */
#include "traven/dialogue.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/dialogue_pieces.h"
#include "common/fields.h"
#include "common/qvfile.h"
#include "traven/blend.h"
#include "traven/closest_dialogue.h"
#include "traven/search_dialogue.h"
#include "traven/target_curve.h"
#include "common/fatal.h"
#include "common/questions.h"
#include "common/banner.h"
#include "common/nextname.h"
#include "common/screentable.h"
#include "common/message_numbers.h"

namespace traven {

namespace {

// Blend files carry the porosity on their short row and the average shape
// factor on their header line.
constexpr qv::QvLayout kBlendLayout{.short_row_porosity = true, .sf_text = "AveSF="};

// Strips blanks at both ends but not tabs; text of blanks alone, or none, gives an empty string.
std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Whether the percentage typed for distribution k is taken, or why not: with
// the ones typed before it, it would take the blend above 100 %
// and leave the last distribution a negative share. The percentages are read
// as single-precision numbers, so a set that makes exactly 100 as typed
// (33.3, 33.3, 33.4) may total a few millionths of a percent more; that much
// is let pass.
qv::Checked<void> check_total(double typed_before, float typed, int k) {
  constexpr double kRounding = 0.0001;  // percent; a 100 % total is rounded by 0.000006 at most
  const double total = typed_before + typed;
  if (total <= 100 + kRounding) return qv::passed();
  // With 60 typed before and 50 now, the total is 110 and the message offers 40. The earlier
  // entries may themselves total a hair over 100 thanks to the rounding allowance; the max then
  // makes the offer 0 rather than a negative number.
  const double most = std::max(0.0, 100 - typed_before);
  return qv::Refusal{"These percentages total " + qv::fixed_for_message(total, 9, 2) + "; distribution #" +
                     qv::record("I2", k) + " can take " + qv::fixed_for_message(most, 9, 2) + " at most."};
}

}  // namespace

// The text is written as format strings: a slash ends a line, a double slash also leaves a blank
// one, and the inner quotes enclose what is printed. When rewording, keep the slash between two
// quoted pieces or they run together on one line.
void show_remarks(qv::Console& con) {
  con.write(
      "\" TRAVEN blends up to ten particle size distributions and tabulates\"/"
      "\" the blends.  Two types of distribution can be mixed:\"//"
      "\"    1.  Experimental data, tabulated in QV-type files written by\"/"
      "\"        DATUMO or by other programs in the same layout.\"//"
      "\"    2.  Theoretical distributions\"/"
      "\"        following the Zentra-Volm ( Z-V ) equation:\"//"
      "\"                 CPFT/100 = (D**n - Ds**n)/(DL**n - Ds**n)\"//"
      "\"        with DL the largest size, Ds the smallest size (um)\"/"
      "\"        and n the distribution modulus.\"//"
      "\" All distributions are put onto one fourth-root-of-two size grid\"/"
      "\" before they are blended.\"/"
      "\" Particle sizes can be 3360 um and finer.\"");
  qv::end_screen(con);

  con.write(
      "\" TRAVEN has four modes.\"//"
      "\" Mode 1, the target search, blends the distributions in every\"/"
      "\" combination of the increment you choose, within the limits you\"/"
      "\" set for each, and keeps\"/"
      "\" the 20 compositions closest to the target specified.\"/"
      "\" The target is a specific surface area (SSA) or a particle number\"/"
      "\" density (ZRX); the SSA and ZRX of each distribution are taken\"/"
      "\" from its file.\"/"
      "\" Only QV type files can be used with this option.\"//"
      "\" Mode 2, the densest packing search, finds the minimum possible\"/"
      "\" porosity with an algorithm developed by Zentra & Volm and keeps\"/"
      "\" the twenty best packing compositions.  Experimental and Z-V\"/"
      "\" distributions can both be used.\"//"
      "\" Mode C, the closest blend, keeps the 20 compositions whose CPFT\"/"
      "\" lies closest to a target curve (Z-V, or from a QV data file) and\"/"
      "\" also gives the best composition with real-valued percentages.\"//"
      "\" After the lists of modes 1, 2 and C, TRAVEN continues to mode 3.\"");
  qv::end_screen(con);

  con.write(
      "\" Mode 3 tabulates mixtures of the distributions: you type the\"/"
      "\" percentage of each, and TRAVEN shows the blend's table (CPFT,\"/"
      "\" % in class, surface area, calculated porosity, number of\"/"
      "\" particles).  You can mix as often as you want.\"//"
      "\" Each mixture can be stored in a data file of the same format as\"/"
      "\" the files DATUMO writes, under the next name from QVNAME.DAT.\"//"
      "\" A file made by another program, holding only its label, count,\"/"
      "\" sizes and CPFTs, is completed by loading it, mixing 100 % of it\"/"
      "\" with 0 % of another distribution, and storing the mixture.\"");
  qv::end_screen(con);

  con.write(
      "\" Blends of distributions with different shape factors:\"//"
      "\" The surface areas in the blend file are correct, since the\"/"
      "\" particles of each distribution keep their own shape factor, but\"/"
      "\" the shape factor on the file's first line is an average (AveSF).\"/"
      "\" Such a file cannot be reproduced by running it through ZRX or\"/"
      "\" KOLVER: run ZRX first on the single distributions, TRAVEN last.\"//"
      "\" The SSA data in the QV tables is corrected for shape factor.\"");
  qv::end_screen(con);
}

// What the experimental-or-Z-V questions and the Z-V parameter questions
// take, said before they are asked again.
constexpr std::string_view kExperimentalOrZvHint = "Please answer E or Z.";
constexpr std::string_view kZentraVolmHint = "Type DL and Ds in um and then n, separated by commas or blanks.";

// Single precision, in the order in which the prompts ask for the three values.
struct ZentraVolmParameters {
  float dl = 0, ds = 0, n = 0;
};

// Asks for DL, Ds and n (the prompt written by write_prompt) until they read
// and check(dl, ds, n) takes them; a refusal is shown before asking again.
template <class WritePrompt, class Check>
ZentraVolmParameters ask_zentra_volm_parameters(qv::Console& con, WritePrompt write_prompt, Check check) {
  for (;;) {
    // A fresh set for each try, so nothing from a line that was only partly read carries over into
    // the next one.
    ZentraVolmParameters p;
    write_prompt();
    if (!con.read_free(p.dl, p.ds, p.n)) {
      con.message(kZentraVolmHint);
      continue;
    }
    // The check may do more than test: load_zentra_volm also places the distribution on the grid
    // in it. It runs once for each answer that reads, and the loop ends at the first one it
    // accepts.
    const qv::Checked<void> taken = check(p.dl, p.ds, p.n);
    if (taken) return p;
    con.message(taken.refusal().message);
  }
}

// Asks an experimental-or-Z-V question (its prompt written by write_prompt)
// until the answer is one of its letters; true for Z-V.
template <class WritePrompt>
bool ask_experimental_or_zentra_volm(qv::Console& con, WritePrompt write_prompt) {
  return qv::ask_letter_choice<bool>(con, write_prompt, {{"Z1", true}, {"E0", false}}, kExperimentalOrZvHint);
}

// The mode decides what setup_dialogue asks next: a target value for S and Z, a target curve for
// C, and no increment or limits for M.
Mode ask_mode(qv::Console& con) {
  return qv::ask_letter_choice<Mode>(con,
                                     "//\" Do you want to find the composition for a target SSA      (S)\"/"
                                     "\"                                  or for a target ZRX      (Z)\"/"
                                     "\"             or for the densest packing distribution?      (D)\"/"
                                     "\"             or for the blend closest to a target curve?   (C)\"/"
                                     "\"             or do you only want to mix distributions?     (M) : \"\\",
                                     {{"M", Mode::MixOnly},
                                      {"Z", Mode::TargetZrx},
                                      {"S", Mode::TargetSsa},
                                      {"D", Mode::DensestPacking},
                                      {"C", Mode::ClosestCurve}},
                                     "Please answer S, Z, D, C or M.");
}

double ask_zrx_target(qv::Console& con) {
  for (;;) {
    con.write(
        "//\" Enter target ZRX using D-type scientific notation.\"//"
        "\"   (  for example, enter 1.25D15 which\"/"
        "\"    corresponds to 1.25X10**15)       \"/"
        "44X,\"Target ZRX : \"\\");
    // The number as typed: 2D15 is 2 x 10**15, 125 is 125.
    double target = 0;
    // Read as text and parsed into a double, which takes the D exponent and keeps more digits than
    // the single-precision SSA target does. No range is tested here.
    if (qv::parse_number(con.read_text(20), target)) return target;
    con.message("Type a number, such as 1.25D15.");
  }
}

float ask_ssa_target(qv::Console& con) {
  float target = 0;
  qv::ask_free(con, "//\" Enter target Specific Surface Area ( m**2/cc ) : \"\\", target);
  return target;
}

int ask_increment(qv::Console& con) {
  int increment = 0;
  for (;;) {
    con.write(
        "//\"    All combinations will be blended in increments of\"/"
        "\"      1,2,5,10,20,25,or 50 %.  The more distributions blended\"/"
        "\"      and the smaller this number, the longer the calculation\"/"
        "\"      will take.  \"//"
        "10X,\"Desired increment percent (1,2,5,10,20,25,50) is : \"\\");
    // The read comes first in the condition, so the value is tested only when the line could be
    // read. The accepted values each divide 100, so a lattice from 0 to 100 % has whole steps: 25
    // gives 0, 25, 50, 75 and 100. The prompt and the hint repeat this list and must change with
    // it.
    if (con.read_free(increment) && (increment == 1 || increment == 2 || increment == 5 || increment == 10 ||
                                     increment == 20 || increment == 25 || increment == 50))
      break;
    con.message(qv::one_of_hint({1, 2, 5, 10, 20, 25, 50}));
  }
  // Said here, once the increment is known, because the limits themselves are asked for later,
  // after each distribution is loaded.
  con.write(
      "//8X,\"After each distribution is designated, you will be asked for\"/"
      "8X,\"the range of percentages it may take in the blends.  The range\"/"
      "8X,\"can be anywhere between 0 % and 100 %, in multiples of the\"/"
      "8X,\"increment of \",I2,\"% which you just specified.  For example,\"/"
      "8X,\"to limit a material to 10 % to 35 %, enter 10,35; to fix it\"/"
      "8X,\"at exactly 35 %, enter 35,35.  With an increment other than\"/"
      "8X,\"1 % you MUST specify values which are multiples of that per\"/"
      "8X,\"centage.\"/"
      "8X,\"Limits will be requested after you designate the distribution.\"",
      increment);
  return increment;
}

int ask_distribution_count(qv::Console& con) {
  for (;;) {
    int n = 0;
    con.write("//\" Enter the number of distributions to be mixed (2-10): \"\\");
    // The upper bound protects the arrays over distributions, which have kMaxDistributions + 1
    // elements with element 0 unused. The prompt spells the range out as text, so it doesn't
    // follow a change of the constant.
    if (con.read_free(n) && n >= 2 && n <= kMaxDistributions) return n;
    con.message(qv::whole_number_hint(2, kMaxDistributions));
  }
}

namespace {

// Distribution k from a QV data file, or (as_target) the target curve into
// column k of a grid of its own: the same file checks and placement, its own
// prompt and label line, and no shape factor.
void load_file(qv::Console& con, BlendGrid& grid, int k, bool as_target) {
  // Each pass deals with one file. A file whose count or placement is refused leads to a message
  // and a new file name for the same k; a header or row that can't be read throws instead and
  // leaves the loop.
  for (;;) {
    const qv::OpenedFile opened = qv::ask_until_file_opens(con, [&]() -> std::optional<std::string> {
      if (as_target) {
        con.write("//\" Enter the full QV####.EXT file name\"/26X,\"for the target curve : \"\\");
      } else {
        con.write("//\" Enter the full QV####.EXT file name\"/26X,\"for dist #\",I2,\" : \"\\", k);
      }
      const std::optional<std::string> typed = qv::read_file_name(con, 30, qv::BlankName::Refused);
      if (!typed) return std::nullopt;  // too long or blank: said so, asked again
      return trim(*typed);
    });
    const std::string& name = opened.name;
    const std::vector<std::string>& lines = opened.lines;

    const std::optional<qv::QvHeader> header =
        lines.empty() ? std::nullopt : qv::parse_header(lines.front());
    if (!header) {
      // Called for the exception it may throw, not for its result. If it finds nothing to object
      // to, the throw below reports the header line.
      qv::read_qv_points(name, lines);  // names the line that can't be read
      throw qv::FileFormatError(name, 1, "the header line can't be read");
    }
    if (as_target) {
      con.write("//\" The target curve is labeled: \",A12", header->label);
    } else {
      con.write("//\" Distribution #\",I2,\" is labeled: \",A12", k, header->label);
    }

    // Counts the grid can't hold are refused before the rows are read.
    if (lines.size() >= 2) {
      // A count line that doesn't parse is not refused here; it goes on to read_qv_points. A count
      // of 1 parses but is too small, so another file is asked for.
      if (const std::optional<int> count = qv::parse_count(lines[1]);
          count && (*count < 2 || *count > qv::kMaxPoints)) {
        con.message(name + " can't be loaded: its count line gives " + std::to_string(*count) +
                    " rows; a distribution needs 2 to 100.");
        continue;
      }
    }
    const qv::QvPoints points = qv::read_qv_points(name, lines);
    // Only an accepted placement reaches widen_span below, so a refused file leaves the blend span
    // as it was.
    const qv::Checked<Placement> placed = place_points(grid, k, points);
    if (!placed) {
      con.message(name + " can't be loaded: " + placed.refusal().message);
      continue;
    }
    if (as_target) return;  // the target doesn't widen the blend span
    widen_span(grid, *placed);
    // The target searches work from these two values. That is why setup_dialogue doesn't offer Z-V
    // distributions in those modes: load_zentra_volm sets neither.
    grid.ssa[k] = points.header.ssa;
    grid.zrx[k] = points.header.zrx;
    grid.shape_factor[k] = points.header.shape_factor;
    // A hand-made file has no shape factor (a blank field reads as 0).
    if (!(grid.shape_factor[k] >= qv::kSmallestShapeFactor && grid.shape_factor[k] <= qv::kLargestShapeFactor)) {
      // The range test is written as a negation so that a NaN, which fails both comparisons, is
      // also sent to the question.
      con.message(qv::shape_factor_out_of_range(name, qv::fixed_for_message(grid.shape_factor[k], 20, 2)));
      // The typed factor replaces the one in the grid only; the data file is left as it is.
      grid.shape_factor[k] = qv::ask_shape_factor(con);
    }
    return;
  }
}

}  // namespace

void load_experimental(qv::Console& con, BlendGrid& grid, int k) { load_file(con, grid, k, false); }

// Returns the curve over the whole size grid, because no distribution is loaded yet and the blend
// span is still unknown. setup_dialogue cuts it to the span afterwards.
qv::Column ask_target_curve(qv::Console& con) {
  const bool zentra_volm = ask_experimental_or_zentra_volm(
      con, [&] { con.write("//\" Will the target curve be experimental (E) OR Z-V (Z) ? \"\\"); });
  // A grid of its own with one column, so the target never mixes with the distributions to be
  // blended. For a Z-V target it supplies the grid sizes.
  BlendGrid scratch = new_blend_grid(1);
  if (!zentra_volm) {
    load_file(con, scratch, 1, true);
    return scratch.cpft[1];
  }
  // Declared outside the asking loop, so one variable serves all the tries rather than starting
  // anew with each.
  int n_refusals = 0;
  const ZentraVolmParameters p = ask_zentra_volm_parameters(
      con, [&] { con.write("//\" Enter DL,Ds,n for the Z-V target curve (Ds = 0: Andreasen) : \"\\"); },
      [&](float dl, float ds, float n) { return check_target_zentra_volm(dl, ds, n, n_refusals); });
  return target_zentra_volm(scratch.size, p.dl, p.ds, p.n);
}

void load_zentra_volm(qv::Console& con, BlendGrid& grid, int k) {
  int n_refusals = 0;
  Placement placed;
  // The returned parameters are not needed: by the time the call returns, the check has put the
  // distribution into column k and kept its placement.
  ask_zentra_volm_parameters(
      con, [&] { con.write("//\" Enter DL,Ds,n for Z-V distribution #\",I2,\" : \"\\", k); },
      [&](float dl, float ds, float n) {
        // The parameters are tested on their own before they are tried on the grid. A refusal from
        // either step goes back as the check's result, so its message is shown and the question is
        // put again.
        if (qv::Checked<void> taken = check_zentra_volm(dl, ds, n, n_refusals); !taken) return taken;
        const qv::Checked<Placement> on_grid = place_zentra_volm(grid, k, dl, ds, n);
        if (!on_grid) return qv::Checked<void>(on_grid.refusal());
        // Reached only when both steps pass, which also ends the asking, so the placement kept is
        // that of the accepted parameters.
        placed = *on_grid;
        return qv::passed();
      });
  // The span is widened after the asking has ended, so refused parameters have no part in it.
  widen_span(grid, placed);
  // There is no file to take a shape factor from, so it is always asked for here.
  grid.shape_factor[k] = qv::ask_shape_factor(con);
}

// The order of questions matters: the mode selects the rest, the increment must be known before
// limits are normalised, and the count sizes the grid before anything is loaded into it.
BlendSetup setup_dialogue(qv::Console& con) {
  BlendSetup setup;
  setup.mode = ask_mode(con);
  if (setup.mode == Mode::TargetZrx) setup.zrx_target = ask_zrx_target(con);
  if (setup.mode == Mode::TargetSsa) setup.ssa_target = ask_ssa_target(con);
  qv::Column full_target{};
  if (setup.mode == Mode::ClosestCurve) full_target = ask_target_curve(con);
  // Mixing alone has no lattice to search, so the increment and the limits are neither asked for
  // nor set in that mode.
  const bool searching = setup.mode != Mode::MixOnly;
  if (searching) setup.increment = ask_increment(con);
  const int n = ask_distribution_count(con);
  setup.grid = new_blend_grid(n);

  for (int k = 1; k <= n; ++k) {
    bool zentra_volm = false;
    // In the SSA and ZRX modes the question is skipped and the flag stays false, so those
    // distributions come from files, which carry the values the search needs.
    if (setup.mode == Mode::DensestPacking || setup.mode == Mode::ClosestCurve || setup.mode == Mode::MixOnly) {
      zentra_volm = ask_experimental_or_zentra_volm(
          con, [&] { con.write("//\" Will distribution #\",I2,\" be experimental (E) OR Z-V (Z) ? \"\\", k); });
    }
    at(setup.zentra_volm, k) = zentra_volm;
    if (zentra_volm) {
      load_zentra_volm(con, setup.grid, k);
    } else {
      load_experimental(con, setup.grid, k);
    }
    if (searching) {
      int lower = 0, upper = 0;
      qv::ask_free(con, "//\" Enter lower and upper percentage limits for this distribution : \"\\",
                   lower, upper);
      // The limits are stored as normalised to the increment, not as typed, and the searches see
      // only these.
      const Limits limits = normalise_limits(lower, upper, setup.increment);
      setup.lo[k] = limits.lower;
      setup.hi[k] = limits.upper;
    }
  }
  // Must come after the loop, since each load may still widen the span, and before the target is
  // cut, which uses the first and npts it leaves in the grid.
  fix_blend_span(setup.grid);
  if (setup.mode == Mode::ClosestCurve) setup.target = target_on_span(full_target, setup.grid.first, setup.grid.npts);
  return setup;
}

// Call it on a finished setup, since npts and the CPFT table are taken from the grid as
// fix_blend_span leaves it.
SearchInput search_input(const BlendSetup& setup) {
  SearchInput input;
  // Any mode other than ZRX or densest packing becomes the SSA search here. That holds because run
  // sends neither the closest-curve mode nor mixing alone this way.
  input.mode = setup.mode == Mode::TargetZrx        ? SearchMode::TargetZrx
               : setup.mode == Mode::DensestPacking ? SearchMode::DensestPacking
                                                    : SearchMode::TargetSsa;
  input.n = setup.grid.n;
  input.increment = setup.increment;
  input.lo = setup.lo;
  input.hi = setup.hi;
  input.ssa = setup.grid.ssa;
  input.zrx = setup.grid.zrx;
  input.ssa_target = setup.ssa_target;
  input.zrx_target = setup.zrx_target;
  input.npts = setup.grid.npts;
  input.size = setup.grid.size;
  input.cpft = setup.grid.cpft;
  return input;
}

// Meant for the closest-curve mode, the only one in which setup_dialogue fills the target. Element
// i of the target and of each CPFT column must stand for the same grid size, which is why both are
// taken after the span is fixed.
ClosestInput closest_input(const BlendSetup& setup) {
  ClosestInput input;
  input.n = setup.grid.n;
  input.increment = setup.increment;
  input.lo = setup.lo;
  input.hi = setup.hi;
  input.npts = setup.grid.npts;
  input.cpft = setup.grid.cpft;
  input.target = setup.target;
  return input;
}

void mixing_loop(qv::Console& con, const BlendGrid& grid) {
  const int n = grid.n;
  while (qv::ask_yes_no(con, "//\" Do you want the particle size distribution of any mixtures? \"\\")) {
    con.write("//\" Do you want a data file created for this blend? \"\\");
    // Whether to store is settled first, because the file name and label are dealt with before the
    // percentages are typed.
    const bool store = qv::is_yes(con.read_letter());
    std::string file_name;
    std::string label;
    if (store) {
      const std::string name = qv::NEXTNAME(con);
      con.write("//\" *******  This blend has been stored in file: \",A30", name);
      file_name = qv::trim_name(name);
      // The file is created when the table is written; a name that is taken
      // already stops the program here, before anything is typed.
      qv::stop_if_name_taken(file_name,
                             "The blend file " + file_name + " exists already; it is not overwritten. Check QVNAME.DAT.");
      label = qv::ask_text(con, "//\" Enter a 12-character short label for this blend: \"\\", 12);
    }

    // Starts at zero for each mixture, so no percentage is left over from the one before.
    std::array<float, kMaxDistributions + 1> percent{};
    double typed_total = 0;  // percent, distributions 1 to k-1
    // Stops before the last distribution, whose share is not typed but is what the others leave:
    // with three distributions, 30 and 20 leave 50.0 for the third.
    for (int k = 1; k < n; ++k) {
      for (;;) {
        con.write("//\" Enter the percentage of distribution #\",I2,\" (0.0 TO 100.0): \"\\", k);
        // A NaN fails the negated range test and is refused with the rest. The total is checked
        // only for a value that is in range by itself.
        if (!con.read_free(percent[k]) || !(percent[k] >= 0.0f && percent[k] <= 100.0f)) {
          con.message("Type a percentage from 0.0 to 100.0.");
          continue;
        }
        if (const qv::Checked<void> total = check_total(typed_total, percent[k], k); !total) {
          con.message(total.refusal().message);
          continue;
        }
        break;
      }
      // Added only after the entry has passed both tests, so a refused percentage doesn't count
      // against the next try.
      typed_total += percent[k];
    }
    const Fractions fraction = blend_fractions(percent, n);
    // Shows the remaining share in the wording of the questions, so the user sees the full
    // composition before the table.
    con.write("//\"           Percentage of distribution #\",I2,\" (0.0 TO 100.0): \",F5.1", n,
              100 * static_cast<double>(fraction[n]));

    const BlendTable blend = compute_blend(grid, fraction);
    if (store) {
      // The stored and the screen table use the same layout, so the porosity and the AveSF wording
      // are set in one place. The label and average shape factor are passed only when storing.
      con.emit(qv::store_table(file_name, label, blend.average_shape_factor, blend.table, kBlendLayout));
    } else {
      con.emit(qv::screen_table(blend.table, kBlendLayout));
    }
  }
}

void run(qv::Console& con) {
  qv::opening(con, "TRAVEN");
  if (!qv::ask_skip_remarks(con, qv::SkipRule::Lenient)) show_remarks(con);
  const BlendSetup setup = setup_dialogue(con);
  // The searches print their kept lists; the mixing loop follows in every mode.
  if (setup.mode == Mode::ClosestCurve) {
    closest_dialogue(con, closest_input(setup), setup.grid, setup.zentra_volm);
  } else if (setup.mode != Mode::MixOnly) {
    search_dialogue(con, search_input(setup));
  }
  // Works on the grid already loaded, so any number of mixtures can be made without reading the
  // distributions again.
  mixing_loop(con, setup.grid);
}

}  // namespace traven
