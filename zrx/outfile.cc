/*
 * Turns a finished Output into fixed-column text, once for the screen and once for the stored
 * file. Both share the results block, the stored line and the IPS table, but the file puts its
 * table heading after the rows and starts with a header and a count line. check_writable tries the
 * fields and lines in advance and looks for the asterisks that mark an overflow, so it should be
 * called before either is produced.
 */
#include "zrx/outfile.h"

#include "common/countline.h"
#include "common/qvfile.h"
#include "common/nextname.h"
#include "common/message_numbers.h"

namespace zrx {
namespace {

void append(std::vector<std::string>& lines, const qv::Records& r) {
  lines.insert(lines.end(), r.lines.begin(), r.lines.end());
}

}  // namespace

// Makes both sets of rows from one Result, which itself stays unscaled. The two differ in the
// cumulative area alone, where the file has a floor.
RowLines table_rows(const Result& r, float sf) {
  // The table's areas are those of spheres: the shape factor is applied as
  // they are written. The file's floor is judged on the spheres' value.
  auto rows = [&](bool in_file) {
    return qv::written_rows(r.cpft, r.npts, false, [&](int i) {
      const double sa = static_cast<double>(r.sa[i]) * sf;
      const double csa = static_cast<double>(r.csa[i]) * sf;
      // The floor replaces the value after scaling and isn't multiplied itself. With sf = 1.5, an
      // area of 0.9 times the floor is written to the file as the floor but shown on the screen as
      // 1.35 times it; an area equal to the floor is written as 1.5 times it in both.
      const double written_csa = in_file && r.csa[i] < qv::kCumulativeAreaFloor ? qv::kCumulativeAreaFloor : csa;
      return qv::RowValues{r.size[i], r.cpft[i], r.pct[i], sa, written_csa, r.poros[i], r.num[i], r.cnum[i]};
    });
  };
  return RowLines{rows(true), rows(false)};
}

std::string output_count_line(int count, const FitLine& fit) {
  // The Ds field goes back as it was read (F5.3, or FITRON's exponent form
  // below 0.1 um), so the output holds the input's Ds to the digit.
  if (fit.dl_um > 0 && fit.n > 0)
    return qv::fitted_count_line(count, fit.dl_um, fit.ds_um, fit.n, fit.sum_of_squares, fit.ds_text);
  // Without both a DL and an n above 0 there is no fit to pass on, as in DL mode, where the
  // FitLine keeps its zeros; the line then holds the count alone.
  return qv::count_line(count);
}

qv::Records screen_table_heading() { return qv::table_heading(2); }

qv::Records file_table_heading() { return qv::table_heading(1); }

// The format is joined from three parts, but one argument list serves both modes. The dl and
// qv_file parts must therefore take the same four values in the same order: SSA, volume surface
// area, n and DL. The first two parts end in a comma so that the joined text remains one valid
// format.
qv::Records results_block(const Output& o) {
  const Result& r = o.result;
  // The slurry lines are common to both forms; DL mode has one line end after
  // the shape factor instead of four and its own measured and fitted lines.
  const std::string slurry =
      "/,/,\" ZRX Calculation Results:\",/,/,"
      "16X,\"Particle Density =      \",F4.2,/,"
      "15X,\"Slurry Spec.Grav. =      \",F5.3,/,"
      "13X,\"Slurry Vol % Solids =     \",F5.2,/,"
      "14X,\"Slurry Wt % Solids =     \",F5.2,/,"
      "20X,\"Shape Factor =      \",F4.2,";
  const std::string cut =
      "19X,\"Calculated Ds =  \",F10.4,\" um\",/,"
      "6X,\"   Z-V Calculated Porosity =     \",F5.2,\"% \",/,"
      "4X,\"IPS based on Calc'd Porosity =\",F8.0,\" nm \",/,"
      "27X,\"  ZRX =     \",E10.3";
  const std::string qv_file =
      "/,/,/,/,"
      "3X,\"  Measured Spec. Surface Area =    \",F6.2,\" m**2/g\",/,"
      "\"  Calculated Volume Surface Area =    \",F6.2,\" m**2/cm**3\",/,"
      "2X,\"  Calculated n (Dist. Modulus) =     \",F5.3,/,"
      "19X,\"Calculated DL =   \",F6.1,\" um\",/,";
  // The two areas have five columns here against six in the QV form, so 123.45 fits there but not
  // here. check_writable makes the same distinction.
  const std::string dl =
      "/,"
      "3X,\"  Measured Spec. Surface Area =     \",F5.2,\" m**2/g\",/,"
      "\"  Calculated Volume Surface Area =     \",F5.2,\" m**2/cm**3\",/,"
      "2X,\"             n (Dist. Modulus) =     \",F5.3,/,"
      "19X,\"           DL =   \",F6.1,\" um\",/,";
  const std::string fmt = slurry + (o.mode == Mode::DL ? dl : qv_file) + cut;
  // runtime_format is needed because the text depends on the mode, so the match between the 13
  // fields and the 13 values has to be kept by hand.
  return qv::records(qv::runtime_format(fmt), o.rho_g_per_cc, r.slurry.specific_gravity, r.slurry.volume_pct,
                     r.slurry.weight_pct, o.shape_factor, o.ssa_m2_per_g, r.vsa_m2_per_cc, o.n, o.dl_um,
                     r.ds_um, r.porosity_pct, r.ips_nm, r.zrx);
}

qv::Records stored_line(const Output& o) {
  return qv::records("/,/,\" This data, labeled \",A12,\", is stored in \",A30,/", o.label, o.file_name);
}

qv::Records ips_table_records(const std::vector<IpsRow>& rows) {
  qv::Records r = qv::records(
      "/,/,\"              IPS      Specific    Vol %      Wt %\",/,"
      "\"                       Gravity    Solids     Solids\",/");
  // The F8.0 of the spacing is repeated as (8, 0) in check_writable; the two must change together.
  for (const IpsRow& row : rows)
    r.lines.push_back(qv::record("10X,F8.0,5X,F7.3,4X,F6.2,5X,F6.2", row.ips_nm, row.specific_gravity,
                                 row.volume_pct, row.weight_pct));
  return r;
}

// A number too wide for a Fortran F field comes out as asterisks, so formatting it and searching
// for one is the test. The first problem found is returned and the rest aren't looked at.
qv::Checked<void> check_writable(const Output& o) {
  const Result& r = o.result;
  struct Field {
    const char* what;
    double value;
    int w, d;
    const char* unit;
  };
  const bool dl = o.mode == Mode::DL;
  // These widths and decimals repeat those in results_block and must follow any change there. DL,
  // for example, has F6.1: 4760.0 takes exactly six characters and passes, while 10000.0 needs
  // seven and is refused.
  const Field fields[] = {
      {"The particle density", o.rho_g_per_cc, 4, 2, " g/cm**3"},
      {"The slurry's specific gravity", r.slurry.specific_gravity, 5, 3, ""},
      {"The slurry's volume % solids", r.slurry.volume_pct, 5, 2, ""},
      {"The slurry's weight % solids", r.slurry.weight_pct, 5, 2, ""},
      {"The shape factor", o.shape_factor, 4, 2, ""},
      {"The measured specific surface area", o.ssa_m2_per_g, dl ? 5 : 6, 2, " m**2/g"},
      {"The volume surface area", r.vsa_m2_per_cc, dl ? 5 : 6, 2, " m**2/cm**3"},
      {"The distribution modulus n", o.n, 5, 3, ""},
      {"DL", o.dl_um, 6, 1, " um"},
      {"The calculated Ds", r.ds_um, 10, 4, " um"},
      {"The calculated porosity", r.porosity_pct, 5, 2, " %"},
      {"The interparticle spacing", r.ips_nm, 8, 0, " nm"},
  };
  for (const Field& f : fields) {
    if (qv::format_f(f.value, f.w, f.d).find('*') == std::string::npos) continue;
    // The message uses the general form because the field's own format would show nothing but
    // asterisks.
    return qv::Refusal{std::string(f.what) + " comes to " + qv::general_for_message(f.value) + f.unit +
                       ", more than the results can show; please check the values."};
  }
  for (const IpsRow& row : o.ips) {
    if (qv::format_f(row.ips_nm, 8, 0).find('*') != std::string::npos) {
      return qv::Refusal{"At specific gravity " + qv::fixed_for_message(row.specific_gravity, 20, 2) +
                         " the interparticle spacing comes to " + qv::general_for_message(row.ips_nm) +
                         " nm, more than the IPS table can show; please check the values."};
    }
  }
  // The rows are tried with the shape factor applied, since a value that fits for spheres may
  // become too wide once multiplied.
  const std::vector<std::string> rows = table_rows(r, o.shape_factor).file;
  for (const std::string& line : rows)
    if (line.find('*') != std::string::npos)
      return qv::Refusal{"A row of the table holds a value too wide for its column; please check the values."};
  // The header line and the count line echo values of their own.
  if (output_header_line(o).find('*') != std::string::npos) {
    return qv::Refusal{"The table's specific surface area comes to " +
                       qv::general_for_message(static_cast<double>(r.total_sa_m2_per_cc) * o.shape_factor) +
                       " m**2/cc and its ZRX to " + qv::general_for_message(r.zrx) +
                       ", more than the header line can show; please check the values."};
  }
  // The count is the number of file rows, as in output_file_lines, so the line tested is the line
  // that will be written.
  if (output_count_line(static_cast<int>(rows.size()), o.fit).find('*') != std::string::npos) {
    return qv::Refusal{"The fit on the input's count line (DL = " + qv::general_for_message(o.fit.dl_um) +
                       " um, Ds = " + qv::general_for_message(o.fit.ds_um) +
                       " um, n = " + qv::general_for_message(o.fit.n) +
                       ", sum of squares " + qv::general_for_message(o.fit.sum_of_squares) +
                       ") is too wide for the count line it is copied to; please check the file."};
  }
  return qv::passed();
}

// The total area is scaled like the rows beneath it, and the shape factor is written beside it.
// check_writable repeats this product in its message.
std::string output_header_line(const Output& o) {
  return qv::header_line(o.label, static_cast<double>(o.result.total_sa_m2_per_cc) * o.shape_factor, o.result.zrx,
                         o.shape_factor);
}

// The header must come first and the count line second, the places from which read_fitted_file
// takes them in a QV file. The count is that of the rows written and not npts, so it agrees with
// what follows; heading, results and IPS table come after the counted rows.
std::vector<std::string> output_file_lines(const Output& o) {
  const Result& r = o.result;
  const RowLines rows = table_rows(r, o.shape_factor);
  std::vector<std::string> lines;
  lines.push_back(output_header_line(o));
  lines.push_back(output_count_line(static_cast<int>(rows.file.size()), o.fit));
  lines.insert(lines.end(), rows.file.begin(), rows.file.end());
  append(lines, file_table_heading());
  append(lines, results_block(o));
  append(lines, stored_line(o));
  append(lines, ips_table_records(o.ips));
  return lines;
}

// Here the heading goes above the rows it names, and the header and count lines are left out.
qv::Records output_screen(const Output& o) {
  qv::Records screen = screen_table_heading();
  const std::vector<std::string> rows = table_rows(o.result, o.shape_factor).screen;
  screen.lines.insert(screen.lines.end(), rows.begin(), rows.end());
  append(screen.lines, results_block(o));
  append(screen.lines, stored_line(o));
  append(screen.lines, ips_table_records(o.ips));
  return screen;
}

}  // namespace zrx
