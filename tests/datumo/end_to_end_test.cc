// The datumo program itself, run on a file of answers in a scratch
// directory holding QVNAME.DAT: the QV data files it leaves, byte by byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/fields.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

double number_at(const std::string& line, size_t first_col, size_t width) {
  double v = 0;
  EXPECT_TRUE(qv::parse_number(line.substr(first_col - 1, width), v)) << line;
  return v;
}

class DatumoRun : public ::testing::Test {
 protected:
  void SetUp() override { write("QVNAME.DAT", "QV0041.DAT\n"); }

  void write(const std::string& name, const std::string& text) { scratch_.write(name, text); }

  qv_test::ProgramRun run(const std::string& answers) {
    return qv_test::run_program("datumo", dir_, answers, qv_test::Output::Separate);
  }

  // Checks the layout every DATUMO file has: header of 65 columns, count
  // line, a short row of 19 columns first, then full rows of 76, sizes
  // rising and the last row at 100 %. Returns the lines.
  std::vector<std::string> qv_file(const std::string& name, const std::string& label) {
    const std::vector<std::string> f = qv_test::read_lines(dir_ / name);
    EXPECT_GE(f.size(), 4u) << name;
    if (f.size() < 4) return f;
    const std::string& h = f[0];
    EXPECT_EQ(h.size(), 65u) << h;
    EXPECT_EQ(h.substr(0, 22), qv::format_a(label, 12) + std::string(10, ' ')) << h;
    EXPECT_EQ(h.substr(22, 5), "SSA= ") << h;
    EXPECT_EQ(h.substr(35, 7), "  ZRX= ") << h;
    EXPECT_EQ(h.substr(54, 6), "  SF= ") << h;
    EXPECT_EQ(f[1], qv::format_i(static_cast<long long>(f.size()) - 2, 5)) << "count line";
    EXPECT_EQ(f[2].size(), 19u) << "short row: " << f[2];
    double previous = 0;
    for (size_t i = 2; i < f.size(); ++i) {
      if (i > 2) {
        EXPECT_EQ(f[i].size(), 76u) << "row " << i - 1 << ": " << f[i];
      }
      const double size = number_at(f[i], 1, 10);
      EXPECT_GT(size, previous) << "row " << i - 1;
      previous = size;
    }
    EXPECT_EQ(f.back().substr(10, 9), "   100.00") << f.back();
    return f;
  }

  // The row of a size (as F10.3), or an empty string.
  static std::string row(const std::vector<std::string>& f, const std::string& size) {
    for (size_t i = 2; i < f.size(); ++i)
      if (f[i].substr(0, 10) == size) return f[i];
    return "";
  }

  qv_test::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
};

