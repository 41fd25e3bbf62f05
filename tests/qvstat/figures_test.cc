// The figures on small tables worked by hand, and how they are written.
#include "qvstat/figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qvstat/report.h"

namespace {

using qvstat::CharacteristicSize;
using Where = qvstat::CharacteristicSize::Where;

// A table of (size um, CPFT) rows, finest first, as a hand-made file holds it.
qv::QvTable table(const std::vector<std::string>& rows) {
  std::vector<std::string> lines = {"HAND", std::to_string(rows.size())};
  lines.insert(lines.end(), rows.begin(), rows.end());
  return qv::read_qv_table("HAND.DAT", lines);
}

TEST(Figures, CharacteristicSizesOnTheCurve) {
  // 1 um 20 %, 10 um 60 %, 100 um 100 %: log-linear between rows.
  const qv::QvTable t = table({"1 20", "10 60", "100 100"});
  struct Case {
    double p;
    Where where;
    double size_um;
  };
  const Case cases[] = {
      {10, Where::Below, 1},                      // finer than the finest size's 20 %
      {20, Where::Inside, 1},                     // on a row
      {40, Where::Inside, std::pow(10.0, 0.5)},   // halfway in CPFT, halfway in log size
      {90, Where::Inside, std::pow(10.0, 1.75)},  // three quarters of the way from 60 to 100
  };
  for (const Case& c : cases) {
    const CharacteristicSize x = qvstat::characteristic_size(t, c.p);
    EXPECT_EQ(x.where, c.where) << c.p;
    EXPECT_NEAR(x.size_um, c.size_um, 1e-12) << c.p;
  }
  // A table that stops short of 100 %: x90 lies above its largest size.
  const CharacteristicSize above = qvstat::characteristic_size(table({"1 0", "10 50", "100 80"}), 90);
  EXPECT_EQ(above.where, Where::Above);
  EXPECT_EQ(above.size_um, 100);
  // Several rows at exactly p: the finest of them.
  EXPECT_EQ(qvstat::characteristic_size(table({"1 0", "2 50", "4 50", "8 100"}), 50).size_um, 2);
}

TEST(Figures, MeansOverTheClassesWithTheShareBelowLeftOut) {
  // 20 % below 1 um (in no class), 40 % in 1..4 um (class size 2 um), 40 %
  // in 4..16 um (class size 8 um). Renormalised: half and half.
  // D[3,2] = 1/(0.5/2 + 0.5/8) = 3.2 um; D[4,3] = 0.5*2 + 0.5*8 = 5 um.
  const qvstat::Figures f = qvstat::compute_figures(table({"1 20", "4 60", "16 100"}));
  ASSERT_TRUE(f.sauter_mean_um && f.volume_mean_um && f.modal_class);
  EXPECT_NEAR(*f.sauter_mean_um, 3.2, 1e-12);
  EXPECT_NEAR(*f.volume_mean_um, 5.0, 1e-12);
  EXPECT_EQ(f.below_finest_percent, 20);
  // Equal classes: the finer is the modal one.
  EXPECT_EQ(f.modal_class->lower_um, 1);
  EXPECT_EQ(f.modal_class->upper_um, 4);
  EXPECT_FALSE(f.porosity_percent);  // no row carries one
  // x10 lies below the table: no span.
  EXPECT_FALSE(f.span);
}

TEST(Figures, RowsThatMakeNoCurveAreNamedByLine) {
  struct Case {
    std::vector<std::string> rows;
    int line;
    const char* what;
  };
  const Case cases[] = {
      {{"1 0", "1 50", "4 100"}, 4, "is not above the size"},
      {{"1 10", "2 5", "4 100"}, 4, "is below the CPFT"},
      {{"1 0", "2 50", "4 101"}, 5, "not 0 to 100"},
      {{"0 0", "2 50", "4 100"}, 3, "not above 0"},
  };
  for (const Case& c : cases) {
    const qv::Checked<void> order = qvstat::check_table_order(table(c.rows));
    ASSERT_FALSE(order) << c.what;
    const qv::Refusal& problem = order.refusal();
    EXPECT_EQ(problem.line, c.line) << problem.message;
    EXPECT_NE(problem.message.find(c.what), std::string::npos) << problem.message;
  }
}

TEST(Report, SizesAndCsvFields) {
  struct Case {
    double size_um;
    const char* text;
  };
  const Case sizes[] = {{4760, "4760.000"}, {4.1135, "4.114"},       {0.1, "0.100"},
                        {0.035, "0.03500"}, {0.0012345, "0.001234"}, {3.5e-4, "0.3500E-03"}};
  for (const Case& c : sizes) EXPECT_EQ(qvstat::size_text(c.size_um), c.text) << c.size_um;
  EXPECT_EQ(qvstat::csv_record({"QV0001.DAT", "A, \"B\"", "", "1.5"}), "QV0001.DAT,\"A, \"\"B\"\"\",,1.5\r\n");
  EXPECT_EQ(qvstat::spreadsheet_number(".123E+05"), "0.123E+05");
  EXPECT_EQ(qvstat::spreadsheet_number("0.66093053D-03"), "0.66093053E-03");
}

}  // namespace
