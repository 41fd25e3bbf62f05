// The real kolver binary on a file of answers in a scratch directory: a
// hand-made file off the grid, a QV-named copy of a DATUMO file, a CR LF file
// with tabs and a Ctrl-Z end mark, and a bad file followed by a good one.
// Every result is read back by TRAVEN's loader and gives the same grid CPFTs.
#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/disttable.h"
#include "common/fields.h"
#include "common/qvfile.h"
#include "scratch.h"
#include "tests/support/program_runner.h"
#ifdef QV_HAVE_TRAVEN_LIB
#include "traven/load.h"
#endif

namespace {

using kolver_test::ScratchDir;
using testing::HasSubstr;
using testing::StartsWith;

struct BinaryRun {
  int status = -1;
  std::string transcript;
};

BinaryRun run_binary(const ScratchDir& dir, const std::vector<std::string>& answers) {
  const qv_test::ProgramRun run = qv_test::run_program("kolver", dir.path(), answers);
  return {run.status, run.out};
}

// The table rows of a written file, index 1 the last row (largest size).
qv::QvPoints points(const ScratchDir& dir, const std::string& name) {
  const auto lines = qv::read_text_lines(dir.path() / name);
  EXPECT_TRUE(lines);
  return qv::read_qv_points(dir.path() / name, *lines);
}

// TRAVEN's loader puts the file's points on its blend grid again; every row
// of the file must land on a grid size with the CPFT the file holds, the fine
// rows written with three decimals included.
void expect_reloads_to_same_grid(const qv::QvPoints& q) {
#ifdef QV_HAVE_TRAVEN_LIB
  traven::BlendGrid grid = traven::new_blend_grid(2);
  const qv::Checked<traven::Placement> placed = traven::place_points(grid, 1, q);
  ASSERT_TRUE(placed.ok()) << placed.refusal().message;
  // Rows from the largest size down take consecutive grid sizes from the
  // start of the placement.
  ASSERT_GE(placed->end - placed->start + 1, q.count);
  for (int i = 1; i <= q.count; ++i) {
    const int m = placed->start + i - 1;
    // TRAVEN's grid is formed in its own way (3364.001 against 3364.000), so
    // the size is compared within the written digits and PORCALC's 0.01 %.
    EXPECT_NEAR(grid.size[m], q.size[i], 0.0005 + 0.0001 * q.size[i]) << "row " << i;
    EXPECT_EQ(qv::format_f(grid.cpft[1][m], 7, 2), qv::format_f(q.cpft[i], 7, 2))
        << "row at " << q.size[i] << " um";
  }
#else
  (void)q;
  GTEST_SKIP() << "TRAVEN's loader is not built";
#endif
}

TEST(KolverEndToEnd, HandMadeFileOffTheGrid) {
  ScratchDir dir("e2e_handmade");
  // Typed points 1000/100, 100/50, 10/10 in the minimal form.
  dir.write_lines("powder.txt", {"Powder 7", "    3", "   10.0   10.0", "  100.0   50.0", " 1000.0  100.0"});
  const BinaryRun r = run_binary(dir, {"y", "powder.txt", "1.0", "Powder 7 grd", "n"});
  ASSERT_EQ(r.status, 0) << r.transcript;
  const auto lines = dir.read_lines("QV0001.DAT");
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_THAT(lines[0], StartsWith("Powder 7 grd          SSA= "));
  EXPECT_EQ(lines[1], "   29");
  // Short row with its porosity in columns 48-56.
  EXPECT_THAT(lines[2], StartsWith("     9.206     9.44                            "));
  EXPECT_EQ(lines[2].size(), 56u);
  EXPECT_THAT(lines[3], StartsWith("    10.951    10.66"));
  EXPECT_THAT(lines[15], StartsWith("    87.896    45.69"));
  EXPECT_THAT(lines[16], StartsWith("   104.555    50.68"));
  EXPECT_THAT(lines[29], StartsWith("   998.223    99.95"));
  EXPECT_THAT(lines[30], StartsWith("  1187.417   100.00"));
  EXPECT_EQ(lines[30].substr(47, 9), "    40.00");
  EXPECT_THAT(r.transcript, HasSubstr("*******  This dist has been stored in file: QV0001.DAT"));
  expect_reloads_to_same_grid(points(dir, "QV0001.DAT"));
}

// Z-V DL = 100, Ds = 1, n = 0.37, SF = 1 as DATUMO writes it (28 rows), copied
// under a name with the prefix: sizes and label kept, no label question.
TEST(KolverEndToEnd, QvNamedCopyOfADatumoFile) {
  ScratchDir dir("e2e_datumo");
  qv::Column size{}, cpft{};
  const double dl = std::pow(100.0, 0.37f);
  for (int j = 1; j <= 28; ++j) {
    size[j] = qv::grid_size(21 + j);
    const double cm = (std::pow(static_cast<double>(size[j]), 0.37f) - 1.0) * 100 / (dl - 1.0);
    cpft[j] = static_cast<float>(std::fmin(100.0, std::fmax(0.0, cm)));
  }
  const auto datumo_lines = qv::qv_file_lines("ZV 100/1/.37", 1.0, qv::compute_table(size, cpft, 28, 1.0f));
  dir.write_lines("copy_of_qv0001.dat", datumo_lines);
  const BinaryRun r = run_binary(dir, {"y", "copy_of_qv0001.dat", "1", "n"});
  ASSERT_EQ(r.status, 0) << r.transcript;
  EXPECT_THAT(r.transcript, testing::Not(HasSubstr("Enter a 12-character short label")));
  const auto lines = dir.read_lines("QV0001.DAT");
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_THAT(lines[0], StartsWith("ZV 100/1/.37"));
  EXPECT_EQ(lines[1], "   28");
  for (std::size_t i = 2; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, 19), datumo_lines[i].substr(0, 19)) << "row " << i - 1;
  }
  const auto q = points(dir, "QV0001.DAT");
  EXPECT_NEAR(q.header.ssa, 0.7417, 0.0005);
  EXPECT_NEAR(q.header.zrx / 6.033e10, 1.0, 0.002);
  EXPECT_EQ(lines[29].substr(47, 9), "    40.00");  // 104.555 um
  EXPECT_EQ(lines[28].substr(47, 9), "    37.51");  // 87.896 um
  expect_reloads_to_same_grid(q);
}

