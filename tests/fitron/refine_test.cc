// The refinement to the least-squares minimum on files the data-entry
// program makes from its models: it recovers the model's DL and n, its sum
// is at or below the sum at the model's own parameters and never above the
// pattern search's as written, and it refuses no file the pattern search
// can fit.
#include "fitron/refine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/countline.h"
#include "datumo_files.h"
#include "fitron/datafile.h"
#include "fitron/fit.h"
#include "zv_files.h"
#if defined(QV_HAVE_TRAVEN_LIB) && defined(QV_HAVE_GRAVULO_LIB)
#include <algorithm>
#include <array>

#include "gravulo/export.h"
#include "tests/gravulo/export_maker.h"
#include "traven/blend.h"
#include "traven/load.h"
#endif

namespace {

using fitron_test::Model;
using fitron_test::ModelCase;
using fitron_test::model_rows;

double written_sum(const fitron::Rows& rows, fitron::FitRange range, const fitron::ZvPoint& p) {
  const fitron::ZvPoint w = fitron::as_written(p);
  return fitron::sum_of_squares_double(rows, range, w.dl_um, w.ds_um, w.n);
}

TEST(ContinuousModel, AgreesWithTheZvFormulaAndPassesThroughNZero) {
  // 100 (D^n - Ds^n)/(DL^n - Ds^n) at D 10, DL 100, Ds 1.
  for (const double n : {-0.5, 0.1, 0.37, 1.5, 8.0}) {
    const double direct = 100 * (std::pow(10.0, n) - 1) / (std::pow(100.0, n) - 1);
    EXPECT_NEAR(fitron::zv_cpft_continuous(10, 100, 1, n), direct, 1e-9 * direct) << n;
  }
  // n -> 0: 100 ln(D/Ds)/ln(DL/Ds) = 50, from either side and at 0.
  EXPECT_DOUBLE_EQ(fitron::zv_cpft_continuous(10, 100, 1, 0), 50);
  EXPECT_NEAR(fitron::zv_cpft_continuous(10, 100, 1, 1e-9), 50, 1e-6);
  EXPECT_NEAR(fitron::zv_cpft_continuous(10, 100, 1, -1e-9), 50, 1e-6);
  // No overflow where D^n leaves the double range: (D/DL)^n for Ds << D.
  EXPECT_NEAR(fitron::zv_cpft_continuous(2000, 4000, 1, 200), 100 * std::pow(0.5, 200), 1e-70);
  EXPECT_LE(fitron::zv_cpft_continuous(0.5, 100, 1, 0.37), 0) << "below Ds";
}

struct Case {
  std::string what;
  ModelCase model;
};

// Z-V files from DL 0.5 to 300 um with Ds/DL from 0.1 to 1E-3 and n from
// 0.1 to 1.5, Andreasen and log-normal files over the same sizes.
std::vector<Case> model_table() {
  std::vector<Case> cases;
  for (const float dl : {0.5f, 1.2f, 3.f, 8.f, 20.f, 50.f, 120.f, 300.f})
    for (const float ratio : {1e-1f, 1e-2f, 1e-3f})
      for (const float n : {0.1f, 0.37f, 0.8f, 1.5f})
        cases.push_back({"Z-V " + std::to_string(dl) + "/" + std::to_string(dl * ratio) + "/" + std::to_string(n),
                         {Model::ZentraVolm, dl, dl * ratio, n}});
  for (const float dl : {0.5f, 2.f, 10.f, 60.f, 300.f})
    for (const float n : {0.2f, 0.6f, 1.2f})
      cases.push_back({"Andreasen " + std::to_string(dl) + "/" + std::to_string(n), {Model::Andreasen, dl, 0, n}});
  for (const float d99 : {0.5f, 2.f, 10.f, 60.f, 300.f})
    for (const float gsd : {1.5f, 2.5f, 4.f})
      cases.push_back(
          {"log-normal " + std::to_string(d99) + "/" + std::to_string(gsd), {Model::LogNormal, d99, gsd, 0}});
  return cases;
}

TEST(Refinement, ReachesTheMinimumOnModelFiles) {
  int zv_recovered = 0, zv_total = 0;
  for (const Case& c : model_table()) {
    SCOPED_TRACE(c.what);
    const fitron::Rows rows = model_rows(c.model);
    if (rows.count < 3) continue;  // the data-entry program refuses it
    fitron::Progress progress;
    const auto outcome = fitron::fit(rows, std::nullopt, progress);
    if (outcome.pattern) {
      ASSERT_TRUE(outcome.result.ok()) << "the pattern search fits this file";
      EXPECT_LE(outcome.result->sum_of_squares, written_sum(rows, outcome.pattern->range, outcome.pattern->point));
    }
    ASSERT_TRUE(outcome.result.ok()) << outcome.result.refusal().message;
    const auto& r = *outcome.result;
    EXPECT_TRUE(fitron::check_result(r)) << fitron::check_result(r).refusal().message;
    ASSERT_TRUE(outcome.refined.has_value());
    const auto& refined = *outcome.refined;
    // The refined sum is the sum at its values as written.
    EXPECT_DOUBLE_EQ(refined.sum_of_squares, written_sum(rows, refined.range, refined.point));
    if (c.model.model == Model::ZentraVolm) {
      ++zv_total;
      const double at_model = fitron::sum_of_squares_double(rows, r.range, c.model.a, c.model.b, c.model.c);
      EXPECT_LE(refined.sum_of_squares, at_model) << "fitted " << refined.point.dl_um << "/" << refined.point.ds_um
                                                  << "/" << refined.point.n;
      const bool recovered = std::fabs(refined.point.dl_um - c.model.a) <= 0.05 * c.model.a &&
                             std::fabs(refined.point.n - c.model.c) <= 0.05 * c.model.c;
      zv_recovered += recovered;
      if (!recovered)
        std::printf("  not recovered: %s fitted %g/%g/%g, sum %g, at the model %g\n", c.what.c_str(),
                    refined.point.dl_um, refined.point.ds_um, refined.point.n, refined.sum_of_squares, at_model);
    }
    // Andreasen is Z-V with Ds at 0: n comes back unless the fit is held at
    // the smallest Ds the count line holds (1E-8 um).
    if (c.model.model == Model::Andreasen && refined.point.ds_um > 2e-8f) {
      EXPECT_NEAR(refined.point.n, c.model.c, 0.05 * c.model.c) << "fitted " << refined.point.dl_um << "/"
                                                               << refined.point.ds_um;
    }
  }
  // DL and n come back within 5 % wherever the rows determine them: a miss
  // must be a point whose sum is no larger than at the model's own values.
  EXPECT_GE(zv_recovered, zv_total * 95 / 100) << zv_recovered << " of " << zv_total;
  EXPECT_GT(zv_total, 80);
}

// Rows of shapes no single Z-V curve follows, made by the blending and the
// sedimentation programs' own code: the refinement still finds a fit, never
// worse than the pattern search's.
#if defined(QV_HAVE_TRAVEN_LIB) && defined(QV_HAVE_GRAVULO_LIB)
fitron::Rows bimodal_blend_rows() {
  // 60 % of a coarse Z-V powder (300/30/0.8) with 40 % of a fine one (5/0.1/0.6).
  traven::BlendGrid grid = traven::new_blend_grid(2);
  const qv::Checked<traven::Placement> coarse = traven::place_zentra_volm(grid, 1, 300, 30, 0.8f);
  const qv::Checked<traven::Placement> fine = traven::place_zentra_volm(grid, 2, 5, 0.1f, 0.6f);
  EXPECT_TRUE(coarse.ok() && fine.ok());
  traven::widen_span(grid, *coarse);
  traven::widen_span(grid, *fine);
  grid.shape_factor[1] = grid.shape_factor[2] = 1;
  traven::fix_blend_span(grid);
  std::array<float, traven::kMaxDistributions + 1> percent{};
  percent[1] = 60;
  const traven::BlendTable blend = traven::compute_blend(grid, traven::blend_fractions(percent, 2));
  const qv::QvLayout layout{.short_row_porosity = true, .sf_text = "AveSF="};
  return fitron::parse_data_file("BLEND.DAT", qv::qv_file_lines("BIMODAL", blend.average_shape_factor, blend.table,
                                                                 layout))
      .rows;
}

// A powder of Z-V 80/0.3/0.5 settling in the sedimentation analyser, its
// export converted as GRAVULO converts it.
fitron::Rows sedimentation_rows() {
  gravulo::testing::SettlingRun run;
  run.cpft = [](double d) {
    const double c = 100 * (std::sqrt(d) - std::sqrt(0.3)) / (std::sqrt(80.0) - std::sqrt(0.3));
    return std::clamp(c, 0.0, 100.0);
  };
  run.top_um = 80;
  run.bottom_um = 0.5;
  const std::vector<std::string> lines = gravulo::testing::export_lines(gravulo::testing::settle(run));
  const gravulo::Export ex = *gravulo::check_export(
      "S0001.DAT", *gravulo::read_export_body("S0001.DAT", lines, *gravulo::read_export_head("S0001.DAT", lines)));
  const qv::Distribution p = *gravulo::to_grid("S0001.DAT", *gravulo::export_points("S0001.DAT", ex));
  const qv::DistTable table = qv::compute_table(p.size, p.cpft, p.count, 1.0f);
  return fitron::parse_data_file("QV0001.DAT", qv::qv_file_lines("SEDIMENT", 1.0, table)).rows;
}

TEST(Refinement, FitsABimodalBlendAndASedimentationFile) {
  struct Shape {
    const char* what;
    fitron::Rows rows;
  } shapes[] = {{"bimodal blend", bimodal_blend_rows()}, {"sedimentation file", sedimentation_rows()}};
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.what);
    ASSERT_GT(s.rows.count, 5);
    fitron::Progress progress;
    const auto outcome = fitron::fit(s.rows, std::nullopt, progress);
    ASSERT_TRUE(outcome.result.ok()) << outcome.result.refusal().message;
    EXPECT_TRUE(fitron::check_result(*outcome.result));
    if (outcome.pattern) {
      EXPECT_LE(outcome.result->sum_of_squares,
                written_sum(s.rows, outcome.pattern->range, outcome.pattern->point) + 0.0);
    }
  }
  // The sedimentation file comes back to its powder's own DL and n, within
  // what the analyser's rounding and the conversion leave.
  fitron::Progress progress;
  const auto sediment = fitron::fit(shapes[1].rows, std::nullopt, progress);
  ASSERT_TRUE(sediment.refined.has_value());
  EXPECT_NEAR(sediment.refined->point.dl_um, 80, 8);
  EXPECT_NEAR(sediment.refined->point.n, 0.5, 0.05);
}
#endif

}  // namespace
