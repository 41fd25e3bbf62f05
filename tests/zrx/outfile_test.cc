/*
 * Runs the zrx calculation on chosen inputs and checks the text its results are written as. Inputs
 * go through compute, the result and its ips_table are gathered into an Output, and that feeds the
 * line builders and check_writable. Rows and header are read back by column, so both value and
 * position are tested. The width tests look for asterisks, the fill of a number too wide for its
 * field, and expect check_writable to name such a value beforehand.
 */
#include "zrx/outfile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/fields.h"

namespace zrx {
namespace {

// The shape factor goes into both the inputs and the Output, so the calculation and the written
// lines use the same one. The table of spacings is built from the porosity and surface area of
// that same result.
Output dl_output(float rho, float sf, float n) {
  Inputs in;
  in.mode = Mode::DL;
  in.dl_um = 20;
  in.n = n;
  in.ssa_m2_per_g = 5;
  in.rho_g_per_cc = rho;
  in.shape_factor = sf;
  in.unit = SlurryUnit::Weight;
  in.slurry_value = 50;
  const Outcome o = compute(in);
  EXPECT_TRUE(o);
  Output out;
  out.mode = Mode::DL;
  out.label = "LABEL";
  out.file_name = "QV0001.DAT";
  out.shape_factor = sf;
  out.ssa_m2_per_g = in.ssa_m2_per_g;
  out.rho_g_per_cc = rho;
  out.dl_um = in.dl_um;
  out.n = n;
  out.result = *o;
  out.ips = ips_table(rho, o->porosity_fraction, o->vsa_m2_per_cc);
  return out;
}

TEST(OutputRows, SurfaceAreasCarryTheShapeFactorOnlyWhenWritten) {
  const Output o = dl_output(2.65f, 2.0f, 0.37f);
  const Result& r = o.result;
  const RowLines rows = table_rows(r, o.shape_factor);
  ASSERT_GE(rows.file.size(), 3u);
  // The second row written is the point above the short row: npts - 1.
  const int i = r.npts - 1;
  float sa = 0, csa = 0;
  // Skips 28 columns, then reads columns 29-38 and 39-47. A false return means the record was
  // read.
  ASSERT_FALSE(qv::read_record(rows.file[1], "28X,F10.5,F9.2", sa, csa));
  // The result holds the areas without the factor, so SF 2.0 must double them in the text. Each
  // tolerance covers the rounding of its field: five decimals can be off by 0.000005, two by
  // 0.005.
  EXPECT_NEAR(sa, 2.0 * r.sa[i], 1e-5);
  EXPECT_NEAR(csa, 2.0 * r.csa[i], 0.005);
  EXPECT_EQ(rows.screen[1], rows.file[1]);  // the same record, its leading blank the carriage control
  // Header: the total area of the spheres times SF.
  const std::vector<std::string> lines = output_file_lines(o);
  float ssa = 0;
  ASSERT_FALSE(qv::read_record(lines[0], "27X,F8.5", ssa));
  EXPECT_NEAR(ssa, 2.0 * r.total_sa_m2_per_cc, 1e-5);
}

TEST(ResultsBlock, LargeValuesKeepTheirWidthWithoutAsterisks) {
  // Density 11.3, SF 12.5, n 10.5 in F4.2, F4.2 and F5.3 fields.
  const Output o = dl_output(11.3f, 12.5f, 10.5f);
  for (std::string line : results_block(o).lines) {
    // Units such as m**2 contain asterisks of their own. They are cut from this copy of the line,
    // so an asterisk still there can only be overflow fill.
    for (const char* unit : {"**2", "**3"})
      for (std::size_t p; (p = line.find(unit)) != std::string::npos;) line.erase(p, 3);
    EXPECT_EQ(line.find('*'), std::string::npos) << line;
  }
  const auto& lines = results_block(o).lines;
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  // Whole lines are compared, so the padding counts too. A decimal is given up to keep the width:
  // 11.30 needs five columns where F4.2 has four, so 11.3 is written; 10.500 becomes 10.50 in
  // five.
  EXPECT_TRUE(has(std::string(16, ' ') + "Particle Density =      11.3"));
  EXPECT_TRUE(has(std::string(20, ' ') + "Shape Factor =      12.5"));
  EXPECT_TRUE(has("  " "             n (Dist. Modulus) =     " "10.50"));
}

TEST(ResultsBlock, ValuesTooWideForTheirFieldsAreNamedBeforeWriting) {
  struct Case {
    float ssa, weight_pct;
    const char* named;  // nullptr: writable
  };
  // A smaller area or less solid widens the interparticle spacing until it no longer fits. For
  // F5.2, 150 fits as 150.0, but 20000 with its decimal point takes six columns.
  const Case cases[] = {
      {5, 50, nullptr},
      {0.5f, 50, nullptr},
      {150, 50, nullptr},  // F5.2 written as 150.0
      {0.0003f, 50, "At specific gravity 1.20 the interparticle spacing comes to"},
      {0.0001f, 50, "The interparticle spacing comes to"},
      {5, 1.0E-30f, "The interparticle spacing comes to"},
      {20000, 50, "The measured specific surface area comes to 20000 m**2/g"},  // F5.2 in DL mode
  };
  for (const Case& c : cases) {
    Inputs in;
    in.mode = Mode::DL;
    in.dl_um = 20;
    in.n = 0.37f;
    in.ssa_m2_per_g = c.ssa;
    in.rho_g_per_cc = 2.65f;
    in.unit = SlurryUnit::Weight;
    in.slurry_value = c.weight_pct;
    const Outcome res = compute(in);
    // The calculation must accept even the values refused below, which shows that the refusal
    // comes from check_writable.
    ASSERT_TRUE(res) << c.ssa;
    Output o;
    o.mode = Mode::DL;
    o.ssa_m2_per_g = c.ssa;
    o.rho_g_per_cc = in.rho_g_per_cc;
    o.dl_um = in.dl_um;
    o.n = in.n;
    o.result = *res;
    o.ips = ips_table(in.rho_g_per_cc, res->porosity_fraction, res->vsa_m2_per_cc);
    const qv::Checked<void> writable = check_writable(o);
    if (!c.named) {
      EXPECT_TRUE(writable) << writable.refusal().message;
      // And indeed no field of the file is filled with asterisks.
      for (std::string line : output_file_lines(o)) {
        for (const char* unit : {"**2", "**3"})
          for (std::size_t p; (p = line.find(unit)) != std::string::npos;) line.erase(p, 3);
        EXPECT_EQ(line.find('*'), std::string::npos) << line;
      }
    } else {
      ASSERT_FALSE(writable) << c.named;
      const std::string& why = writable.refusal().message;
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(why.rfind(c.named, 0), 0u) << why;
    }
  }
}

}  // namespace
}  // namespace zrx

