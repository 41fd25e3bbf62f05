/*
 * Asks for particle size distributions and stores each as a QV data file. For one distribution,
 * the type, subtitle and shape factor come first, then the type's own questions, and the resulting
 * sizes and CPFTs go through compute_table into store_table. The three model types share one
 * pattern: read the parameters, compute the curve on the size grid, cut out the rows between a
 * first and a last index, and start the questions over if too few rows remain. Typed data instead
 * passes through a corrections menu, and is tabulated when the user declares it correct.
 */
#include "datumo/dialogue.h"

#include <string>
#include <string_view>

#include "common/dialogue_pieces.h"
#include "common/disttable.h"
#include "common/qvfile.h"
#include "common/zentra_volm.h"
#include "datumo/entry.h"
#include "common/questions.h"
#include "common/banner.h"
#include "common/nextname.h"
#include "common/screentable.h"

namespace datumo {

namespace {

// Largest DL (um) the models take: just under the grid's top of 4760 um.
constexpr float kMaxTop_um = 4759;

// Shared by the three model entries. It only prints: the caller must go back to its questions
// itself, since the rows it holds are too few to use.
void refuse_too_few_points(qv::Console& con) {
  con.message(" These values leave fewer than two sizes on the grid (4760 to 0.000164 um):"
              " the distribution is too narrow, or lies beyond the grid.");
}

}  // namespace

void introductory_screens(qv::Console& con) {
  // Screen 1: what the program does.
  qv::show_screen_lines(con, {
      "DATUMO enters particle size distributions into QV-type data files.",
      "It handles three kinds of distributions:",
      "",
      "  1. Experimental data from laboratory particle size analyzers",
      "     (3360 um and finer),",
      "",
      "  2. Theoretical distributions following the Zentra-Volm (Z-V) equation:",
      "",
      "                        D **n - Ds**n",
      "           CPFT/100 = -----------------",
      "                        DL**n - Ds**n",
      "",
      "  3. Log-normal distributions.",
      "",
      "Besides building the file, the program prints the cumulative distribution,",
      "the surface area, the cumulative surface area, the calculated minimum",
      "porosity, the number and the cumulative number of particles.  Cumulative",
      "values and calculated porosities refer to the particles from the largest",
      "size DOWN TO the size of interest.",
  });
  qv::end_screen(con);

  // Screen 2: the two roads for experimental data; "A" asks for the details
  // of own applications.
  qv::show_screen_lines(con, {
      "Experimental data can reach TRAVEN in two ways:",
      "",
      "  1. Type them in with DATUMO, or",
      "  2. Write an application of your own that creates QV-type data files.",
      "",
      "DATUMO assumes that the data are entered by size from the largest to the",
      "smallest, and CPFT from 100 % down to 0 %.  It was not written to handle",
      "data entered out of order.",
  });
  // The answer is held while screen 3 is shown, and only afterwards decides whether screens 4 and
  // 5 follow. RETURN therefore still leads through the shape factor screen.
  const char details = qv::end_screen(
      con, "//20X,\" RETURN to continue;\"/8X,\"  A to see details for User Written Applications Programs \"\\");

  // Screen 3: the shape factor.
  qv::show_screen_lines(con, {
      "For every distribution the program asks for a shape factor: the ratio of",
      "the surface area of the particles' actual shape to that of a sphere of the",
      "same volume.  The surface-area columns of the table are increased by this",
      "factor (1 for spheres; the table shown with the question lists others).",
  });
  qv::end_screen(con);

  if (details != 'A' && details != 'a') return;

  // Screens 4 and 5: files written by the user's own programs.
  qv::show_screen_lines(con, {
      "User Written Applications Programs",
      "",
      "A program of your own can write data files for TRAVEN.  Such a file needs:",
      "",
      "  line 1:      a short label of up to 12 characters (columns 1-12),",
      "  line 2:      the number of data points, an integer (columns 1-5),",
      "  then:        one line per point with the size (um) and its CPFT,",
      "               ordered by SIZE from SMALLEST to largest",
      "               (the last point, the largest size, has CPFT 100).",
  });
  qv::end_screen(con);
  qv::show_screen_lines(con, {
      "Completing such a file",
      "",
      "A file made this way holds sizes and CPFTs only.  To give it the derived",
      "columns (surface area, calculated porosity, number of particles), run it",
      "through TRAVEN's mixture mode with 100 % (1.0) of this one file: TRAVEN",
      "then writes a complete QV-type data file of it.",
  });
  qv::end_screen(con);
}

DistType ask_type(qv::Console& con) {
  return qv::ask_letter_choice<DistType>(
      con,
      "////25X,\" Enter Z for Z-V Distribution, \"/25X,\"    or L for Lognormal data, \""
      "/25X,\"    or A for Andreasen Distribution, \"/25X,\"    or E for Experimental data: \"\\",
      {{"Z1", DistType::ZentraVolm},
       {"L", DistType::LogNormal},
       {"A", DistType::Andreasen},
       {"E0", DistType::Experimental}},
      "Please answer Z, L, A or E.");
}

// Loops until one set of DL, Ds and n passes three hurdles in turn: the range check, the curve
// computation and the row count. A failure at any of them asks for all three numbers again. The
// counter belongs to one_distribution, so it outlives the retries here, which the second-try rule
// for n depends on.
qv::Distribution ask_zentra_volm(qv::Console& con, int& nonpositive_n) {
  for (;;) {
    float dl = 0, ds = 0, n = 0;
    qv::ask_free_hinted(con, "//\"           Enter DL,Ds,n For Z-V Dist :\"\\",
                        "Type DL and Ds in um and then n, separated by commas or blanks.", dl, ds, n);
    // A non-positive n is refused the first time and taken when typed again
    // for the same distribution.
    if (const qv::Checked<void> taken =
            qv::check_zentra_volm(dl, ds, n, nonpositive_n, qv::ZentraVolmModulusRule::SecondTryTaken);
        !taken) {
      con.message(taken.refusal().message);
      continue;
    }
    auto cm = zv_values(dl, ds, n);
    if (!cm) {
      con.message(" This n is too close to 0 (or too large) for the Z-V equation.");
      continue;
    }
    // The last index is worked out from the first one as well as from Ds, so first_index has to
    // run before zv_last_index.
    const int first = first_index(dl);
    qv::Distribution d = take_points(*cm, first, zv_last_index(first, ds));
    // DL, Ds and n can each be acceptable and still leave fewer than two rows, for example when DL
    // and Ds are close together, so the count can be judged only after the cut.
    if (too_few_rows(d)) {
      refuse_too_few_points(con);
      continue;
    }
    return d;
  }
}

// Same loop as for Z-V, but without a Ds: the last row follows from the first index alone, and a
// refused n is refused again however often it is typed.
qv::Distribution ask_andreasen(qv::Console& con) {
  for (;;) {
    float dl = 0, n = 0;
    qv::ask_free_hinted(con, "//\"           Enter DL, n For Andreasen Dist :\"\\",
                        "Type DL in um and then n, separated by commas or blanks.", dl, n);
    // Written as a negated range so that a NaN, which fails every comparison, is refused too. A DL
    // of exactly 4759 is taken, 0 is not.
    if (!(dl > 0 && dl <= kMaxTop_um)) {
      con.message(" DL must be between Ds and 3360 um.");
      continue;
    }
    // Unlike the Z-V curve, 100*(D/DL)^n with n below 0 rises toward finer
    // sizes: held at 100 below DL, it gives CPFTs above 100 and negative
    // surface areas. No second chance here.
    if (!(n > 0)) {
      con.message(" n must be positive.");
      continue;
    }
    const int first = first_index(dl);
    qv::Distribution d = take_points(andreasen_values(dl, n), first, andreasen_last_index(first));
    if (too_few_rows(d)) {
      refuse_too_few_points(con);
      continue;
    }
    return d;
  }
}

namespace {

constexpr std::string_view kSizeHint = "Type a size in um.";

float ask_d99(qv::Console& con) {
  for (;;) {
    float v = 0;
    qv::ask_free_hinted(con, "//\"   Enter the micron size at 99 CPFT : \"\\", kSizeHint, v);
    if (v > 0 && v <= kMaxTop_um) return v;
    con.message(" 99PFT Value must be between 0.0 and 3360 um.");
  }
}

// Two separate refusals: 0 or -2 stops at the first test, while 0.8 or exactly 1 passes it and
// stops at the second. Only a value above 1 is returned.
float ask_gsd(qv::Console& con) {
  for (;;) {
    float v = 0;
    qv::ask_free_hinted(con, "//\"   Enter the Geometric Standard Deviation : \"\\",
                        "Type a number greater than 1.", v);
    if (!(v > 0)) {
      con.message(" Sigma G must be positive.");
    } else if (!(v > 1)) {
      // A GSD of 1 has no spread (S = 0); below 1 it turns the curve round.
      con.message(" Sigma G must be greater than 1.");
    } else {
      return v;
    }
  }
}

// A negative d99_um means that the 99 CPFT size was not asked for, and then any positive size is
// taken. Otherwise the size must lie strictly below it: with 10 um at 99 CPFT, 10 is refused and
// 9.9 is taken.
float ask_d50(qv::Console& con, float d99_um) {
  for (;;) {
    float v = 0;
    qv::ask_free_hinted(con, "//\"   Enter the micron size at 50 CPFT : \"\\", kSizeHint, v);
    if (v > 0 && (d99_um < 0 || v < d99_um)) return v;
    con.message(" 50 PFT size must be < 99 PFT size and positive.");
  }
}

}  // namespace

// Two of the three parameters are typed and complete_log_normal supplies what is missing. Those
// not chosen keep the value -1, which cannot be mistaken for a typed one because the three
// questions return only positive numbers. Any refusal after that goes back to the choice of
// parameters, with all three reset.
qv::Distribution ask_log_normal(qv::Console& con) {
  for (;;) {
    float d99 = -1, gsd = -1, d50 = -1;
    int first_choice = 0, second_choice = 0;
    qv::ask_free_hinted(
        con,
        "//\" Two of the following three parameters will specify\"/3X,\" the log normal distribution:         \""
        "//3X,\"          (1) 99 CPFT Value\"/3X,\"          (2) Geometric Standard Deviation\""
        "/3X,\"          (3) 50 CPFT Value\"//3X,\"  Enter the numbers (1,2, or 3) for the two that are\","
        "\" available : \"\\",
        "Type two of the numbers 1, 2 and 3, separated by commas or blanks.", first_choice, second_choice);
    // The two numbers must differ, since the same parameter twice would leave two unknown: 2,2 is
    // refused. Their order doesn't matter, so 1,3 and 3,1 ask the same questions.
    const bool valid = first_choice >= 1 && first_choice <= 3 && second_choice >= 1 && second_choice <= 3 &&
                       first_choice != second_choice;
    if (!valid) {
      con.message("  You must enter two values.  Try again.");
      continue;
    }
    auto chosen = [&](int c) { return first_choice == c || second_choice == c; };
    // The 99 CPFT size must be asked before the 50 CPFT size, because ask_d50 uses it as its upper
    // limit.
    if (chosen(1)) d99 = ask_d99(con);
    if (chosen(2)) gsd = ask_gsd(con);
    if (chosen(3)) d50 = ask_d50(con, d99);
    const LogNormal p = complete_log_normal(d99, gsd, d50);
    if (!(p.s > 0)) {
      // D99 and D50 so close that no spread is left.
      con.message(" Sigma G must be greater than 1.");
      continue;
    }
    // Needed although the typed values passed their own checks. A 50 CPFT size of 1000 um with a
    // GSD of 3 puts the 99 % size of a log normal curve near 1000*3^2.33, about 12900 um.
    if (!(p.d99_um <= kMaxTop_um)) {
      // The 99 CPFT size that follows from GSD and D50 lies above the grid.
      con.message(" 99PFT Value must be between 0.0 and 3360 um.");
      continue;
    }
    const ModelValues cm = log_normal_values(p);
    const int first = first_index(p.d99_um);
    // The computed curve is used twice: to find the last row and to fill the rows.
    qv::Distribution d = take_points(cm, first, log_normal_last_index(first, cm));
    if (too_few_rows(d)) {
      refuse_too_few_points(con);
      continue;
    }
    return d;
  }
}

namespace {

// Step 1 and 2 of the typed entry: the instructions, then points until two
// negative values (or 100 points). Returns N.
int enter_points(qv::Console& con, qv::Column& size, qv::Column& cpft) {
  con.write(
      "///\" This next section allows you to enter your data.\"//20X,\" Enter sizes in micrometers, and CPFTs. \""
      "/20X,\"                **********************\"/20X,\" (After your data has all been entered,\""
      "//20X,\" Enter two negative values (for example -1,-1 )\"/20X,\"                                       *******\""
      "/20X,\" to signal that you have finished.\"//20X,\" A maximum of 100 sizes are allowed.)\""
      "/20X,\"              *********\"//");
  // i is both the point number shown and the slot filled, counted from 1. It advances only when a
  // point is stored, so a refused entry asks for the same point again.
  int i = 1;
  while (i <= qv::kMaxPoints) {
    // Both are set afresh for each attempt. Point 1 reads a size only, so its CPFT stays at 100.
    float s = 0, c = 100;
    if (i == 1) {
      con.write("/5X,\"Enter Size (UM) at CPFT=100 %, Point #\",I3,\": \"\\", i);
      if (!con.read_free(s)) {
        con.message("Type the size in um, or a negative value to end the entry.");
        continue;
      }
    } else {
      con.write("/5X,\"Enter Size (UM), and CPFT  for Point #\",I3,\": \"\\", i);
      if (!con.read_free(s, c)) {
        con.message("Type the size in um and the CPFT, or two negative values to end the entry.");
        continue;
      }
    }
    if (s > kMaxSize_um) {
      con.message(" MAX SIZE MUST BE LESS THAN 3360 UM.");
      continue;
    }
    // Only tested for sizes of 0 and up, so that the closing pair -1,-1 gets past it to the end
    // test below.
    if (s >= 0 && (c < 0 || c > 100)) {
      con.message(" CPFT VALUE MUST BE 0.0 TO 100.0 ");
      continue;
    }
    if (s == 0) {
      con.message(" A size of 0 can't be tabulated: sizes must be positive.");
      continue;
    }
    // The size alone ends the entry, whatever the CPFT. A negative size at point 4 clears slot 4
    // and returns 3; at point 1 it returns 0.
    if (s < 0) {
      size[i] = 0;
      cpft[i] = 0;
      return i - 1;
    }
    size[i] = s;
    cpft[i] = c;
    ++i;
  }
  return qv::kMaxPoints;
}

constexpr std::string_view kSizeAndCpftHint = "Type the size in um and the CPFT, separated by commas or blanks.";

constexpr std::string_view kShortPrompt =
    "//\"       Corrections?   (Choices are See dist=-2,\",\" all OK=0, or pt#)  \"\\";

constexpr std::string_view kExplanation =
    "//15X,\" If you made some mistakes entering the data\"//5X,\"Enter the # of that point and the program will "
    "request it\",\" again.\"//\"     Enter the point number to correct it;\"/\"     Enter Zero (0) when all is "
    "correct;\"/\"     Enter Minus One (-1) to re-enter the whole\",\" distribution; \"/\"     Enter Minus Two (-2) "
    "to see the distribution.\"//30X,\" Corrections?  \"\\";

}  // namespace

// The menu's functions work on the local columns and n by reference, so a correction, an added
// point or a full re-entry is seen by the others at once. The result is set only in all_correct.
qv::Distribution experimental_entry(qv::Console& con) {
  qv::Column size{}, cpft{};
  int n = enter_points(con, size, cpft);
  qv::Distribution entered;
  qv::CorrectionsMenu menu;
  menu.count = [&] { return n; };
  menu.hint = [&] { return qv::whole_number_hint(-2, n + 1); };
  menu.show = [&] {
    con.write("25X,\" Point #   Size      CPFT\"");
    for (int i = 1; i <= n; ++i) con.write("30X,I3,2F10.3", i, size[i], cpft[i]);
  };
  // The columns are not cleared first, so a shorter second entry can leave old values in higher
  // slots. n alone tells how many slots count.
  menu.enter_all = [&] { n = enter_points(con, size, cpft); };
  // Returns false after a refusal by tabulate, with the typed points untouched so that they can
  // still be corrected.
  menu.all_correct = [&] {
    qv::Checked<qv::Distribution> tabulated = tabulate(n, size, cpft);
    if (!tabulated) {
      con.message(" " + tabulated.refusal().message);
      return false;
    }
    entered = std::move(*tabulated);
    return true;
  };
  // Only raises n; the new slot gets its values through correct. With 100 points n stays as it is,
  // which keeps the index within the limit of enter_points.
  menu.add_point = [&] {
    if (n == qv::kMaxPoints) {
      con.message(" A maximum of 100 sizes are allowed: point #101 can't be added.");
      return false;
    }
    ++n;
    return true;
  };
  // Overwrites slot k directly. The range tests of enter_points are not repeated here; the values
  // next go to tabulate when the user reports all correct.
  menu.correct = [&](int k) {
    for (;;) {
      con.write("/\" Enter correct size, and CPFT for point # \",I3,\": \"\\", k);
      if (con.read_free(size[k], cpft[k])) break;
      con.message(kSizeAndCpftHint);
    }
  };
  qv::ask_corrections(con, kExplanation, kShortPrompt, menu);
  return entered;
}

// Takes one distribution from the first question to the stored file.
void one_distribution(qv::Console& con) {
  int nonpositive_n = 0;  // counted afresh for every distribution
  const DistType type = ask_type(con);
  const std::string label = qv::ask_text(
      con, "///\" Enter a 12 character subtitle to be included\",\" in the file: \"\\", 12);
  const float shape_factor = qv::ask_shape_factor(con);

  qv::Distribution d;
  switch (type) {
    case DistType::ZentraVolm: d = ask_zentra_volm(con, nonpositive_n); break;
    case DistType::Andreasen: d = ask_andreasen(con); break;
    case DistType::LogNormal: d = ask_log_normal(con); break;
    case DistType::Experimental: d = experimental_entry(con); break;
  }

  // The name is settled only now, after the entry functions have returned an accepted
  // distribution, so their retries don't involve a file name.
  const std::string name = qv::NEXTNAME(con);
  const qv::DistTable table = qv::compute_table(d.size, d.cpft, d.count, shape_factor);
  con.emit(qv::store_table(name, label, shape_factor, table));
  con.write("//\" This data has been stored in \",A20//\" Calculated SSA= \",F8.5,\"  Calculated ZRX= \",E12.5/",
            name, table.ssa, table.zrx);
}

// Skipping the remarks leaves out only the introductory screens. At least one distribution is
// entered before the question about another.
void run(qv::Console& con) {
  qv::opening(con, "DATUMO");
  if (!qv::ask_skip_remarks(con, qv::SkipRule::Strict)) introductory_screens(con);
  do {
    one_distribution(con);
  } while (qv::ask_yes_no(con, "///\" Do you want to enter another size distribution? \"\\"));
}

}  // namespace datumo
