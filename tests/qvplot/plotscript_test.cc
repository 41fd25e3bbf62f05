// The gnuplot scripts of CURVEPREP and POINTPREP checked against the
// plot-data files they sit beside, the pictures gnuplot draws from them, the
// ways drawing can fail, and qvplot.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "common/fields.h"
#include "common/plotscript.h"
#include "common/qvfile.h"
#include "qvplot/qvplot.h"

namespace {

namespace fs = std::filesystem;

// PATH is searched anew at each call. The tests use the answer both to skip pictures and to choose
// the exit status they expect.
bool have_gnuplot() { return qv::find_on_path("gnuplot").has_value(); }
// GTEST_SKIP returns from the function it stands in, so the macro has to be used in the test body
// itself; inside a helper it would leave just the helper.
#define NEED_GNUPLOT() \
  if (!have_gnuplot()) GTEST_SKIP() << "gnuplot is not on PATH (Debian: gnuplot-nox); the pictures are not checked"

// A scratch folder with the suite's own files, made here by the programs:
// QV0001.DAT by DATUMO (Z-V model DL 100 um, Ds 1 um, n 0.37, SF 1) and
// QV0002.DAT by ZRX in DL mode (DL 20 um, n 0.37, 5 m2/g, density 2.65,
// 50 weight % solids, SF 1.5; it ends with the IPS table).
struct Folder {
  // The process id and the name together keep folders apart, so two folders alive in one test need
  // different names, or the second would delete the first. DATUMO must run before ZRX because each
  // takes the next name from QVNAME.DAT, which gives QV0001.DAT and then QV0002.DAT. The checks
  // are EXPECT because a constructor can't use the returning ASSERT forms. Plots made here start
  // at PL0007.
  explicit Folder(const std::string& name)
      : dir(fs::path(testing::TempDir()) / ("plotscript_" + std::to_string(::getpid()) + "_" + name)) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "QVNAME.DAT") << "QV0001.DAT\n";
    EXPECT_EQ(run("datumo", "y\nz\nZV 100/1/.37\n1\n100,1,0.37\nn\n"), 0);
    EXPECT_EQ(run("zrx", "Y\nD\n0.37 20\nDL TWENTY\n5\n2.65\nW\n50\n1.5\nN\n"), 0);
    EXPECT_TRUE(exists("QV0001.DAT") && exists("QV0002.DAT"));
    std::ofstream(dir / "PLNAME.DAT") << "PL0007.DAT\n";
  }
  // After a failure in the current test the folder stays on disk to be looked at, including
  // folders made later in the same loop. The error_code form of remove_all reports a failed
  // removal without throwing, which matters in a destructor.
  ~Folder() {
    std::error_code ec;
    if (!testing::Test::HasFailure()) fs::remove_all(dir, ec);
  }
  // Runs a program of the suite here on answers; path: PATH for it (empty:
  // as the test has it).
  int run(const std::string& program, const std::string& answers, const std::string& path = "") const {
    // The temporary stream closes at the end of this statement, so the answers are on disk before
    // the shell opens them.
    std::ofstream(dir / "answers.txt") << answers;
    // The assignment stands in front of the command and so changes PATH for that one program. The
    // program itself is named with a slash and is found even when PATH is /nonexistent, which is
    // how the tests hide gnuplot.
    const std::string env = path.empty() ? "" : "PATH='" + path + "' ";
    const std::string cmd = "cd '" + dir.string() + "' && " + env + "'" QV_BIN_DIR "/" + program +
                            "' < answers.txt > screen.txt 2> errors.txt";
    const int status = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit code. If the shell did not exit normally the
    // result is -1, which can't be mistaken for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A file that can't be read gives an empty list, so a missing file shows up as a failed
  // comparison in the test and not as access to an empty optional.
  std::vector<std::string> lines(const std::string& name) const {
    auto l = qv::read_text_lines(dir / name);
    return l ? *l : std::vector<std::string>{};
  }
  // Reads the bytes unchanged, as the PNG checks need. A missing file gives an empty string.
  std::string text(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The record must equal a whole screen line, not a part of one. Each run overwrites screen.txt,
  // so this looks at the latest run.
  bool shows(const std::string& record) const {
    auto s = lines("screen.txt");
    return std::find(s.begin(), s.end(), record) != s.end();
  }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }
  fs::path dir;
};

// The data blocks of a script: name -> its lines.
std::map<std::string, std::vector<std::string>> data_blocks(const std::vector<std::string>& script) {
  std::map<std::string, std::vector<std::string>> blocks;
  std::string open;
  for (const std::string& l : script) {
    // While open holds a name, lines belong to that block until EOD; while it is empty, lines are
    // searched for the next block's start.
    if (!open.empty()) {
      if (l == "EOD") open.clear();
      else blocks[open].push_back(l);
    } else if (l.size() > 7 && l[0] == '$' && l.substr(l.size() - 7) == " << EOD") {
      // The ending " << EOD" is 7 characters long, so "$line1 << EOD" leaves the key "$line1",
      // with its dollar sign.
      open = l.substr(0, l.size() - 7);
      // Indexing the map creates the entry at once, so a block without lines still counts in the
      // number of blocks.
      blocks[open];
    }
  }
  return blocks;
}