TEST_F(DatumoRun, ZentraVolmExample) {
  const qv_test::ProgramRun r = run("y\nz\nZV 100/1/.37\n1\n100,1,0.37\nn\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qv_test::read_file(dir_ / "QVNAME.DAT"), "QV0042.DAT\n");
  const auto f = qv_file("QV0041.DAT", "ZV 100/1/.37");
  ASSERT_EQ(f.size(), 30u);
  EXPECT_NEAR(number_at(f[0], 28, 8), 0.7417, 0.00005);
  EXPECT_NEAR(number_at(f[0], 43, 12) / 6.033E10, 1, 0.0001);
  EXPECT_EQ(f[0].substr(60), " 1.00");
  EXPECT_EQ(f[2], "     0.964     0.00");
  EXPECT_EQ(f[3].substr(0, 10), "     1.147");
  EXPECT_EQ(f[3].substr(47, 9), "     7.66");
  EXPECT_EQ(row(f, "    87.896").substr(10, 9), "    94.30");
  EXPECT_EQ(row(f, "    87.896").substr(47, 9), "    37.51");
  EXPECT_EQ(f.back().substr(0, 10), "   104.555");
  EXPECT_EQ(f.back().substr(47, 9), "    40.00");
  // The closing lines on the screen.
  EXPECT_NE(r.out.find("\nThis data has been stored in QV0041.DAT"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nCalculated SSA=  0.74"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Calculated ZRX=  0.6033"), std::string::npos) << r.out;
}

TEST_F(DatumoRun, TypedDataWithIntroductionAndCorrections) {
  // "x" at the skip question asks again; "n" shows the three screens. The
  // size 1.5 at CPFT 100 is corrected to 1000 through the menu.
  const qv_test::ProgramRun r = run(
      "x\nn\n\n\n\n"
      "e\nTYPED 1000\n1.5\n"
      "1.5\n100,50\n10,10\n-1,-1\n"
      "-2\n1\n1000,100\n0\nn\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("(3360 um and finer),"), std::string::npos);
  const auto f = qv_file("QV0041.DAT", "TYPED 1000");
  ASSERT_EQ(f.size(), 31u);
  EXPECT_EQ(f[2], "     9.206     9.44");
  EXPECT_EQ(row(f, "    10.951").substr(10, 9), "    10.66");
  EXPECT_EQ(row(f, "   104.555").substr(10, 9), "    50.68");
  EXPECT_EQ(row(f, "   998.223").substr(10, 9), "    99.95");
  EXPECT_EQ(f.back().substr(0, 19), "  1187.417   100.00");
  EXPECT_NEAR(number_at(f[0], 61, 5), 1.5, 1e-6);
}

TEST_F(DatumoRun, LogNormalExample) {
  const qv_test::ProgramRun r = run("y\nl\nLOGN 10/2\n1.24\n3,1\n10\n2\nn\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto f = qv_file("QV0041.DAT", "LOGN 10/2");
  EXPECT_EQ(f.back().substr(0, 19), "    10.951   100.00");
  // The finest row is the last grid size above the 1 % floor.
  EXPECT_GT(number_at(f[2], 11, 9), 1.0);
  EXPECT_EQ(f[0].substr(60), " 1.24");
}

TEST_F(DatumoRun, AndreasenAndAnotherDistribution) {
  // A Z-V file, "x" at the another-question (asked again), "Y", then an
  // Andreasen file from 4500 um, and "0" ends the program.
  const qv_test::ProgramRun r = run("y\nz\nFIRST\n1\n100,1,0.37\nx\nY\na\nANDR 4500\n1\n4500,0.37\n0\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qv_test::read_file(dir_ / "QVNAME.DAT"), "QV0043.DAT\n");
  qv_file("QV0041.DAT", "FIRST");
  const auto f = qv_file("QV0042.DAT", "ANDR 4500");
  EXPECT_EQ(f.back().substr(0, 19), "  4760.000   100.00");
  // The finest size, below 0.01 um, keeps its digits in exponent form.
  const double finest = number_at(f[2], 1, 10);
  EXPECT_GT(finest, 0.0);
  EXPECT_LT(finest, 0.01);
  EXPECT_NE(f[2].find('E'), std::string::npos) << f[2];
  size_t asked = 0;
  for (size_t p = 0; (p = r.out.find("Do you want to enter another size distribution?", p)) != std::string::npos; ++p)
    ++asked;
  EXPECT_EQ(asked, 3u);
}

TEST_F(DatumoRun, EndOfAnswersAndAnExistingFile) {
  // Answers that run out end the program with a message and no file.
  const qv_test::ProgramRun ended = run("y\nz\nSHORT\n1\n");
  EXPECT_EQ(ended.status, 3);  // input ended
  EXPECT_NE(ended.err.find("Input ended before the program was finished"), std::string::npos) << ended.err;
  EXPECT_FALSE(fs::exists(dir_ / "QV0041.DAT"));

  // A counter naming a file that exists: the file is left as it is.
  write("QV0041.DAT", "keep me\n");
  const qv_test::ProgramRun clash = run("y\nz\nCLASH\n1\n100,1,0.37\nn\n");
  EXPECT_EQ(clash.status, 2);  // a file it can't write
  EXPECT_NE(clash.err.find("QV0041.DAT"), std::string::npos) << clash.err;
  EXPECT_EQ(qv_test::read_file(dir_ / "QV0041.DAT"), "keep me\n");
}

// Answers a question can't take get a one-line hint before it is asked
// again: the skip question and the kind of distribution.
TEST_F(DatumoRun, AnswersAQuestionCantTakeGetAHint) {
  const qv_test::ProgramRun r = run("x\ny\nq\nz\nHINTS\n1\n100,1,0.37\nn\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Please answer Y or N."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Please answer Z, L, A or E."), std::string::npos) << r.out;
  qv_file("QV0041.DAT", "HINTS");
}

}  // namespace
