// The start search and pattern search on files the data-entry program makes
// from its models: the search goes on through n <= 0, its start loops are
// bounded, and only its result is judged. (What is stored is the refined
// result when it is better: refine_test.cc.)
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datumo_files.h"
#include "zv_files.h"
#include "fitron/datafile.h"
#include "fitron/fit.h"

namespace {

using fitron_test::Model;
using fitron_test::ModelCase;
using fitron_test::model_rows;

TEST(PatternSearch, GoesOnThroughNAtOrBelowZero) {
  // Z-V 280.646/43.1256/0.313, shape factor 2.66: on the way the search
  // passes n <= 0 and comes back; the result is the model's own.
  const fitron::Rows rows = model_rows({Model::ZentraVolm, 280.646f, 43.1256f, 0.313f, 2.66f});
  fitron::Progress progress;
  const auto outcome = fitron::fit(rows, std::nullopt, progress);
  ASSERT_TRUE(outcome.pattern.ok()) << outcome.pattern.refusal().message;
  const auto& r = *outcome.pattern;
  const std::string line = fitron::fitted_count_line(rows.count, r.point, r.sum_of_squares);
  EXPECT_EQ(line.substr(22, 31), "DL=   281.000 Ds=43.14 n=0.3110") << line;
  EXPECT_NEAR(r.sum_of_squares, 7e-8, 1e-8);
}

enum class Expect { Fits, RefusedNAtOrBelow0 };

struct ModelExpectation {
  const char* what;
  ModelCase model;
  Expect expect;
};

// Files of the three models from DL 1 to 3000 um: each is fitted (n above 0,
// Ds below DL, a sum below 100 that is the sum at the result, values the
// count line holds) or refused with the reason its result gives. For Z-V
// files from 5 um up the fit is the model's own within the search's steps.
TEST(Fit, DataEntryModelsFitOrAreRefusedForTheirResult) {
  const ModelExpectation cases[] = {
      {"Z-V 1/0.01/0.5: whole-micron DL steps run n off below 0", {Model::ZentraVolm, 1, 0.01f, 0.5f},
       Expect::RefusedNAtOrBelow0},
      {"Z-V 2/0.05/0.8", {Model::ZentraVolm, 2, 0.05f, 0.8f}, Expect::Fits},
      {"Z-V 5/0.1/0.4", {Model::ZentraVolm, 5, 0.1f, 0.4f}, Expect::Fits},
      {"Z-V 10/0.5/1.2", {Model::ZentraVolm, 10, 0.5f, 1.2f}, Expect::Fits},
      {"Z-V 30/0.3/0.3", {Model::ZentraVolm, 30, 0.3f, 0.3f}, Expect::Fits},
      {"Z-V 100/1/0.37", {Model::ZentraVolm, 100, 1, 0.37f}, Expect::Fits},
      {"Z-V 300/30/0.6", {Model::ZentraVolm, 300, 30, 0.6f}, Expect::Fits},
      {"Z-V 1000/10/0.25", {Model::ZentraVolm, 1000, 10, 0.25f}, Expect::Fits},
      {"Z-V 3000/100/1.5", {Model::ZentraVolm, 3000, 100, 1.5f}, Expect::Fits},
      {"Andreasen 1/0.5", {Model::Andreasen, 1, 0, 0.5f}, Expect::RefusedNAtOrBelow0},
      {"Andreasen 5/0.3", {Model::Andreasen, 5, 0, 0.3f}, Expect::RefusedNAtOrBelow0},
      {"Andreasen 20/0.6", {Model::Andreasen, 20, 0, 0.6f}, Expect::Fits},
      {"Andreasen 100/0.37", {Model::Andreasen, 100, 0, 0.37f}, Expect::Fits},
      {"Andreasen 1000/0.25", {Model::Andreasen, 1000, 0, 0.25f}, Expect::Fits},
      {"Andreasen 3000/1", {Model::Andreasen, 3000, 0, 1.0f}, Expect::Fits},
      {"log-normal D99 1, GSD 2", {Model::LogNormal, 1, 2, 0}, Expect::Fits},
      {"log-normal D99 5, GSD 3", {Model::LogNormal, 5, 3, 0}, Expect::Fits},
      {"log-normal D99 20, GSD 1.5", {Model::LogNormal, 20, 1.5f, 0}, Expect::Fits},
      {"log-normal D99 100, GSD 2.5", {Model::LogNormal, 100, 2.5f, 0}, Expect::Fits},
      {"log-normal D99 1000, GSD 4", {Model::LogNormal, 1000, 4, 0}, Expect::Fits},
      {"log-normal D99 3000, GSD 2", {Model::LogNormal, 3000, 2, 0}, Expect::Fits},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fitron::Rows rows = model_rows(c.model);
    ASSERT_GT(rows.count, 2);
    fitron::Progress progress;
    const auto outcome = fitron::fit(rows, std::nullopt, progress);
    if (c.expect == Expect::RefusedNAtOrBelow0) {
      EXPECT_FALSE(outcome.pattern.ok());
      const std::string& why = outcome.pattern.refusal().message;
      EXPECT_NE(why.find("has n at or below 0"), std::string::npos) << why;
      continue;
    }
    ASSERT_TRUE(outcome.pattern.ok()) << outcome.pattern.refusal().message;
    const auto& r = *outcome.pattern;
    EXPECT_GT(r.point.n, 0);
    EXPECT_LT(r.point.ds_um, r.point.dl_um);
    EXPECT_LT(r.sum_of_squares, 100);
    EXPECT_EQ(r.sum_of_squares, fitron::sum_of_squares(rows, r.range, r.point));
    EXPECT_EQ(fitron::fitted_count_line(rows.count, r.point, r.sum_of_squares).find('*'), std::string::npos);
    if (c.model.model == Model::ZentraVolm && c.model.a >= 5) {
      EXPECT_NEAR(r.point.dl_um, c.model.a, 0.08 * c.model.a);
      EXPECT_NEAR(r.point.n, c.model.c, 0.04);
    }
  }
}

TEST(StartSearch, ItsLoopsStopAtTheirBoundAndTheFitGoesOn) {
  struct Case {
    const char* what;
    fitron::Rows rows;
  } cases[] = {
      // The start DL (120 um) is not above Ds (499.9 um): no DL step is ever
      // found, however often it is cut to a fifth.
      {"start DL not above Ds", fitron_test::rows_of({{400, 0}, {500, 10}, {1000, 100}})},
  };
  for (const auto& c : cases) {
    fitron::Progress progress;
    fitron::StartValues start;
    fitron::start_search(c.rows, fitron::reference_rows(c.rows), progress, start);
    EXPECT_TRUE(start.rounds_ran_out) << c.what;
    const auto outcome = fitron::fit(c.rows, std::nullopt, progress);
    if (outcome.result) {
      EXPECT_TRUE(fitron::check_result(*outcome.result)) << c.what;
    } else {
      EXPECT_NE(outcome.result.refusal().message.find("the best fit the search finds"), std::string::npos) << c.what;
    }
  }
}

}  // namespace