TEST(KolverEndToEnd, CrLfFileWithTabsAndCtrlZ) {
  ScratchDir dir("e2e_crlf");
  // Typed points 3364/100, 1000/40, 200/0, from an application of the DOS era.
  dir.write("dos.prn", "Kiln dust\r\n3\r\n200\t0\r\n1000\t40\r\n3364\t100\r\n\r\n\x1a");
  const BinaryRun r = run_binary(dir, {"y", "dos.prn", "1.41", "Kiln dust", "n"});
  ASSERT_EQ(r.status, 0) << r.transcript;
  const auto lines = dir.read_lines("QV0001.DAT");
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[1], "   18");
  EXPECT_THAT(lines[0], testing::EndsWith("SF=  1.41"));
  EXPECT_THAT(lines[2], StartsWith("   175.984     0.00"));
  EXPECT_THAT(lines[3], StartsWith("   209.338    12.28"));
  EXPECT_THAT(lines[12], StartsWith("   998.223    39.95"));
  EXPECT_THAT(lines[19], StartsWith("  3364.000   100.00"));
  for (const auto& l : lines) EXPECT_EQ(l.find('\r'), std::string::npos);
  expect_reloads_to_same_grid(points(dir, "QV0001.DAT"));
}

TEST(KolverEndToEnd, BadFileThenGoodFileInOneSession) {
  ScratchDir dir("e2e_bad");
  dir.write_lines("short.txt", {"Sample A", "    4", "10 40", "100 100"});
  dir.write_lines("good.txt", {"Sample B", "    2", "87.896 20", "104.555 100"});
  const BinaryRun r = run_binary(dir, {"y", "short.txt", "good.txt", "1", "Sample B", "n"});
  ASSERT_EQ(r.status, 0) << r.transcript;
  EXPECT_THAT(r.transcript, HasSubstr("short.txt, line 5: the file ends after 2 of the 4 rows"));
  EXPECT_FALSE(dir.exists("QV0002.DAT"));
  const auto lines = dir.read_lines("QV0001.DAT");
  ASSERT_EQ(lines.size(), 4u);
  // On the grid, ending at 20 %: the table ends at the input's finest size.
  EXPECT_THAT(lines[2], StartsWith("    87.896    20.00"));
  EXPECT_THAT(lines[3], StartsWith("   104.555   100.00"));
  expect_reloads_to_same_grid(points(dir, "QV0001.DAT"));
}

