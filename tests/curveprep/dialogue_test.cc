// CURVEPREP: plot types, the file dialogue, reading QV data files and IPS
// tables, and the plot files written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/fields.h"
#include "common/qvfile.h"
#include "curveprep/dialogue.h"
#include "curveprep/plotdata.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"
#include "common/fatal.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory holding PLNAME.DAT and the QV data files of a test.
struct Scratch : qv_test::ScratchDir {
  explicit Scratch(const std::string& name) : qv_test::ScratchDir("curveprep_" + name) {
    write("PLNAME.DAT", {"PL0001.DAT"});
  }
  void write(const std::string& name, const std::vector<std::string>& lines) const { write_lines(name, lines); }
  std::vector<std::string> read(const std::string& name) const { return *qv::read_text_lines(dir / name); }
  // The rows of a plot-data file, after its titles and legends.
  std::vector<std::string> rows(const std::string& name) const {
    auto l = read(name);
    return {l.begin() + 6, l.end()};
  }
  const fs::path dir = path();
};

// A QV data file in the layout the data-entry program writes. The values
// straddle the plot types' ranges: CPFT 0.05 and 0.10 about 0.1; cumulative
// surface area 0.00 and 0.01 about 0.01; cumulative numbers 1.0E20, 9.9E19,
// 5.0E8, 1.0E8 and 1.0E6 about 1.0E8 < Y < 1.0E20 and 6 < log10 < 20.
std::vector<std::string> qv_file(const std::string& label) {
  return {
      qv::header_line(label, 8.12345, 1.2345E15, 1.0),
      qv::count_line(6),
      qv::short_row(0.0196, 0.05),
      qv::full_row(0.5, 0.10, 0.05, 0.2, 0.004, 30, 1.0E5, 1.0E20),
      qv::full_row(1.0, 12.25, 12.15, 3.0, 7.5, 35, 1.0E4, 9.9E19),
      qv::full_row(2.0, 40.0, 27.75, 1.0, 4.5, 30, 1.0E3, 5.0E8),
      qv::full_row(4.0, 70.0, 30.0, 0.5, 2.0, 40, 1.0E2, 1.0E8),
      qv::full_row(8.0, 100.0, 30.0, 0.01, 0.01, 40, 1.0, 1.0E6),
  };
}

// A file as the particle-number program leaves it: the QV rows, its results
// and the IPS table at the end (IPS, specific gravity, volume %, weight %).
std::vector<std::string> zrx_file(const std::string& label, const std::vector<std::array<double, 4>>& ips_rows) {
  std::vector<std::string> l = qv_file(label);
  l.push_back("   Size      CPFT   % in class    S.A.     Cum S.A.   Porosity");
  l.push_back(" Calculated Ds =    0.0196 um    Porosity =  24.31 %    IPS =  512.3 nm");
  for (const auto& r : qv::records("/,/,\"              IPS      Specific    Vol %      Wt %\",/,"
                                   "\"                       Gravity    Solids     Solids\",/")
                           .lines)
    l.push_back(r);
  for (const auto& r : ips_rows) l.push_back(qv::record("10X,F8.0,5X,F7.3,4X,F6.2,5X,F6.2", r[0], r[1], r[2], r[3]));
  return l;
}

struct Session {
  std::vector<std::string> log;
  std::string error;
};

// Runs the dialogue on scripted answers; a fatal error is caught and kept.
Session run_dialogue(const Scratch& s, const std::string& answers) {
  qv_test::ScriptedConsole con(answers);
  Session r;
  try {
    curveprep::run(con, s.dir);
  } catch (const qv::FatalError& e) {
    r.error = e.what();
  }
  r.log = con.log();
  return r;
}

bool shows(const Session& r, const std::string& record) {
  return std::find(r.log.begin(), r.log.end(), record) != r.log.end();
}
int count_of(const Session& r, const std::string& record) {
  return static_cast<int>(std::count(r.log.begin(), r.log.end(), record));
}