namespace zrx {
namespace {

// Values the header line and the count line copy are checked as the rows
// are: a finest row of 0.889E-22 um gave "SSA= ********", a count line with
// a DL of 1E12 um "DL=**********".
TEST(OutputFile, HeaderAndCountLineValuesTooWideAreNamedBeforeWriting) {
  Inputs in;
  in.mode = Mode::QvFile;
  in.measured.count = 3;
  // Element 0 is a placeholder, as the measured rows count from 1. They run from coarsest to
  // finest.
  const float sizes[] = {0, 100.0f, 10.0f, 0.889E-22f};
  const float cpfts[] = {0, 100.0f, 50.0f, 0.0f};
  for (int i = 1; i <= 3; ++i) {
    in.measured.size[i] = sizes[i];
    in.measured.cpft[i] = cpfts[i];
  }
  in.dl_um = 100;
  in.n = 0.37f;
  in.ssa_m2_per_g = 5;
  in.rho_g_per_cc = 2.65f;
  in.shape_factor = 1.5f;
  in.slurry_value = 50;
  const Outcome res = compute(in);
  ASSERT_TRUE(res);
  Output o;
  o.mode = Mode::QvFile;
  o.label = "FINE";
  o.shape_factor = in.shape_factor;
  o.ssa_m2_per_g = in.ssa_m2_per_g;
  o.rho_g_per_cc = in.rho_g_per_cc;
  o.dl_um = in.dl_um;
  o.n = in.n;
  o.fit = {{in.dl_um, 0.5f, in.n, 0.01}};
  o.result = *res;
  o.ips = ips_table(in.rho_g_per_cc, res->porosity_fraction, res->vsa_m2_per_cc);
  // Confirms that the header really overflows with this result, so the refusal below answers a
  // real case.
  ASSERT_NE(output_header_line(o).find("SSA= ********"), std::string::npos) << output_header_line(o);
  const qv::Checked<void> header = check_writable(o);
  ASSERT_FALSE(header);
  EXPECT_EQ(header.refusal().message.rfind("The table's specific surface area comes to", 0), 0u)
      << header.refusal().message;

  // The input's fit is copied to the count line unchanged.
  Output fitted = dl_output(2.65f, 2.0f, 0.37f);
  fitted.fit = {{20, 0.5f, 0.37f, 0.01}};
  // Accepted with a DL of 20, so the refusal below is due to the one value changed next. 1E12 has
  // 13 digits, more than the field's ten columns.
  EXPECT_TRUE(check_writable(fitted));
  fitted.fit.dl_um = 1E12f;
  const qv::Checked<void> count_line = check_writable(fitted);
  ASSERT_FALSE(count_line);
  EXPECT_EQ(count_line.refusal().message.rfind("The fit on the input's count line (DL = 1e+12 um", 0), 0u)
      << count_line.refusal().message;
}

}  // namespace
}  // namespace zrx