// Whole lines are compared and their place in the script is not, so a changed space fails a check
// but a moved line does not.
bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

std::string trimmed(std::string s) {
  // For a string of blanks the search gives npos, which min cuts to the length so that everything
  // is erased. The next line then gets npos + 1, which is 0, and erasing from 0 in an empty string
  // is harmless.
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The cells of a plot-data file read independently of the suite's reader:
// per line j, the "X Y" of each row whose cell j is present, D turned to E.
std::vector<std::vector<std::string>> cells_of(const std::vector<std::string>& dat, size_t x_width, size_t first,
                                               size_t width, size_t value_width) {
  // A row has room for six values. Rows start at index 6, after the six heading records.
  std::vector<std::vector<std::string>> cells(6);
  for (size_t k = 6; k < dat.size(); ++k) {
    const std::string x = trimmed(dat[k].substr(0, x_width));
    for (size_t j = 0; j < 6; ++j) {
      // Cell j starts at first + j * width. With CURVEPREP's 13 and 15 the second cell starts at
      // column 28, counted from 0; in the paired layout, with 20, it starts at 33.
      const size_t at = first + j * width;
      // A record may end before its last cells; those count as absent, like blank ones.
      if (at >= dat[k].size()) break;
      std::string y = trimmed(dat[k].substr(at, value_width));
      if (y.empty()) continue;
      std::string xe = x;
      // C++ streams don't read the Fortran exponent letter D, so 0.12500D+04 becomes 0.12500E+04.
      // A cell without a D passes unchanged.
      for (std::string* s : {&xe, &y}) std::replace(s->begin(), s->end(), 'D', 'E');
      cells[j].push_back(xe + " " + y);
    }
  }
  while (!cells.empty() && cells.back().empty()) cells.pop_back();
  // Empty columns at the end have been dropped, so the size is the number of lines plotted. An
  // empty column between filled ones stays and is reported by expect_blocks_match.
  return cells;
}

// Every present cell of the plot-data file stands in its line's block, and
// a block of a line drawn point by point holds nothing else.
void expect_blocks_match(const std::vector<std::string>& dat, const std::vector<std::string>& script,
                         const std::vector<std::vector<std::string>>& cells, const std::vector<bool>& histogram,
                         const std::string& what) {
  auto blocks = data_blocks(script);
  // A fatal failure here ends this helper, but the test that called it carries on.
  ASSERT_EQ(blocks.size(), cells.size()) << what;
  for (size_t j = 0; j < cells.size(); ++j) {
    // Blocks are numbered from 1 and cells from 0. A missing name gives a fresh empty block, so
    // the cell checks that follow fail instead of reading out of bounds.
    const std::vector<std::string>& block = blocks["$line" + std::to_string(j + 1)];
    ASSERT_FALSE(cells[j].empty()) << what;
    for (const std::string& c : cells[j]) EXPECT_TRUE(has_line(block, c)) << what << ": line " << j + 1 << ": " << c;
    // A line drawn point by point must match in order and number too. A histogram of n classes has
    // 2n + 2 block lines, so three classes give eight.
    if (!histogram[j]) EXPECT_EQ(block, cells[j]) << what;
    else EXPECT_EQ(block.size(), 2 * cells[j].size() + 2) << what;  // both edges of each class, 0 at the ends
    // Each block line must be exactly two numbers; the attempt to read a third word catches
    // leftovers such as an unconverted exponent.
    for (const std::string& l : block) {
      std::istringstream in(l);
      double x = 0, y = 0;
      std::string rest;
      EXPECT_TRUE(in >> x >> y && !(in >> rest)) << what << ": " << l;
    }
  }
  (void)dat;
}

// One plot type with the answers that produce it and the script text it must lead to. The files
// text is pasted into the answers as it stands, so it carries its own line ends. The legend has
// one entry per plotted line, in block order, and its size sets how many lines the tests look for.
struct TypeCase {
  int type;
  const char* files;  // count and names
  const char* x_title;
  const char* y_title;
  bool log_x, log_y;
  std::vector<std::string> legend;
};

// Types 7 and 8 name QV0002.DAT alone, since the IPS table they plot is in that file. Type 3 turns
// two files into four lines, a Cume and a Hist for each. Type 5 has both axes logarithmic, while
// type 6 plots values that are already logarithms and so keeps Y linear.
const std::vector<TypeCase>& type_cases() {
  static const std::vector<TypeCase> cases{
      {1, "2\nQV0001.DAT\nQV0002.DAT\n", "Particle size (µm)", "Cumulative percent finer (% by volume)", true, false,
       {"ZV 100/1/.37", "DL TWENTY"}},
      {2, "2\nQV0001.DAT\nQV0002.DAT\n", "Particle size (µm)", "Percent in class (% by volume)", true, false,
       {"ZV 100/1/.37", "DL TWENTY"}},
      {3, "2\nQV0001.DAT\nQV0002.DAT\n", "Particle size (µm)", "Cumulative percent finer (% by volume)", true, false,
       {"ZV 100/1/.37 Cume", "ZV 100/1/.37 Hist", "DL TWENTY Cume", "DL TWENTY Hist"}},
      {4, "2\nQV0001.DAT\nQV0002.DAT\n", "Particle size (µm)", "Cumulative surface area (m²/cc of solids)", true,
       false, {"ZV 100/1/.37", "DL TWENTY"}},
      {5, "2\nQV0001.DAT\nQV0002.DAT\n", "Particle size (µm)",
       "Cumulative number of particles, ZRX (per cc of solids)", true, true, {"ZV 100/1/.37", "DL TWENTY"}},
      {6, "2\nQV0001.DAT\nQV0002.DAT\n", "Particle size (µm)",
       "log10 of the cumulative number of particles (per cc of solids)", true, false, {"ZV 100/1/.37", "DL TWENTY"}},
      {7, "1\nQV0002.DAT\n", "Solids (weight %)", "Interparticle spacing, IPS (nm)", false, false, {"DL TWENTY"}},
      {8, "1\nQV0002.DAT\n", "Solids (volume %)", "Interparticle spacing, IPS (nm)", false, false, {"DL TWENTY"}},
  };
  return cases;
}

// The order must follow the program's questions: type, file count and names, two titles, then the
// closing answers. The titles contain the type number and an apostrophe, which the script and
// picture checks look for.
std::string curveprep_answers(const TypeCase& c) {
  return std::to_string(c.type) + "\n" + c.files + "Plot type " + std::to_string(c.type) +
         "\nSuite's own files\nn\nn\nn\n";
}

// Gnuplot is hidden from each run, so the result is the same on machines with and without it. A
// new folder per type makes each plot start at PL0007.
TEST(PlotScript, EveryCurveprepTypeFromTheSuitesFiles) {
  for (const TypeCase& c : type_cases()) {
    const std::string what = "plot type " + std::to_string(c.type);
    Folder f("type" + std::to_string(c.type));
    ASSERT_EQ(f.run("curveprep", curveprep_answers(c), "/nonexistent"), 0) << what;
    const auto dat = f.lines("PL0007.DAT");
    const auto gp = f.lines("PL0007.GP");
    ASSERT_GT(dat.size(), 6u) << what;
    ASSERT_FALSE(gp.empty()) << what;
    const bool paired = c.type == 3;
    const auto cells = cells_of(dat, 10, 13, paired ? 20 : 15, 10);
    std::vector<bool> histogram(cells.size());
    // In type 2 each line is a histogram. In the paired plot the odd indexes are the Hist columns:
    // index 1 for the first file and 3 for the second.
    for (size_t j = 0; j < cells.size(); ++j) histogram[j] = c.type == 2 || (paired && j % 2 == 1);
    expect_blocks_match(dat, gp, cells, histogram, what);

    EXPECT_TRUE(has_line(gp, "# plot type: " + std::to_string(c.type))) << what;
    EXPECT_TRUE(has_line(gp, "title1 = 'Plot type " + std::to_string(c.type) + "'")) << what;
    // Gnuplot writes an apostrophe inside a single-quoted string as two, so the title must appear
    // doubled here.
    EXPECT_TRUE(has_line(gp, "title2 = 'Suite''s own files'")) << what;
    EXPECT_TRUE(has_line(gp, std::string("set xlabel '") + c.x_title + "'")) << what;
    EXPECT_TRUE(has_line(gp, std::string("set ylabel '") + c.y_title + "'")) << what;
    // The exists() test lets a value set before the script is loaded win over the default, so a
    // reader can change the axis without editing the script.
    EXPECT_TRUE(has_line(gp, std::string("if (!exists(\"logx\")) logx = ") + (c.log_x ? "1" : "0"))) << what;
    EXPECT_TRUE(has_line(gp, std::string("if (!exists(\"logy\")) logy = ") + (c.log_y ? "1" : "0"))) << what;
    EXPECT_TRUE(has_line(gp, "if (!exists(\"svg_file\")) svg_file = 'PL0007.SVG'")) << what;
    EXPECT_TRUE(has_line(gp, "if (!exists(\"png_file\")) png_file = 'PL0007.PNG'")) << what;
    if (c.type == 1 || paired) {
      EXPECT_TRUE(has_line(gp, "set yrange [0:100]")) << what;
    }
    if (paired) {
      EXPECT_TRUE(has_line(gp, "set y2label 'Percent in class (% by volume)'")) << what;
    }
    // One plot command, one element per line with its legend; a paired
    // plot's histograms on the right axis.
    EXPECT_EQ(std::count_if(gp.begin(), gp.end(), [](const std::string& l) { return l.rfind("  plot ", 0) == 0; }),
              1)
        << what;
    for (size_t j = 0; j < c.legend.size(); ++j) {
      // For the second line of the paired plot this builds "$line2 using 1:2 with lines linestyle
      // 2 axes x1y2 title 'ZV 100/1/.37 Hist'". It is searched for as part of a line, because the
      // plot command puts other text around it.
      const std::string element = "$line" + std::to_string(j + 1) + " using 1:2 with " +
                                  (histogram[j] ? "lines" : "linespoints") + " linestyle " + std::to_string(j + 1) +
                                  (paired && histogram[j] ? " axes x1y2" : "") + " title '" + c.legend[j] + "'";
      EXPECT_TRUE(std::any_of(gp.begin(), gp.end(),
                              [&](const std::string& l) { return l.find(element) != std::string::npos; }))
          << what << ": " << element;
    }
    // Without gnuplot the screen says how to draw it; the other files stand.
    EXPECT_TRUE(f.shows("To draw the graph: gnuplot PL0007.GP")) << what;
    EXPECT_FALSE(f.exists("PL0007.SVG")) << what;
    // The plot name moves on even though no picture was drawn, since the data file already uses
    // PL0007.
    EXPECT_EQ(f.lines("PLNAME.DAT"), std::vector<std::string>{"PL0008.DAT"}) << what;
  }
}

TEST(PlotScript, ClassesOfAHistogramRunFromTheNextSmallerSize) {
  // Line 2 of the paired plot of the DATUMO file: the finest class plotted is
  // 0.964 to 1.147 um at 1.16 %, the next 1.147 to 1.364 at 1.55 %.
  Folder f("classes");
  ASSERT_EQ(f.run("curveprep", "3\n1\nQV0001.DAT\nT\nT\nn\nn\n", "/nonexistent"), 0);
  // The map is a temporary, so auto must copy the block out of it; a reference would dangle after
  // this statement.
  const auto block = data_blocks(f.lines("PL0007.GP"))["$line2"];
  // Guards the fixed indexes below, which would otherwise read past the end of a short block.
  ASSERT_GE(block.size(), 5u);
  EXPECT_EQ(block[0], "0.964246 0");  // 1.147 / 1.18953
  EXPECT_EQ(block[1], "0.964246 1.160");
  // The same X appears twice with two heights, which draws the upright step at 1.147 from 1.160 to
  // 1.550. The lower edge of the second class is therefore the upper edge of the first.
  EXPECT_EQ(block[2], "1.147 1.160");
  EXPECT_EQ(block[3], "1.147 1.550");
  EXPECT_EQ(block[4], "1.364 1.550");
  // The outline comes back down to 0 at the upper edge of the coarsest class.
  EXPECT_EQ(block.back(), "104.555 0");
}

TEST(PlotScript, PointprepAxesFollowTheValues) {
  Folder f("pointprep");
  // X from 1 to 2000 (more than two decades, all positive): logarithmic;
  // Y with a negative value: linear.
  const std::string answers =
      "2\nFiring shrinkage\nby temperature\n"
      "Body A\n3\n1 12.5\n20 8\n2000 -1\n0\n"
      "Body B\n2\n20 7\n300 6\n0\n"
      "Kiln 1\nfired in air\nKiln 2\nfired in nitrogen\nn\n";
  ASSERT_EQ(f.run("pointprep", answers, "/nonexistent"), 0);
  const auto dat = f.lines("PL0007.DAT");
  const auto gp = f.lines("PL0007.GP");
  // POINTPREP writes X in 12 columns and values 12 wide starting at column 15, 15 apart, unlike
  // the 10-column fields of CURVEPREP.
  const auto cells = cells_of(dat, 12, 15, 15, 12);
  ASSERT_EQ(cells.size(), 2u);
  expect_blocks_match(dat, gp, cells, {false, false}, "POINTPREP");
  // Both bodies have a point at X 20, but each block takes its own Y. The outer parentheses keep
  // the commas in the braces from being read as separate macro arguments.
  EXPECT_EQ(data_blocks(gp)["$line1"], (std::vector<std::string>{"0.10000E+01 0.12500E+02", "0.20000E+02 0.80000E+01",
                                                                  "0.20000E+04 -0.10000E+01"}));
  EXPECT_TRUE(has_line(gp, "if (!exists(\"logx\")) logx = 1"));
  EXPECT_TRUE(has_line(gp, "if (!exists(\"logy\")) logy = 0"));
  EXPECT_TRUE(has_line(gp, "# The X axis is logarithmic (every value is positive and they span more than two "
                           "decades); set logx = 0 to draw it linear."));
  EXPECT_TRUE(has_line(gp, "# The Y axis is linear (some value is 0 or below, or they span two decades or less); "
                           "set logy = 1 to draw it logarithmic."));
  EXPECT_FALSE(std::any_of(gp.begin(), gp.end(), [](const std::string& l) { return l.find("plot type") == 0; }));
}

// The limit is strict: 100 / 1 is exactly two decades and stays linear, while 100.1 / 1 passes.
// Zero, negative values and an empty list all give a linear axis, since a logarithm needs positive
// data.
TEST(PlotScript, LogAxisOnlyForPositiveValuesOverMoreThanTwoDecades) {
  struct Case {
    std::vector<double> values;
    bool log;
  };
  const Case cases[] = {
      {{1, 100}, false},       // exactly two decades
      {{1, 100.1}, true},      // a little more
      {{0.001, 5, 20}, true},  // fine sizes
      {{0, 10, 1000}, false},  // a zero
      {{-1, 10, 1000}, false},
      {{}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::log_axis_suits(c.values), c.log) << c.values.size();
}

TEST(PlotScript, AGraphWithoutRowsDrawsTheAxesOfItsType) {
  Folder f("empty");
  // Names the next data file QV0003.DAT, so the two files made by the constructor are left alone.
  std::ofstream(f.dir / "QVNAME.DAT") << "QV0003.DAT\n";
  ASSERT_EQ(f.run("datumo", "y\nz\nCOARSE\n1\n3000,300,0.5\nn\n"), 0);
  // With gnuplot installed the picture is drawn and checked further down; without it PATH is set
  // to hide it. The program must end with 0 either way.
  ASSERT_EQ(f.run("curveprep", "5\n1\nQV0003.DAT\nCoarse\nZRX\nn\nn\n", have_gnuplot() ? "" : "/nonexistent"), 0);
  const auto gp = f.lines("PL0007.GP");
  EXPECT_TRUE(data_blocks(gp).empty());
  // With no points gnuplot has nothing to scale the axes from, so the script must state both
  // ranges.
  EXPECT_TRUE(has_line(gp, "set xrange [0.01:10000]"));
  EXPECT_TRUE(has_line(gp, "set yrange [1e8:1e20]"));
  EXPECT_TRUE(has_line(gp, "set label 1 'no point in range' at graph 0.5, 0.5 center"));
  EXPECT_TRUE(has_line(gp, "unset key"));
  // Gnuplot draws axes only as part of a plot command. Plotting NaN supplies one without a visible
  // point.
  EXPECT_TRUE(has_line(gp, "  plot NaN notitle"));
  // The skip comes after the script checks, so those have run even where the picture can't be
  // made.
  if (!have_gnuplot()) GTEST_SKIP() << "gnuplot is not on PATH: the picture of the empty graph is not checked";
  EXPECT_TRUE(f.shows("The graph is drawn in PL0007.SVG and PL0007.PNG."));
  EXPECT_NE(f.text("PL0007.SVG").find("<text>no point in range</text>"), std::string::npos);
}

// A small well-formedness check of an XML document: every element closed in
// order, attributes quoted, one root.
bool well_formed_xml(const std::string& doc, std::string& why) {
  // Names of the elements still open, innermost last; a closing tag must match the last one.
  std::vector<std::string> open;
  size_t i = 0, roots = 0;
  while ((i = doc.find('<', i)) != std::string::npos) {
    if (doc.compare(i, 4, "<!--") == 0) {
      i = doc.find("-->", i);
      // The comma expression stores the reason first and then returns false.
      if (i == std::string::npos) return why = "unclosed comment", false;
      continue;
    }
    // Declarations such as the XML header open no element and are passed over. If the closing '>'
    // is missing, i becomes npos and the loop ends.
    if (doc.compare(i, 2, "<?") == 0 || doc.compare(i, 2, "<!") == 0) {
      i = doc.find('>', i);
      continue;
    }
    // Finds the '>' that ends the tag. One inside a quoted value doesn't count, so title='a>b' is
    // read as one tag; quote holds the mark that will close the value.
    size_t end = i + 1;
    char quote = 0;
    for (; end < doc.size(); ++end) {
      if (quote) {
        if (doc[end] == quote) quote = 0;
      } else if (doc[end] == '"' || doc[end] == '\'') {
        quote = doc[end];
      } else if (doc[end] == '>') {
        break;
      }
    }
    if (end >= doc.size()) return why = "unclosed tag at " + std::to_string(i), false;
    std::string tag = doc.substr(i + 1, end - i - 1);
    if (tag.empty()) return why = "empty tag", false;
    if (tag[0] == '/') {
      // If there is no space after the name, the search gives npos and substr takes the rest of
      // the tag.
      const std::string name = tag.substr(1, tag.find_first_of(" \t\n") - 1);
      if (open.empty() || open.back() != name) return why = "</" + name + "> closes nothing open", false;
      open.pop_back();
    } else {
      const std::string name = tag.substr(0, tag.find_first_of(" \t\n/"));
      // An element that starts with nothing open is a root. It is counted before the test for '/',
      // so a self-closing root counts too, although it is not pushed.
      if (open.empty()) ++roots;
      if (tag.back() != '/') open.push_back(name);
    }
    i = end + 1;
  }
  if (!open.empty()) return why = "<" + open.back() + "> never closed", false;
  if (roots != 1) return why = std::to_string(roots) + " root elements", false;
  return true;
}

// The plotted paths of an SVG in one colour with more than one segment (a
// legend's sample is a single segment).
int plotted_paths(const std::string& svg, const std::string& rgb) {
  // The pattern takes the padding blanks out of the colour, so rgb( 11,  79, 156) compares equal
  // to "11,79,156".
  static const std::regex path(R"(<path stroke='rgb\(\s*(\d+),\s*(\d+),\s*(\d+)\)'\s+d='([^']*)')");
  int n = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path); it != std::sregex_iterator(); ++it) {
    const std::string colour = (*it)[1].str() + "," + (*it)[2].str() + "," + (*it)[3].str();
    const std::string d = (*it)[4].str();
    // In path data each L starts a straight segment, so a curve needs at least three points to be
    // counted.
    if (colour == rgb && std::count(d.begin(), d.end(), 'L') > 1) ++n;
  }
  return n;
}