const std::string kSix = "  Maximum number of files is 6.";
const std::string kThree = "  Maximum number of files for PSD and HISTO is 3.";

TEST(CurveprepRanges, EachPlotTypeKeepsItsRange) {
  struct Case {
    int type;
    std::vector<std::string> rows;
    const char* why;
  };
  const Case cases[] = {
      {1,
       {"     0.500        0.100     ", "     1.000       12.250     ", "     2.000       40.000     ",
        "     4.000       70.000     ", "     8.000      100.000     "},
       "CPFT from 0.1 to 100: 0.05 dropped, 0.10 kept in single precision"},
      {4,
       {"     1.000        7.500     ", "     2.000        4.500     ", "     4.000        2.000     ",
        "     8.000        0.010     "},
       "cumulative surface area from 0.01: 0.00 dropped, 0.01 kept"},
      {5, {"     1.000     0.99D+20     ", "     2.000     0.50D+09     "},
       "ZRX strictly between 1.0E8 and 1.0E20, in D10.2"},
      {6, {"     1.000       19.996     ", "     2.000        8.699     ", "     4.000        8.000     "},
       "log ZRX strictly between 6 and 20"},
  };
  for (const Case& c : cases) {
    Scratch s("range" + std::to_string(c.type));
    s.write("QV0001.DAT", qv_file("Alumina 325"));
    Session r = run_dialogue(s, std::to_string(c.type) + "\n1\nQV0001.DAT\nTitle 1\nTitle 2\nn\nn\n");
    ASSERT_EQ(r.error, "") << c.why;
    EXPECT_EQ(s.rows("PL0001.DAT"), c.rows) << c.why;
  }
}

TEST(CurveprepFiles, PairedPlotCutsToThreeFilesAndWritesHeadings) {
  Scratch s("paired");
  for (int i = 1; i <= 8; ++i) s.write("QV000" + std::to_string(i) + ".DAT", qv_file("File " + std::to_string(i)));
  // 8 files: first cut to 6, then to 3, both messages in that order.
  Session r = run_dialogue(s, "3\n8\nQV0001.DAT\nQV0002.DAT\nQV0003.DAT\nT1\nT2\nn\nn\ny\nABCDEFGHIJKL\nn\n");
  ASSERT_EQ(r.error, "");
  auto six = std::find(r.log.begin(), r.log.end(), kSix);
  auto three = std::find(r.log.begin(), r.log.end(), kThree);
  ASSERT_NE(six, r.log.end());
  ASSERT_NE(three, r.log.end());
  EXPECT_LT(six, three);
  EXPECT_FALSE(shows(r, " Enter the full QV####.EXT name for file #4 : "));

  auto data = s.read("PL0001.DAT");
  EXPECT_EQ(data[4], std::string(13, ' ') + "File 1 Cume         File 1 Hist         File 2 Cume         File 2 Hist  "
                                            "       ABCDEFGHIJKL Cume   ABCDEFGHIJKL Hist   ");
  // Three files of the same sizes share the rows; columns are 20 wide. At
  // 0.5 um the CPFT 0.10 is kept and the 0.05 % in class left blank.
  const std::string cume = "     0.100" + std::string(10, ' ');
  const std::string blank(20, ' ');
  EXPECT_EQ(data[6], "     0.500   " + cume + blank + cume + blank + cume + blank);
  EXPECT_EQ(data[7].substr(0, 53), "     1.000       12.250              12.150          ");
  auto def = s.read("PL0001.DEF");
  ASSERT_EQ(def.size(), 7u);
  EXPECT_EQ(def[6], "     Line #,6 - QV0003.DAT                     labeled: ABCDEFGHIJKL");

  // 5 files: 3, with the paired message only.
  Scratch f("paired5");
  for (int i = 1; i <= 3; ++i) f.write("QV000" + std::to_string(i) + ".DAT", qv_file("F"));
  r = run_dialogue(f, "3\n5\nQV0001.DAT\nQV0002.DAT\nQV0003.DAT\nT1\nT2\nn\nn\nn\nn\n");
  EXPECT_TRUE(shows(r, kThree));
  EXPECT_FALSE(shows(r, kSix));
  EXPECT_EQ(f.read("PL0001.DEF").size(), 7u);  // six lines
}