TEST(KolverEndToEnd, AnswersRunningOutEndTheProgramWithAMessage) {
  ScratchDir dir("e2e_eof");
  const BinaryRun r = run_binary(dir, {"y", "nothere.txt"});
  EXPECT_EQ(r.status, 3) << r.transcript;  // input ended
  EXPECT_THAT(r.transcript, HasSubstr("nothere.txt can't be opened"));
  EXPECT_THAT(r.transcript, HasSubstr("Input ended before the program was finished"));
}

// Hand-made files, whose sizes are taken as grid sizes only when every one
// stands for a grid size as the suite writes sizes; otherwise the grid
// conversion runs on the sizes as typed. Shape factor 1 for each.
struct HandMadeCase {
  const char* what;
  std::vector<std::string> file;
  const char* header;         // columns 23-54 of the header line
  int rows;
  const char* finest;         // the short row: size, CPFT and porosity
  const char* coarsest;       // the last row's first 19 columns
  const char* next_coarsest;  // the row before it, first 19 columns ("" to skip)
};

TEST(KolverEndToEnd, HandMadeSizesAreTakenOntoTheGridOnlyWhenTheWholeFileIsOnIt) {
  const HandMadeCase cases[] = {
      // 0.0357 and 0.0364 both read 0.036, the grid size 0.03565's form:
      // taken as grid sizes they would fall on one size.
      {"dup", {"dup", "    3", " 0.0357 10", " 0.0364 10", " 1.0 100"}, "SSA= 23.90516  ZRX=  0.11978E+16", 21,
       "     0.036    10.00    20.07", "     1.147   100.00", ""},
      // 0.5 is typed, so 2.297 is not the grid size 2.29665 it is written
      // as: the grid starts at 2.732 um and 2.297 interpolates to 99.99.
      {"top", {"top", "    3", " 0.5 10", " 1.147 55", " 2.297 100"}, "SSA=  5.01400", 11, nullptr,
       "     2.732   100.00", "     2.297    99.99"},
      // Every size is a grid size's written form: taken onto the grid.
      {"fine", {"fine", "    3", " 0.964 5", " 1.147 20", " 2.732 100"}, "SSA=  3.36014", 7, nullptr,
       "     2.732   100.00", ""},
      // 0.960 is no grid size's: nothing moved.
      {"fine 0.960", {"fine", "    3", " 0.960 5", " 1.147 20", " 2.732 100"}, "SSA=  3.61046", 8,
       "     0.811     1.34    31.08", "     2.732   100.00", ""},
  };
  for (const HandMadeCase& c : cases) {
    ScratchDir dir("e2e_hand_grid");
    dir.write_lines("hand.txt", c.file);
    const BinaryRun r = run_binary(dir, {"y", "hand.txt", "1", c.file[0], "n"});
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.transcript;
    const auto lines = dir.read_lines("QV0001.DAT");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.rows) + 2) << c.what;
    EXPECT_EQ(lines[0].substr(22, std::string(c.header).size()), c.header) << c.what;
    EXPECT_EQ(lines[1], qv::record("I5", c.rows)) << c.what;
    if (c.finest) {
      EXPECT_EQ(lines[2].substr(0, 19) + lines[2].substr(47), c.finest) << c.what;
    }
    EXPECT_EQ(lines.back().substr(0, 19), c.coarsest) << c.what;
    EXPECT_EQ(lines.back().substr(47, 9), "    40.00") << c.what;
    if (*c.next_coarsest) {
      const std::string& row = lines[lines.size() - 2];
      EXPECT_EQ(row.substr(0, 19), c.next_coarsest) << c.what;
      EXPECT_EQ(row.substr(47, 9), "    37.51") << c.what;
    }
    // Numbers in every column: nothing too wide for its field.
    for (const auto& line : lines) EXPECT_EQ(line.find('*'), std::string::npos) << c.what << ": " << line;
  }
}

// A QV-named file off consecutive grid sizes: row 2's surface area is
// 19.68011 (the 4-byte particle surface a(i) rounded before the volume
// a(i)*d(i)/6 is formed), at every optimisation level.
TEST(KolverEndToEnd, QvNamedFileKeepsTheFourByteRoundingOfEachClass) {
  ScratchDir dir("e2e_a_v");
  dir.write_lines("QVAV.DAT", {"a v", "    3", "   0.12014   8.63", "   0.14292  51.61", "   0.17  100"});
  const BinaryRun r = run_binary(dir, {"y", "QVAV.DAT", "1", "n"});
  ASSERT_EQ(r.status, 0) << r.transcript;
  const auto lines = dir.read_lines("QV0001.DAT");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3].substr(0, 38), "     0.143    51.61    42.98  19.68011");
}

}  // namespace