// Returns an empty string when the picture has the wanted size, otherwise the reason. The first 24
// bytes suffice: signature at 0, the chunk type IHDR at 12, width at 16 and height at 20.
std::string png_bytes_ok(const std::string& png, unsigned width, unsigned height) {
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return "no PNG signature";
  if (png.compare(12, 4, "IHDR") != 0) return "no IHDR";
  // PNG numbers have the high byte first. The step through unsigned char is needed where char is
  // signed: 1754 is 0x06DA, and 0xDA would otherwise be extended with ones and spoil the higher
  // bytes.
  auto be = [&](size_t at) {
    return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
           (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
           (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
  };
  if (be(16) != width || be(20) != height) return "size " + std::to_string(be(16)) + "x" + std::to_string(be(20));
  return "";
}

TEST(PlotPictures, EveryCurveprepTypeIsDrawn) {
  NEED_GNUPLOT();
  const char* colours[] = {"11,79,156", "192,57,43", "30,132,73", "125,60,152"};
  for (const TypeCase& c : type_cases()) {
    const std::string what = "plot type " + std::to_string(c.type);
    Folder f("picture" + std::to_string(c.type));
    ASSERT_EQ(f.run("curveprep", curveprep_answers(c)), 0) << what;
    EXPECT_TRUE(f.shows("The graph is drawn in PL0007.SVG and PL0007.PNG.")) << what;
    const std::string svg = f.text("PL0007.SVG");
    std::string why;
    EXPECT_TRUE(well_formed_xml(svg, why)) << what << ": " << why;
    // The paired plot draws a file's two lines in the file's colour.
    const size_t per_colour = c.type == 3 ? 2 : 1;
    for (size_t j = 0; j < c.legend.size(); ++j) {
      EXPECT_EQ(plotted_paths(svg, colours[j / per_colour]), static_cast<int>(per_colour)) << what << ": line " << j + 1;
      EXPECT_NE(svg.find("<text>" + c.legend[j] + "</text>"), std::string::npos) << what << ": " << c.legend[j];
    }
    EXPECT_NE(svg.find("<text>Plot type " + std::to_string(c.type) + "</text>"), std::string::npos) << what;
    EXPECT_NE(svg.find("<text>Suite's own files</text>"), std::string::npos) << what;
    if (c.log_x) {
      for (const char* decade : {"0.1", "1", "10", "100"})
        EXPECT_NE(svg.find(std::string("<text>") + decade + "</text>"), std::string::npos) << what << ": " << decade;
    }
    EXPECT_EQ(png_bytes_ok(f.text("PL0007.PNG"), 1754, 1240), "") << what;
    // No temporary name is left behind.
    for (const auto& e : fs::directory_iterator(f.dir))
      EXPECT_EQ(e.path().filename().string().find("tmp"), std::string::npos) << what << ": " << e.path();
  }
}

TEST(PlotPictures, PointprepIsDrawn) {
  NEED_GNUPLOT();
  Folder f("pointprep_picture");
  // A title with the characters XML escapes, and a micro sign typed on an
  // older system (Latin-1 byte B5), which the script and the SVG carry as
  // UTF-8.
  ASSERT_EQ(f.run("pointprep", "1\nShrinkage & growth <%> in \xb5" "m\nBody A\nBody A\n3\n1300 8\n1400 12.5\n1350 9\n0\n"
                               "Kiln 1\nair\nn\n"),
            0);
  // The single byte B5 must have become the two-byte UTF-8 micro sign, while &, < and > are still
  // plain in the script. They are escaped in the SVG alone.
  EXPECT_TRUE(has_line(f.lines("PL0007.GP"), "title1 = 'Shrinkage & growth <%> in µm'"));
  const std::string svg = f.text("PL0007.SVG");
  std::string why;
  EXPECT_TRUE(well_formed_xml(svg, why)) << why;
  EXPECT_NE(svg.find("<text>Shrinkage &amp; growth &lt;%> in µm</text>"), std::string::npos);
  EXPECT_EQ(plotted_paths(svg, "11,79,156"), 1);
  EXPECT_NE(svg.find("<text>Body A</text>"), std::string::npos);
  EXPECT_EQ(png_bytes_ok(f.text("PL0007.PNG"), 1754, 1240), "");
}

// A folder holding a stand-in for gnuplot that fails with a message.
fs::path failing_gnuplot(const std::string& name, const std::string& body) {
  const fs::path bin = fs::path(testing::TempDir()) / ("fake_gnuplot_" + name);
  fs::remove_all(bin);
  fs::create_directories(bin);
  std::ofstream(bin / "gnuplot") << "#!/bin/sh\n" << body << "\n";
  // Without execute permission the file would be passed over in the PATH search. Callers put this
  // folder first in PATH so that it is found before a real gnuplot.
  fs::permissions(bin / "gnuplot", fs::perms::owner_all);
  return bin;
}

TEST(PlotFailures, TheProgramGoesOnAndLeavesThePlotFilesAsWritten) {
  // The plot files written without gnuplot, to compare with.
  Folder plain("plain");
  const std::string answers = "1\n1\nQV0001.DAT\nT\nT\nn\ny\n1\ny\nT\nT\nn\nn\n";  // two graphs
  ASSERT_EQ(plain.run("curveprep", answers, "/nonexistent"), 0);
  // Two graphs use up PL0007 and PL0008.
  EXPECT_EQ(plain.lines("PLNAME.DAT"), std::vector<std::string>{"PL0009.DAT"});

  // gnuplot failing on the script: said with its message, both graphs made.
  Folder failing("failing");
  const fs::path bin = failing_gnuplot("fails", "echo '\"PL.GP\" line 3: unexpected thing' >&2\nexit 1");
  ASSERT_EQ(failing.run("curveprep", answers, bin.string() + ":/usr/bin:/bin"), 0);
  // A failed drawing must not change the written files by a byte, and the second graph must still
  // be made after the first has failed.
  for (const char* n : {"PL0007.DAT", "PL0007.DEF", "PL0007.GP", "PL0008.DAT", "PL0008.DEF"})
    EXPECT_EQ(failing.text(n), plain.text(n)) << n;
  EXPECT_TRUE(failing.shows("gnuplot failed on PL0007.GP; no picture was written:"));
  EXPECT_TRUE(failing.shows("   \"PL.GP\" line 3: unexpected thing"));
  EXPECT_TRUE(failing.shows("To draw the graph: gnuplot PL0008.GP"));
  for (const auto& e : fs::directory_iterator(failing.dir))
    EXPECT_EQ(e.path().filename().string().find("tmp"), std::string::npos) << e.path();  // nothing half-made left
  EXPECT_FALSE(failing.exists("PL0007.SVG"));

  // gnuplot that never ends is stopped at the time limit.
  const fs::path slow = failing_gnuplot("slow", "exec sleep 30");
  const char* old = std::getenv("PATH");
  // The text is copied before setenv, since changing the variable can invalidate the pointer from
  // getenv.
  const std::string saved = old ? old : "";
  setenv("PATH", (slow.string() + ":/usr/bin:/bin").c_str(), 1);
  const qv::GnuplotRun run = qv::run_gnuplot(failing.dir, "PL0007.GP", {}, std::chrono::milliseconds(300));
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(run.status, qv::GnuplotRun::Status::TimedOut);
}

TEST(PlotFailures, AnExistingPictureIsLeftAsItWas) {
  NEED_GNUPLOT();
  Folder f("existing");
  // Only the SVG exists beforehand, so the two pictures are shown to be handled separately: this
  // one is kept and the PNG is still drawn.
  std::ofstream(f.dir / "PL0007.SVG") << "the user's own picture\n";
  ASSERT_EQ(f.run("curveprep", "1\n1\nQV0001.DAT\nT\nT\nn\nn\n"), 0);
  EXPECT_EQ(f.text("PL0007.SVG"), "the user's own picture\n");
  EXPECT_TRUE(f.shows("PL0007.SVG exists already; it is left as it was and not drawn again."));
  EXPECT_TRUE(f.shows("The graph is drawn in PL0007.PNG."));
  EXPECT_EQ(png_bytes_ok(f.text("PL0007.PNG"), 1754, 1240), "");

  // An existing script: not replaced, nothing drawn from it.
  Folder g("existing_script");
  // An existing script stops the drawing but not the data: PL0007.DAT is still written.
  std::ofstream(g.dir / "PL0007.GP") << "# the user's own script\n";
  ASSERT_EQ(g.run("curveprep", "1\n1\nQV0001.DAT\nT\nT\nn\nn\n"), 0);
  EXPECT_EQ(g.text("PL0007.GP"), "# the user's own script\n");
  EXPECT_TRUE(g.shows("PL0007.GP exists already; it is left as it was, and the graph is not drawn."));
  EXPECT_FALSE(g.exists("PL0007.SVG"));
  EXPECT_TRUE(g.exists("PL0007.DAT"));
}

struct Qvplot {
  int status;
  std::string out, err;
};

// Calls qvplot's run function in the test process, not as a program, with the folder passed in.
// Output and error text are kept apart, and gnuplot is looked up on the test's own PATH.
Qvplot qvplot(const Folder& f, std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = qvplot::run(args, f.dir, out, err);
  return {status, out.str(), err.str()};
}

TEST(Qvplot, OptionsAndRefusals) {
  Folder f("qvplot_options");
  ASSERT_EQ(f.run("curveprep", "1\n1\nQV0001.DAT\nT\nT\nn\ny\n5\ny\nT\nT\nn\nn\n", "/nonexistent"), 0);
  // With the scripts gone, qvplot has to tell the plot type from the data file or from --type and
  // write a new script.
  fs::remove(f.dir / "PL0007.GP");
  fs::remove(f.dir / "PL0008.GP");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* said;  // in the output or the error output
  };
  // A status of -1 means that the result depends on gnuplot: 0 where it is installed, 1 where not.
  // The bare PL0007.DAT is refused because its layout fits no single type, while the cells of
  // PL0008.DAT show type 5.
  const Case cases[] = {
      {{"--help"}, 0, "Usage: qvplot [OPTION]... PL####.DAT"},
      {{"--version"}, 0, "qvplot (QV suite) 2.0"},
      {{"--bogus", "PL0007.DAT"}, 1, "qvplot: unknown option '--bogus'"},
      {{}, 1, "qvplot: no plot-data file given"},
      {{"PL0099.DAT"}, 1, "qvplot: PL0099.DAT: can't be opened"},
      {{"--type", "9", "PL0007.DAT"}, 1, "--type takes a plot type from 1 to 8, not '9'"},
      {{"PL0007.DAT"}, 1, "PL0007.DAT: line 7: the layout does not tell the plot type"},
      {{"PL0008.DAT", "--svg"}, -1, "plot type 5, ZRX versus Size, taken from its D10.2 cells; script PL0008.GP written"},
  };
  for (const Case& c : cases) {
    const Qvplot r = qvplot(f, c.args);
    const std::string both = r.out + r.err;
    EXPECT_NE(both.find(c.said), std::string::npos) << c.said << "\n" << both;
    if (c.status >= 0) EXPECT_EQ(r.status, c.status) << c.said;
    else EXPECT_EQ(r.status, have_gnuplot() ? 0 : 1) << c.said;
  }
  // --type and an axis turned linear, written into the new script.
  const Qvplot typed = qvplot(f, {"--type", "1", "--linx", "--png", "PL0007.DAT"});
  EXPECT_NE(typed.out.find("plot type 1, Particle Size Distribution, given by --type"), std::string::npos);
  const auto gp = f.lines("PL0007.GP");
  EXPECT_TRUE(has_line(gp, "if (!exists(\"logx\")) logx = 0"));
  EXPECT_TRUE(has_line(gp, "if (!exists(\"outputs\"))  outputs  = 'png'"));
}

TEST(Qvplot, DrawsAPairAndRefusesABrokenScript) {
  NEED_GNUPLOT();
  Folder f("qvplot_draw");
  ASSERT_EQ(f.run("curveprep", "3\n1\nQV0001.DAT\nT\nT\nn\nn\n", "/nonexistent"), 0);
  fs::remove(f.dir / "PL0007.GP");
  // With -o both pictures take the name figure, not that of the data file. This first call also
  // writes PL0007.GP, which the later calls use.
  Qvplot r = qvplot(f, {"-o", "figure", "--pdf", "--svg", "PL0007.DAT"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("taken from its Cume and Hist headings"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("qvplot: wrote figure.svg and figure.pdf"), std::string::npos) << r.out;
  EXPECT_EQ(f.text("figure.pdf").substr(0, 5), "%PDF-");
  // Again: the pictures exist and are left; the script is drawn as it stands.
  r = qvplot(f, {"-o", "figure", "--svg", "PL0007.DAT"});
  EXPECT_NE(r.err.find("figure.svg exists already"), std::string::npos) << r.err;
  // A script broken by hand: gnuplot's message, status 1, no picture.
  {
    // The inner braces close the stream, so the added line is on disk before qvplot reads the
    // script.
    std::ofstream(f.dir / "PL0007.GP", std::ios::app) << "plot $nosuchblock with linez\n";
  }
  r = qvplot(f, {"PL0007.DAT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("gnuplot failed on PL0007.GP; no picture was written:"), std::string::npos) << r.err;
  // The call gave no -o, so the picture would have been named after the data file.
  EXPECT_FALSE(f.exists("PL0007.PNG"));
  // Without gnuplot on PATH: said, status 1.
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  // Set after the real gnuplot has been used, and restored before the checks so that a failing
  // check can't leave PATH changed for other tests.
  setenv("PATH", "/nonexistent", 1);
  r = qvplot(f, {"PL0007.DAT"});
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("gnuplot is not on PATH"), std::string::npos) << r.err;
}

}  // namespace