TEST(CurveprepFiles, ReuseDoublesOrHalvesTheLinesAndCutsFourFilesToThree) {
  Scratch s("reuse");
  for (int i = 1; i <= 4; ++i) s.write("QV000" + std::to_string(i) + ".DAT", qv_file("F" + std::to_string(i)));
  const std::string relabel_no4 = "n\nn\nn\nn\n";
  // Type 1 with 2 files, then type 3 reusing them (4 lines), then type 1
  // reusing them (2 lines).
  Session r = run_dialogue(s, "1\n2\nQV0001.DAT\nQV0002.DAT\nT\nT\nn\nn\ny\n"
                          "3\ny\nT\nT\nn\nn\ny\n"
                          "1\ny\nT\nT\nn\nn\nn\n");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(s.read("PL0001.DEF").size(), 3u);
  EXPECT_EQ(s.read("PL0002.DEF").size(), 5u);
  EXPECT_EQ(s.read("PL0003.DEF").size(), 3u);

  // Four files reused for the paired plot: the first three, with the message,
  // and the next graph reuses those three.
  Scratch f("reuse4");
  for (int i = 1; i <= 4; ++i) f.write("QV000" + std::to_string(i) + ".DAT", qv_file("F" + std::to_string(i)));
  r = run_dialogue(f, "1\n4\nQV0001.DAT\nQV0002.DAT\nQV0003.DAT\nQV0004.DAT\nT\nT\n" + relabel_no4 + "y\n"
                      "3\ny\nT\nT\nn\nn\nn\ny\n"
                      "2\ny\nT\nT\nn\nn\nn\nn\n");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(count_of(r, kThree), 1);
  EXPECT_EQ(f.read("PL0002.DEF").size(), 7u);
  EXPECT_EQ(f.read("PL0003.DEF").size(), 4u);
}

TEST(CurveprepFiles, AccessMessageAndRelabel) {
  Scratch s("access");
  s.write("QV0001.DAT", qv_file("Old label"));
  Session r = run_dialogue(s, "1\n0\n1\nQV0009.DAT\nQV0001.DAT\nT\nT\nx\ny\nNew label\nn\n");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(count_of(r, " File access error occurred.  Check to be sure your"), 1);
  EXPECT_EQ(count_of(r, " Enter the full QV####.EXT name for file #1 : "), 2);
  // An answer other than yes or no asks the relabel question again.
  EXPECT_EQ(count_of(r, "                which is currently labeled: Old label   ?     "), 2);
  EXPECT_EQ(s.read("PL0001.DAT")[4], std::string(13, ' ') + "New label   ");
  EXPECT_EQ(s.read("PL0001.DEF")[1], "     Line #,1 - QV0001.DAT                     labeled: New label   ");
}

TEST(CurveprepIps, WeightAndVolumePlotsWithEmptyPoints) {
  Scratch s("ips");
  // The last IPS is 10 or less: an empty point, never written.
  s.write("QV0002.DAT", zrx_file("Slip 1", {{2500, 1.2, 12.12, 26.73}, {900, 1.5, 30.30, 53.53}, {8, 1.9, 54.55, 76.08}}));
  Session r = run_dialogue(s, "7\n1\nQV0002.DAT\nT\nT\nn\ny\n8\ny\nT\nT\nn\nn\n");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(s.rows("PL0001.DAT"),
            (std::vector<std::string>{"    26.730     2500.000     ", "    53.530      900.000     "}));
  EXPECT_EQ(s.rows("PL0002.DAT"),
            (std::vector<std::string>{"    12.120     2500.000     ", "    30.300      900.000     "}));

  qv::PlotLine first, second;
  int rows = 0;
  ASSERT_EQ(curveprep::read_points("QV0002.DAT", s.read("QV0002.DAT"), qv::PlotType::IpsVersusWeightSolids, first,
                                   second, rows),
            curveprep::ReadStatus::Read);
  ASSERT_EQ(first.count, 3);  // the empty point counts towards the line
  EXPECT_EQ(first.x[3], 0.0f);
  EXPECT_EQ(first.y[3], 0.0f);
}

