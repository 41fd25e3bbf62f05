// The closest-blend mode of the real program, on three powders made by the
// real data-entry program, towards the Z-V curve 100/0.5/0.37.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/fields.h"
#include "common/qvfile.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch_dir.h"
#include "tests/traven/closest_reference.h"
#include "traven/closest.h"
#include "traven/load.h"
#include "traven/target_curve.h"

namespace {

namespace fs = std::filesystem;
using traven::at;

// Three Z-V powders, coarse, medium and fine, as DATUMO stores them.
void make_powders(const fs::path& dir) {
  fs::create_directories(dir);
  qv_test::write_file(dir / "QVNAME.DAT", "QV0001.DAT\n");
  for (const char* model : {"COARSE\n1\n2000,150,0.9\n", "MEDIUM\n1\n250,3,0.55\n", "FINE\n1\n20,0.25,0.6\n"}) {
    const qv_test::ProgramRun r = qv_test::run_program("datumo", dir, std::string("y\nz\n") + model + "n\n");
    ASSERT_EQ(r.status, 0) << r.out;
  }
}

// The kept list the plain nested loops give for those files, loaded onto
// the grid as TRAVEN loads them, and the target's CPFT at the span's sizes.
traven::SearchResult literal_list(const fs::path& dir) {
  traven::BlendGrid grid = traven::new_blend_grid(3);
  for (int k = 1; k <= 3; ++k) {
    const std::string name = (dir / ("QV000" + std::to_string(k) + ".DAT")).string();
    const auto lines = qv::read_text_lines(name);
    EXPECT_TRUE(lines.has_value());
    const qv::Checked<traven::Placement> placed = traven::place_points(grid, k, qv::read_qv_points(name, *lines));
    EXPECT_TRUE(placed.ok()) << placed.refusal().message;
    traven::widen_span(grid, *placed);
  }
  const int first = grid.first;
  const qv::Column full_size = grid.size;
  traven::fix_blend_span(grid);
  traven::ClosestInput in;
  in.n = 3;
  in.increment = 1;
  for (int k = 1; k <= 3; ++k) at(in.hi, k) = 100;
  in.npts = grid.npts;
  in.cpft = grid.cpft;
  for (int i = 1; i <= grid.npts; ++i) {
    // Z-V 100/0.5/0.37 at the grid size, held to 0..100.
    const double a = std::pow(0.5, static_cast<double>(0.37f)), b = std::pow(100.0, static_cast<double>(0.37f)) - a;
    const double v = (std::pow(static_cast<double>(at(full_size, i + first - 1)), static_cast<double>(0.37f)) -
                      static_cast<float>(a)) * 100 / static_cast<float>(b);
    at(in.target, i) = v > 100 ? 100.0f : v < 0 ? 0.0f : static_cast<float>(v);
  }
  return traven_reference::literal_closest(in);
}

TEST(ClosestRun, ThreePowdersTowardsZentraVolm) {
  if (!qv_test::program_built("datumo") || !qv_test::program_built("traven")) GTEST_SKIP() << "programs not built";
  qv_test::ScratchDir scratch;
  const fs::path closest = scratch.path() / "closest", mix = scratch.path() / "mix";
  make_powders(closest);
  make_powders(mix);

  // Mode C at 1 %, then the best listed blend (0/48/52) stored.
  const std::string files = "e\nQV0001.DAT\n0,100\ne\nQV0002.DAT\n0,100\ne\nQV0003.DAT\n0,100\n";
  const qv_test::ProgramRun r = qv_test::run_program(
      "traven", closest, "y\nc\nz\n100,0.5,0.37\n1\n3\n" + files + "y\ny\nBEST 0/48/52\n0\n48\nn\n");
  ASSERT_EQ(r.status, 0) << r.out;

  // The list heading, then the best composition as the plain loops find it.
  const traven::SearchResult literal = literal_list(closest);
  EXPECT_FLOAT_EQ(at(literal.slots, 1).fraction[2], 0.48f);
  EXPECT_FLOAT_EQ(at(literal.slots, 1).fraction[3], 0.52f);
  // On the screen each record loses its carriage-control column.
  const std::string heading = "\n DEVIATION %\nRMS CPFT %DST 1 %DST 2 %DST 3 \n";
  const size_t list_at = r.out.find(heading);
  ASSERT_NE(list_at, std::string::npos) << r.out;
  for (int slot = 1; slot <= 20; ++slot) {
    const traven::KeptSlot& s = at(literal.slots, slot);
    const std::string row = qv::record("F9.5,3F7.1", s.value, 100.0 * static_cast<double>(at(s.fraction, 1)),
                                       100.0 * static_cast<double>(at(s.fraction, 2)),
                                       100.0 * static_cast<double>(at(s.fraction, 3)));
    EXPECT_NE(r.out.find("\n" + row + "\n", list_at), std::string::npos) << row;
  }
  EXPECT_NE(r.out.find("\nContinuous optimum (real percentages within the limits):\n", list_at), std::string::npos);
  EXPECT_NE(r.out.find("\nBest listed blend:  SSA = ", list_at), std::string::npos);
  EXPECT_NE(r.out.find("\nContinuous optimum: SSA = ", list_at), std::string::npos);

  // The same percentages typed in the mixing-only mode give the same file.
  const qv_test::ProgramRun m = qv_test::run_program(
      "traven", mix, "y\nm\n3\ne\nQV0001.DAT\ne\nQV0002.DAT\ne\nQV0003.DAT\ny\ny\nBEST 0/48/52\n0\n48\nn\n");
  ASSERT_EQ(m.status, 0) << m.out;
  const std::vector<std::string> stored = qv_test::read_lines(closest / "QV0004.DAT");
  ASSERT_GE(stored.size(), 4u);
  EXPECT_EQ(stored, qv_test::read_lines(mix / "QV0004.DAT"));
  EXPECT_EQ(stored[0].substr(0, 12), "BEST 0/48/52");
}

// A Z-V distribution among the powders: no SSA is shown for the blends.
TEST(ClosestRun, ZentraVolmDistributionLeavesOutTheSsa) {
  if (!qv_test::program_built("datumo") || !qv_test::program_built("traven")) GTEST_SKIP() << "programs not built";
  qv_test::ScratchDir scratch;
  const fs::path dir = scratch.path() / "run";
  make_powders(dir);
  // Andreasen target (Ds = 0); n = 0 and then -1 refused, 0.37 taken.
  const qv_test::ProgramRun r = qv_test::run_program(
      "traven", dir,
      "y\nc\nz\n100,0,0\n100,0,-1\n100,0,0.37\n10\n2\ne\nQV0002.DAT\n0,100\nz\n40,0.4,0.3\n1\n0,100\nn\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" n must be positive."), std::string::npos);
  EXPECT_NE(r.out.find("\nBest listed blend:  Calc. porosity = "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nContinuous optimum: Calc. porosity = "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("SSA = "), std::string::npos);
}

// Ten lots of one material as DATUMO stores them, Z-V 100/1/n with n from
// 0.360 to 0.396, towards Z-V 100/1/0.378: nearly parallel columns, a badly
// conditioned problem. The continuous optimum still does at least as well as
// every composition at 1 %.
TEST(ClosestRun, TenLotsOfOneMaterial) {
  if (!qv_test::program_built("datumo")) GTEST_SKIP() << "DATUMO not built";
  qv_test::ScratchDir scratch;
  const fs::path dir = scratch.path() / "lots";
  fs::create_directories(dir);
  qv_test::write_file(dir / "QVNAME.DAT", "QV0001.DAT\n");
  for (int k = 1; k <= 10; ++k) {
    const std::string n = qv::record("F5.3", 0.356 + 0.004 * k);
    ASSERT_EQ(qv_test::run_program("datumo", dir, "y\nz\nLOT\n1\n100,1," + n + "\nn\n").status, 0);
  }
  traven::BlendGrid grid = traven::new_blend_grid(10);
  for (int k = 1; k <= 10; ++k) {
    const std::string name = (dir / qv::record("\"QV\",I4.4,\".DAT\"", k)).string();
    const auto lines = qv::read_text_lines(name);
    ASSERT_TRUE(lines.has_value()) << name;
    const qv::Checked<traven::Placement> placed = traven::place_points(grid, k, qv::read_qv_points(name, *lines));
    ASSERT_TRUE(placed.ok()) << placed.refusal().message;
    traven::widen_span(grid, *placed);
  }
  const qv::Column full = traven::target_zentra_volm(grid.size, 100, 1, 0.378f);
  traven::fix_blend_span(grid);
  traven::ClosestInput in;
  in.n = 10;
  in.increment = 1;
  for (int k = 1; k <= 10; ++k) at(in.hi, k) = 100;
  in.npts = grid.npts;
  in.cpft = grid.cpft;
  in.target = traven::target_on_span(full, grid.first, grid.npts);
  const traven::ContinuousOptimum best = traven::continuous_optimum(in);
  ASSERT_TRUE(best.feasible);
  const traven::SearchResult list = traven::closest_search(in, {}, 2);
  EXPECT_LE(best.rms, at(list.slots, 1).value * (1 + 1e-6)) << "the lattice's best does better";
}

}  // namespace