TEST(CurveprepIps, FileWithoutIpsTableEndsTheProgram) {
  Scratch s("noips");
  s.write("QV0001.DAT", qv_file("Plain"));
  Session r = run_dialogue(s, "7\n1\nQV0001.DAT\nT\nT\nn\n");
  EXPECT_TRUE(shows(r, "  The file called QV0001.DAT                     does not contain"));
  EXPECT_TRUE(shows(r, "     any IPS data.  Please check your records and start again."));
  EXPECT_NE(r.error, "");
  EXPECT_FALSE(fs::exists(s.dir / "PL0001.DAT"));
}

TEST(CurveprepRead, BadFilesAreNamedOrRefused) {
  Scratch s("bad");
  auto broken = qv_file("Broken");
  broken[4] = "     1.000    12.x5";
  s.write("QV0001.DAT", broken);
  Session r = run_dialogue(s, "1\n1\nQV0001.DAT\nT\nT\nn\n");
  EXPECT_NE(r.error.find("QV0001.DAT"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("line 5"), std::string::npos) << r.error;

  auto short_file = qv_file("Short");
  short_file.resize(5);
  s.write("QV0002.DAT", short_file);
  r = run_dialogue(s, "1\n1\nQV0002.DAT\nT\nT\nn\n");
  EXPECT_NE(r.error.find("line 6"), std::string::npos) << r.error;

  // More than 100 rows: the graph is refused and the next one can be made.
  std::vector<std::string> big{qv::header_line("Big", 1, 1, 1), qv::count_line(101)};
  for (int i = 1; i <= 101; ++i) big.push_back(qv::short_row(i, i * 100.0 / 101));
  s.write("QV0003.DAT", big);
  s.write("QV0004.DAT", qv_file("Fine"));
  r = run_dialogue(s, "1\n1\nQV0003.DAT\nT\nT\nn\ny\n1\nn\n1\nQV0004.DAT\nT\nT\nn\nn\n");
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(shows(r, "  The file QV0003.DAT has 101 rows to plot; a line holds at most 100."));
  EXPECT_EQ(s.read("PL0001.DEF")[1], "     Line #,1 - QV0004.DAT                     labeled: Fine        ");
}

// Rows of a size and one value, in the columns of a QV data file.
std::vector<std::string> size_file(const std::string& label, const std::vector<std::pair<double, double>>& rows) {
  std::vector<std::string> l{qv::header_line(label, 1, 1, 1), qv::count_line(static_cast<int>(rows.size()))};
  for (auto [size, cpft] : rows) l.push_back(qv::short_row(size, cpft));
  return l;
}

const std::string kNoPointInRange = "  No point of these lines lies in the plot's range: the graph has no rows.";

TEST(CurveprepRead, EachFileIsPlottedOrRefused) {
  // A file of the particle-number program whose QV rows run largest first.
  std::vector<std::string> falling = zrx_file("Falling", {{2500, 1.2, 12.12, 26.73}, {900, 1.5, 30.30, 53.53}});
  std::reverse(falling.begin() + 2, falling.begin() + 8);
  // Its IPS table followed by empty lines and a line padded with blanks.
  std::vector<std::string> padded = zrx_file("Padded", {{2500, 1.2, 12.12, 26.73}, {900, 1.5, 30.30, 53.53}});
  padded.insert(padded.end(), 99, "");
  padded.push_back(std::string(76, ' '));
  std::vector<std::string> ips_by_blanks = zrx_file("Blanks", {{2500, 1.2, 12.12, 26.73}});
  ips_by_blanks.push_back("           1631 1.2 12.12 26.77");  // the IPS field would read 16311.2
  const int ips_by_blanks_line = static_cast<int>(ips_by_blanks.size());
  std::vector<std::string> no_surface_area = qv_file("No area");
  for (size_t i = 3; i < no_surface_area.size(); ++i) no_surface_area[i].replace(38, 9, "     0.00");

  struct Case {
    const char* what;
    int type;
    std::vector<std::string> file;
    int refused_line;               // the line named in the refusal, or 0
    std::vector<std::string> rows;  // the rows plotted; none (and no refusal): a graph without rows
  };
  const Case cases[] = {
      {"values separated by one blank: \"1 40\" would read as size 140", 1,
       {"HANDMADE", "3", "0.5 0", "1 40", "2 100"}, 3, {}},
      {"values separated by tabs: \"1.0<tab>40\" would read as size 1.040", 1,
       {"TABS", "3", "0.5\t0", "1.0\t40", "2.0\t100"}, 3, {}},
      {"blanks near the columns: the 1 of 100 % would end the size 2.01", 1,
       {"NEAR COLUMNS", "3", "  0.5      0.0", "  1.0     40.0", "  2.0    100.0"}, 5, {}},
      {"tabs after the size: the % in class would be read from where the CPFT stands", 2,
       {"TABS AFTER", "2", "     0.500\t40\t40", "     1.000\t60\t60"}, 3, {}},
      {"the suite's fine sizes (0.164E-03) and letterless exponents (0.151-119)", 6,
       {qv::header_line("Fine", 1, 1, 1), qv::count_line(3),
        qv::full_row(0.000164, 0, 0, 0, 0, 40, 1.51e-120, 1.51e-120),
        qv::full_row(0.000195, 50, 50, 1, 1, 40, 1e12, 1e12), qv::full_row(0.0232, 100, 50, 1, 1, 40, 1e9, 1e9)},
       0,
       {" 0.195E-03       12.000     ", " 0.232E-01        9.000     "}},
      {"largest size first", 1, size_file("Falling", {{10, 100}, {5, 80}, {2, 50}, {1, 20}, {0.5, 0}}), 4, {}},
      {"a size repeated", 2, size_file("Repeated", {{0.5, 0}, {1, 40}, {1, 60}, {2, 100}}), 5, {}},
      {"a row without a size is left out; the sizes around it rise", 1,
       {"GAP", "4", qv::short_row(0.5, 10), "", qv::short_row(1, 50), qv::short_row(2, 100)}, 0,
       {"     0.500       10.000     ", "     1.000       50.000     ", "     2.000      100.000     "}},
      {"an IPS plot takes its X from the solids, whatever the order of the sizes", 7, falling, 0,
       {"    26.730     2500.000     ", "    53.530      900.000     "}},
      {"empty and blank lines after the IPS table are not rows of it", 8, padded, 0,
       {"    12.120     2500.000     ", "    30.300      900.000     "}},
      {"an IPS row of values separated by blanks", 7, ips_by_blanks, ips_by_blanks_line, {}},
      {"a count of 0", 1, {"ZERO ROWS", "    0"}, 2, {}},
      {"no cumulative surface area from 0.01 up", 4, no_surface_area, 0, {}},
      {"an IPS table without rows", 8, zrx_file("No rows", {}), 0, {}},
      {"the widest IPS the table holds, seven digits from column 11", 7,
       zrx_file("Wide", {{1234567, 1.2, 12.12, 26.73}, {900, 1.5, 30.30, 53.53}}), 0,
       {"    26.730   1234567.00     ", "    53.530      900.000     "}},
      {"fewer rows than the count: the line after the last", 1,
       {"SHORT", "    3", qv::short_row(0.5, 0), qv::short_row(1, 100)}, 5, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    Scratch s("case" + std::to_string(++n));
    s.write("QV0001.DAT", c.file);
    Session r = run_dialogue(s, std::to_string(c.type) + "\n1\nQV0001.DAT\nT\nT\nn\nn\n");
    if (c.refused_line == 0) {
      // Both files, the name used up; a graph without rows says so.
      EXPECT_EQ(r.error, "") << c.what;
      if (fs::exists(s.dir / "PL0001.DAT")) EXPECT_EQ(s.rows("PL0001.DAT"), c.rows) << c.what;
      else ADD_FAILURE() << c.what << ": no plot-data file";
      EXPECT_TRUE(fs::exists(s.dir / "PL0001.DEF")) << c.what;
      EXPECT_EQ(shows(r, kNoPointInRange), c.rows.empty()) << c.what;
      EXPECT_EQ(s.read("PLNAME.DAT"), std::vector<std::string>{"PL0002.DAT"}) << c.what;
      continue;
    }
    const std::string named = "The file QV0001.DAT can't be read as laid out: line " + std::to_string(c.refused_line);
    EXPECT_NE(r.error.find(named + ":"), std::string::npos) << c.what << ": " << r.error;
    // Neither file, and the name is not used up.
    EXPECT_FALSE(fs::exists(s.dir / "PL0001.DAT")) << c.what;
    EXPECT_FALSE(fs::exists(s.dir / "PL0001.DEF")) << c.what;
    EXPECT_EQ(s.read("PLNAME.DAT"), std::vector<std::string>{"PL0001.DAT"}) << c.what;
  }
}

TEST(CurveprepRead, MergedTableOrNameThatCantBeUsedWritesNothing) {
  Scratch s("refused");
  // Two files of 60 sizes each, none shared: 120 rows would be needed.
  for (int f = 0; f < 2; ++f) {
    std::vector<std::string> l{qv::header_line("F", 1, 1, 1), qv::count_line(60)};
    for (int i = 1; i <= 60; ++i) l.push_back(qv::short_row(i + 0.5 * f, 1.0 + i));
    s.write("QV000" + std::to_string(f + 1) + ".DAT", l);
  }
  Session r = run_dialogue(s, "1\n2\nQV0001.DAT\nQV0002.DAT\nT\nT\nn\nn\nn\n");
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(shows(r, "  These lines have more than 100 different X values together;"));
  EXPECT_EQ(s.read("PLNAME.DAT"), std::vector<std::string>{"PL0001.DAT"});  // no name used
  EXPECT_FALSE(fs::exists(s.dir / "PL0001.DAT"));

  // A counter name without DAT: the description file has no name.
  s.write("PLNAME.DAT", {"PL0005.TXT"});
  s.write("QV0003.DAT", qv_file("Fine"));
  r = run_dialogue(s, "1\n1\nQV0003.DAT\nT\nT\nn\nn\n");
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(shows(r, "  The name counter PLNAME.DAT handed out PL0005.TXT, which holds no DAT;"));
  EXPECT_FALSE(fs::exists(s.dir / "PL0005.TXT"));
}

// A value accepted from a file but too large for the plot-data file's
// 10-character cells (an IPS of 1E9 nm, a size of 1E9 um) gave a cell of
// asterisks: it is refused, naming the file, before a name is taken.
TEST(CurveprepRead, AValueTooWideForItsCellIsRefused) {
  std::vector<std::string> ips = zrx_file("Wide IPS", {{900, 1.5, 30.30, 53.53}});
  ips.push_back(std::string(11, ' ') + "      1E9" + "    " + "  1.200" + "    " + "  12.12" + "    " + "  26.73");
  const struct {
    int type;
    std::vector<std::string> file;
    const char* point;
  } cases[] = {
      {7, ips, "(X = 26.73, Y = 1e+09)"},
      {1, {"BIG SIZE", "    2", "     0.500    50.00", "       1E9   100.00"}, "(X = 1e+09, Y = 100)"},
  };
  int n = 0;
  for (const auto& c : cases) {
    Scratch s("wide" + std::to_string(++n));
    s.write("QV0001.DAT", c.file);
    Session r = run_dialogue(s, std::to_string(c.type) + "\n1\nQV0001.DAT\nT\nT\nn\nn\n");
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(shows(r, std::string("  The file QV0001.DAT holds a point ") + c.point + " too large for")) << c.point;
    EXPECT_FALSE(fs::exists(s.dir / "PL0001.DAT"));
    EXPECT_FALSE(fs::exists(s.dir / "PL0001.DEF"));
    EXPECT_EQ(s.read("PLNAME.DAT"), std::vector<std::string>{"PL0001.DAT"});
  }
}

// An answer a question can't take gets a one-line hint saying what the
// question takes, and then the question again; the good answer after it is
// taken. Answers that are all good see no hint.
TEST(CurveprepHints, AnAnswerItCantTakeGetsAHintBeforeTheQuestionAgain) {
  const std::string name = "QV0001.DAT\n";
  const std::string graph = name + "T\nT\nn\n";  // the file, titles, relabel
  struct Case {
    const char* question;
    std::string answers;
    const char* hint;
    const char* asked_again;  // in the first record written after the hint
  };
  const Case cases[] = {
      {"plot type, a letter", "abc\n1\n1\n" + graph + "n\n", " Type a whole number from 1 to 8.", " Plot choices"},
      {"plot type, above 8", "9\n1\n1\n" + graph + "n\n", " Type a whole number from 1 to 8.", " Plot choices"},
      {"file count, a letter", "1\nabc\n1\n" + graph + "n\n", " Type a whole number from 1 to 6.",
       " How many files do you want on this graph?"},
      {"file count, 0", "1\n0\n1\n" + graph + "n\n", " Type a whole number from 1 to 6.",
       " How many files do you want on this graph?"},
      {"file count of the paired plot, below 1", "3\n-1\n1\n" + graph + "n\n", " Type a whole number from 1 to 3.",
       " How many files do you want on this graph?"},
      {"relabel, neither yes nor no", "1\n1\n" + name + "T\nT\nx\nn\nn\n", " Please answer Y or N.",
       " Do you want to relabel file QV0001.DAT"},
      {"the same files again, neither yes nor no", "1\n1\n" + graph + "y\n1\nx\ny\nT\nT\nn\nn\n",
       " Please answer Y or N.", " Do you want this graph to have the same number of lines"},
      {"another plot, neither yes nor no", "1\n1\n" + graph + "q\nn\n", " Please answer Y or N.",
       " Do you want another plot?"},
  };
  const std::vector<std::string> hints = {" Type a whole number from 1 to 8.", " Type a whole number from 1 to 6.",
                                          " Type a whole number from 1 to 3.", " Please answer Y or N."};
  int n = 0;
  for (const Case& c : cases) {
    Scratch s("hint" + std::to_string(++n));
    s.write("QV0001.DAT", qv_file("Alumina"));
    const Session r = run_dialogue(s, c.answers);
    ASSERT_EQ(r.error, "") << c.question;
    EXPECT_EQ(count_of(r, c.hint), 1) << c.question;
    // The good answer after the hint makes the graph.
    EXPECT_EQ(s.rows("PL0001.DAT").size(), 5u) << c.question;
    auto next = std::find(r.log.begin(), r.log.end(), c.hint);
    if (next == r.log.end()) continue;
    next = std::find_if(next + 1, r.log.end(), [](const std::string& rec) { return !rec.empty(); });
    ASSERT_NE(next, r.log.end()) << c.question;
    EXPECT_EQ(next->rfind(c.asked_again, 0), 0u) << c.question << ": " << *next;
  }

  Scratch good("hint_none");
  good.write("QV0001.DAT", qv_file("Alumina"));
  const Session r = run_dialogue(good, "3\n1\n" + graph + "y\n1\ny\nT\nT\nn\nn\n");
  ASSERT_EQ(r.error, "");
  for (const std::string& hint : hints) EXPECT_EQ(count_of(r, hint), 0) << hint;
}

}  // namespace
