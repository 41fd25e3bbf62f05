#include "common/qvfile.h"
#include "common/countline.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"
#include "tests/support/zentra_volm.h"
#include "common/fatal.h"
#include "common/dialogue_pieces.h"
#include "common/nextname.h"
#include "common/notes.h"
#include "common/screentable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace qv {
namespace {
namespace fs = std::filesystem;

// A scratch folder and a console without answers for each test.
class ScratchDir : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& content) { scratch_.write(name, content); }
  std::string read(const std::string& name) { return scratch_.read(name); }
  qv_test::ScratchDir scratch_;
  const fs::path dir = scratch_.path();
  qv_test::ScriptedConsole script_;
  Console& con = script_.con;
};

using NextName = ScratchDir;

TEST_F(NextName, HandsOutTheNameAndAdvancesTheCounter) {
  struct Case {
    const char* counter;
    const char* handed;
    const char* left;
  } cases[] = {
      {"QV0041.DAT\n", "QV0041.DAT", "QV0042.DAT\n"},
      {"QV9999.DAT\n", "QV9999.DAT", "QV0000.DAT\n"},
      {"QV0007.XYZ\r\n", "QV0007.XYZ", "QV0008.XYZ\n"},
      {"MYQV0012.TXT\n", "MYQV0012.TXT", "MYQV0013.TXT\n"},
  };
  for (const auto& c : cases) {
    write("QVNAME.DAT", c.counter);
    EXPECT_EQ(NEXTNAME(con, "QVNAME.DAT", "QV", dir), c.handed);
    EXPECT_EQ(read("QVNAME.DAT"), c.left);
  }
  write("PLNAME.DAT", "PL0012.DAT\n");
  EXPECT_EQ(NEXTNAME(con, "PLNAME.DAT", "PL", dir), "PL0012.DAT");
  EXPECT_EQ(NEXTNAME(con, "PLNAME.DAT", "PL", dir), "PL0013.DAT");
  // The counter is replaced through a new file of its own beside it: files
  // of the user's with the names such a file could take are left alone.
  write("PLNAME.DAT.1.tmp", "mine\n");
  write("PLNAME.DAT.new", "mine too\n");
  EXPECT_EQ(NEXTNAME(con, "PLNAME.DAT", "PL", dir), "PL0014.DAT");
  EXPECT_EQ(read("PLNAME.DAT"), "PL0015.DAT\n");
  EXPECT_EQ(read("PLNAME.DAT.1.tmp"), "mine\n");
  EXPECT_EQ(read("PLNAME.DAT.new"), "mine too\n");
  EXPECT_FALSE(fs::exists(dir / "PLNAME.DAT.2.tmp"));
}

TEST_F(NextName, CreatesAMissingCounterAtTheFirstFreeName) {
  write("QV0001.DAT", "an old file\n");
  EXPECT_EQ(NEXTNAME(con, "QVNAME.DAT", "QV", dir), "QV0002.DAT");
  EXPECT_EQ(read("QVNAME.DAT"), "QV0003.DAT\n");
  ASSERT_FALSE(con.log().empty());
  EXPECT_NE(con.log().back().find("QVNAME.DAT was missing"), std::string::npos);
}

TEST_F(NextName, AMissingPlotCounterSkipsNamesWhoseDescriptionFileExists) {
  write("PL0001.DEF", "an old description\n");
  EXPECT_EQ(NEXTNAME(con, "PLNAME.DAT", "PL", dir), "PL0002.DAT");
  EXPECT_EQ(read("PLNAME.DAT"), "PL0003.DAT\n");
}

TEST_F(NextName, RefusesACounterLineItCannotRead) {
  for (const char* bad : {"DATA0001.DAT\n", "QVAB12.DAT\n", "QV12.DAT\n", ""}) {
    write("QVNAME.DAT", bad);
    try {
      NEXTNAME(con, "QVNAME.DAT", "QV", dir);
      ADD_FAILURE() << bad;
    } catch (const FatalError& e) {
      EXPECT_NE(std::string(e.what()).find("QVNAME.DAT"), std::string::npos);
    }
    EXPECT_EQ(read("QVNAME.DAT"), bad);  // left as it was
  }
}

// The counter names a file in the folder: ../outside/QV0101.DAT would make
// the program write outside it. Text around the prefix stays allowed.
TEST_F(NextName, RefusesANameOutsideTheFolderAndLeavesTheCounter) {
  for (const char* bad : {"../outside/QV0101.DAT\n", "sub/QV0001.DAT\n", "/tmp/QV0001.DAT\n", "QV0001\x1b.DAT\n",
                          "QV0001.D\tAT\n"}) {
    write("QVNAME.DAT", bad);
    try {
      NEXTNAME(con, "QVNAME.DAT", "QV", dir);
      ADD_FAILURE() << bad;
    } catch (const FatalError& e) {
      EXPECT_NE(std::string(e.what()).find("QVNAME.DAT"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("left as it was"), std::string::npos) << e.what();
    }
    EXPECT_EQ(read("QVNAME.DAT"), bad);
  }
  write("QVNAME.DAT", "OLD QV0101..DAT\n");
  EXPECT_EQ(NEXTNAME(con, "QVNAME.DAT", "QV", dir), "OLD QV0101..DAT");
}

// NEXTNAME itself shows nothing: the note of a counter made afresh comes back
// in its notes, and a counter that is there has nothing to say.
TEST_F(NextName, TheNoteOfACounterMadeAfreshComesBackInItsNotes) {
  Notes notes;
  EXPECT_EQ(NEXTNAME(notes, "QVNAME.DAT", "QV", dir), "QV0001.DAT");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(std::get<std::string>(notes[0]), "QVNAME.DAT was missing; it has been created holding QV0001.DAT.");
  notes.clear();
  EXPECT_EQ(NEXTNAME(notes, "QVNAME.DAT", "QV", dir), "QV0002.DAT");
  EXPECT_TRUE(notes.empty());
  EXPECT_TRUE(con.log().empty());
}

// A note made before a step fails (the counter made, then its rewrite
// refused) is on the screen before the failure goes on to be shown; one
// that succeeds shows its notes in their order, then returns its value.
TEST_F(NextName, NotesMadeBeforeAFailureAreShownBeforeIt) {
  EXPECT_THROW(with_notes_shown(con,
                                [](Notes& notes) -> std::string {
                                  notes.emplace_back(std::string("QVNAME.DAT was missing; it has been created."));
                                  throw FatalError("The counter file QVNAME.DAT can't be rewritten.");
                                }),
               FatalError);
  EXPECT_EQ(con.log(), std::vector<std::string>{" QVNAME.DAT was missing; it has been created."});
  con.clear_log();
  const int got = with_notes_shown(con, [](Notes& notes) {
    notes.emplace_back(std::string("first"));
    notes.emplace_back(records("/\"  second\""));
    return 7;
  });
  EXPECT_EQ(got, 7);
  EXPECT_EQ(con.log(), (std::vector<std::string>{" first", "", "  second"}));
}

// A counter file that is a FIFO (or a folder) is refused without waiting.
TEST_F(NextName, ACounterThatIsNotAPlainFileIsRefused) {
  ASSERT_EQ(::mkfifo((dir / "QVNAME.DAT").c_str(), 0600), 0);
  fs::create_directory(dir / "PLNAME.DAT");
  const struct {
    const char* counter;
    const char* prefix;
    const char* why;
  } cases[] = {{"QVNAME.DAT", "QV", "QVNAME.DAT can't be opened: it is a FIFO"},
               {"PLNAME.DAT", "PL", "PLNAME.DAT can't be opened: it is a folder"}};
  for (const auto& c : cases) {
    try {
      NEXTNAME(con, c.counter, c.prefix, dir);
      ADD_FAILURE() << c.counter;
    } catch (const FatalError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

TEST_F(ScratchDir, NewFilesNeverOverwrite) {
  write("QV0005.DAT", "user data\n");
  EXPECT_THROW(write_new_file(dir / "QV0005.DAT", {"new"}), FatalError);
  EXPECT_EQ(read("QV0005.DAT"), "user data\n");
  write_new_file(dir / "QV0006.DAT", {"a", "b"});
  EXPECT_EQ(read("QV0006.DAT"), "a\nb\n");
}

TEST_F(ScratchDir, TextLinesAcceptCrLfAndACtrlZEndMark) {
  write("old.dat", "LABEL\r\n    2\r\n1.0 50\r\n2.0 100\r\n\x1a garbage");
  auto lines = read_text_lines(dir / "old.dat");
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 4u);
  EXPECT_EQ((*lines)[3], "2.0 100");
  EXPECT_FALSE(read_text_lines(dir / "missing.dat"));
}

TEST(ReadQvPoints, ReadsRowsLargestFirstAndTheLongCountLine) {
  std::vector<std::string> lines = {
      "MY POWDER             SSA=  0.74167  ZRX=  0.60330E+11  SF=  1.37",
      "    3       LEAST SQS DL=   104.555 Ds=0.964 n=0.3700 SUM SQS= 0.12345678D-01",
      " 0.164E-03     0.00",
      "    10.000    50.00    50.00   0.00100     0.10    20.00 0.100E+05 0.100E+05",
      "   100.000   100.00"};
  QvPoints q = read_qv_points("QV0001.DAT", lines);
  EXPECT_EQ(q.header.label, "MY POWDER   ");
  EXPECT_FLOAT_EQ(q.header.shape_factor, 1.37f);
  ASSERT_EQ(q.count, 3);
  EXPECT_FLOAT_EQ(q.size[1], 100.0f);
  EXPECT_FLOAT_EQ(q.cpft[2], 50.0f);
  EXPECT_FLOAT_EQ(q.size[3], 0.164e-3f);
}

TEST(ReadQvPoints, AHeaderFieldThatIsNotANumberIsNamedWithWhatItHolds) {
  const std::string good = header_line("MY POWDER", 0.74167, 0.6033e11, 1.37);
  auto with = [&](size_t column, const std::string& text) { return std::string(good).replace(column - 1, text.size(), text); };
  const struct {
    std::string header;
    const char* names;
  } cases[] = {
      {"MY POWDER   " + std::string(15, ' ') + "1994 by us", "SSA field (columns 28-35) holds \"1994 by \""},
      {with(43, " lots       "), "ZRX field (columns 43-54) holds \" lots       \""},
      {with(61, " 1,37"), "SF field (columns 61-65) holds \" 1,37\""},
  };
  for (const auto& c : cases) {
    try {
      read_qv_points("BAD.DAT", {c.header, "    2", "1.0 50", "2.0 100"});
      ADD_FAILURE() << c.header;
    } catch (const FileFormatError& e) {
      EXPECT_EQ(e.line, 1);
      EXPECT_NE(std::string(e.what()).find("BAD.DAT"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
    }
  }
}

TEST(ReadQvPoints, NamesTheFileAndTheLine) {
  const std::string header = "X";
  struct Case {
    std::vector<std::string> lines;
    int line;
  } cases[] = {
      {{}, 1},
      {{header}, 2},
      {{header, "  abc"}, 2},
      {{header, "    0"}, 2},
      {{header, "  101"}, 2},
      {{header, "    2", "1.0 50"}, 4},
      {{header, "    2", "1.0", "2.0 100"}, 3},
  };
  for (const auto& c : cases) {
    try {
      read_qv_points("BAD.DAT", c.lines);
      ADD_FAILURE() << "accepted";
    } catch (const FileFormatError& e) {
      EXPECT_EQ(e.line, c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find("BAD.DAT"), std::string::npos);
    }
  }
}

// The count-plus-rows reader every program's file reader is built on: what
// stops it, on which line, and what it has read by then.
TEST(ReadDistributionRows, NamesWhatStopsItAndTheLine) {
  using Kind = RowsFault::Kind;
  const CountedRowsLayout plain{};
  const CountedRowsLayout with_blanks{.least_count = 2, .blank_lines_between_rows = true};
  const struct Case {
    const char* what;
    std::vector<std::string> lines;
    CountedRowsLayout layout;
    Kind kind;
    int line, count, rows_read;
  } cases[] = {
      {"header alone", {"X"}, plain, Kind::NoCountLine, 2, 0, 0},
      {"count line of text", {"X", "  abc"}, plain, Kind::NoCount, 2, 0, 0},
      {"blank count line", {"X", ""}, plain, Kind::NoCount, 2, 0, 0},
      {"count 0", {"X", "    0", "1 100"}, plain, Kind::CountOutOfRange, 2, 0, 0},
      {"count 101", {"X", "  101"}, plain, Kind::CountOutOfRange, 2, 101, 0},
      {"count 1 where 2 are the least", {"X", "    1", "1 100"}, with_blanks, Kind::CountOutOfRange, 2, 1, 0},
      {"one row of two", {"X", "    2", "1 0"}, plain, Kind::FileEnds, 4, 2, 1},
      {"a blank line is a row", {"X", "    3", "1 0", "", "2 100"}, plain, Kind::NotSizeAndCpft, 4, 3, 0},
      {"blank lines passed over", {"X", "    3", "1 0", "", "2 100", " \t"}, with_blanks, Kind::FileEnds, 7, 3, 2},
      {"a size alone", {"X", "    2", "1.0", "2.0 100"}, plain, Kind::NotSizeAndCpft, 3, 2, 0},
  };
  for (const Case& c : cases) {
    Distribution d;
    const auto fault = read_distribution_rows(c.lines, d, c.layout);
    ASSERT_TRUE(fault) << c.what;
    EXPECT_EQ(fault->kind, c.kind) << c.what;
    EXPECT_EQ(fault->line, c.line) << c.what;
    EXPECT_EQ(fault->count, c.count) << c.what;
    EXPECT_EQ(fault->rows_read, c.rows_read) << c.what;
  }
}

TEST(ReadDistributionRows, StoresTheLastRowFirstAndChecksEachRowAsItComes) {
  // Rows finest first, apart by blank lines and tabs, a full row among them
  // and a line after the counted rows that is no row.
  const std::vector<std::string> lines = {
      "X",          "    3", "", "0.5\t0", "\t", "    10.000    50.00    50.00   0.00100     0.10    20.00",
      "40,100", "not a row"};
  std::vector<RowRead> seen;
  RowLines at{};
  Distribution d;
  const auto fault = read_distribution_rows(
      lines, d, {.least_count = 2, .blank_lines_between_rows = true},
      [&](const RowRead& r) {
        seen.push_back(r);
        return passed();
      },
      &at);
  ASSERT_FALSE(fault) << fault->text;
  ASSERT_EQ(d.count, 3);
  const struct {
    int index;
    float size, cpft;
    int line;
  } points[] = {{1, 40, 100, 7}, {2, 10, 50, 6}, {3, 0.5f, 0, 4}};
  for (const auto& p : points) {
    EXPECT_EQ(d.size[p.index], p.size) << p.index;
    EXPECT_EQ(d.cpft[p.index], p.cpft) << p.index;
    EXPECT_EQ(at[p.index], p.line) << p.index;
  }
  EXPECT_EQ(d.size[4], 0.0f);  // the 0 below the finest size
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].row, 1);
  EXPECT_EQ(seen[0].previous_size, 0.0f);
  EXPECT_EQ(seen[2].row, 3);
  EXPECT_EQ(seen[2].count, 3);
  EXPECT_EQ(seen[2].previous_size, 10.0f);
  EXPECT_EQ(seen[2].previous_cpft, 50.0f);

  // A refused row ends the reading there, before a later row that can't be
  // read at all.
  const std::vector<std::string> falling = {"X", "    3", "1 0", "0.5 10", "abc"};
  const auto refused = read_distribution_rows(falling, d, {}, [](const RowRead& r) -> Checked<void> {
    if (r.row > 1 && !(r.size > r.previous_size)) return Refusal{"the sizes do not rise"};
    return passed();
  });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kind, RowsFault::Kind::RowRefused);
  EXPECT_EQ(refused->line, 4);
  EXPECT_EQ(refused->text, "the sizes do not rise");
}

Column column(std::initializer_list<float> v) {
  Column c{};
  int i = 1;
  for (float x : v) c[i++] = x;
  return c;
}

TEST(RowsToWrite, OneZeroRowBelowTheFinestAndOnlyTheFinest100) {
  // Largest first: 100, 100, 60, 10, 0, 0, 0.
  Column c = column({100, 100, 60, 10, 0, 0, 0});
  EXPECT_EQ(rows_to_write(c, 7), (std::vector<int>{5, 4, 3, 2}));
  // Nothing with material before row 2: writing starts at row 2 anyway.
  Column z = column({100, 0, 0});
  EXPECT_EQ(rows_to_write(z, 3), (std::vector<int>{2, 1}));
  // A trace above 0.00001 counts as material.
  Column t = column({100, 50, 0.00002f, 0});
  EXPECT_EQ(rows_to_write(t, 4), (std::vector<int>{4, 3, 2, 1}));
}

TEST(TableFile, ZentraVolmExampleIsLaidOutToTheColumn) {
  // Z-V DL=100, Ds=1, n=0.37 on the model grid: 28 points from 104.555 um.
  Column size{}, cpft{};
  const int n = qv_test::zentra_volm_columns(100, 1, 0.37f, size, cpft);
  ASSERT_EQ(n, 28);
  DistTable t = compute_table(size, cpft, n, 1.0f);
  auto lines = qv_file_lines("ZV 100/1/.37", 1.0, t);
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[0], "ZV 100/1/.37          SSA=  0.74167  ZRX=  0.60330E+11  SF=  1.00");
  EXPECT_EQ(lines[1], "   28");
  EXPECT_EQ(lines[2], "     0.964     0.00");
  EXPECT_EQ(lines[3], "     1.147     1.16     1.16   0.06608     0.74     7.66 0.190E+11 0.603E+11");
  EXPECT_EQ(lines[28], "    87.896    94.30     7.25   0.00540     0.01    37.51 0.265E+06 0.388E+06");
  EXPECT_EQ(lines[29], "   104.555   100.00     5.70   0.00357     0.00    40.00 0.124E+06 0.124E+06");
  for (const auto& l : lines) EXPECT_LE(l.size(), 76u);

  QvLayout with_porosity{.short_row_porosity = true, .sf_text = "AveSF="};
  auto blend = qv_file_lines("BLEND", 1.5, t, with_porosity);
  EXPECT_EQ(blend[0].substr(54), "AveSF= 1.50");
  EXPECT_EQ(blend[2], "     0.964     0.00" + std::string(28, ' ') + record("F9.2", t.poros[28]));
}

TEST_F(ScratchDir, StoreTableWritesTheFileAndEchoesItsRowsUnderTheHeading) {
  Column size{}, cpft{};
  const int n = qv_test::zentra_volm_columns(100, 1, 0.37f, size, cpft);
  DistTable t = compute_table(size, cpft, n, 1.0f);
  const std::string file = (dir / "QV0001.DAT").string();
  con.emit(store_table(file, "ZV 100/1/.37", 1.0, t));
  const auto lines = qv_file_lines("ZV 100/1/.37", 1.0, t);
  std::string content;
  for (const auto& l : lines) content += l + "\n";
  EXPECT_EQ(read("QV0001.DAT"), content);
  std::vector<std::string> screen = {
      "", "",
      "   Size (um)  CPFT     % in   Surf.Area  Cume SA Calc.Poros  # in    Cume #",
      "                      Class   (m**2/cc)  (m**2/cc)   %      Class      ZRX "};
  // Each row is its own screen record: the size field's leading blank is the
  // carriage control, so on the screen the columns stand under the heading
  // as they do in the file.
  for (size_t i = 2; i < lines.size(); ++i) screen.push_back(lines[i]);
  EXPECT_EQ(con.log(), screen);
  // The name exists now: the file is left as it is and nothing is shown.
  con.clear_log();
  EXPECT_THROW(con.emit(store_table(file, "OTHER", 1.0, t)), FatalError);
  EXPECT_EQ(read("QV0001.DAT"), content);
  EXPECT_TRUE(con.log().empty());
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Whole files, largest size first, with whether their sizes are taken as
// grid sizes. A file is moved only when every size stands for a grid size
// (within 0.01 %, or as its F10.3/E10.3 written form) and no two share one.
TEST(TakeSizesOntoGrid, OnlyAWholeFileLaidOutOnTheGridIsMoved) {
  const struct Case {
    const char* what;
    std::vector<float> size;
    bool moved;
  } cases[] = {
      {"DATUMO's Z-V 100/1/.37 fine end as written", {1.364f, 1.147f, 0.964f}, true},
      {"fine: 2.732, 1.147, 0.964 all written forms", {2.732f, 1.147f, 0.964f}, true},
      {"fine with 0.960: no grid size's form", {2.732f, 1.147f, 0.960f}, false},
      {"top: 0.5 and 2.297 are typed, not written", {2.297f, 1.147f, 0.5f}, false},
      {"dup: 0.0364 and 0.0357 both read 0.036", {1.0f, 0.0364f, 0.0357f}, false},
      {"HD: 0.0364 shares 0.036 with 0.03565", {0.5f, 0.0364f}, false},
      {"two sizes on one grid size (4.5983, 4.5981)", {10.0f, 4.5983f, 4.5981f}, false},
      {"finest grid size in exponent form", {4.598f, 0.164e-3f}, true},
      {"exponent form with a size off the grid", {5.0f, 0.164e-3f}, false},
      {"exact grid values", {grid_size(10), grid_size(11), grid_size(40)}, true},
      {"0.005 % above a grid size", {grid_size(3) * 1.00005f, grid_size(4)}, true},
      {"0.02 % above a grid size, not its form", {grid_size(60) * 1.0002f, grid_size(61)}, false},
      {"above the largest grid size", {5000.0f, 4760.0f}, false},
  };
  const Column grid = porcalc_grid();
  for (const Case& c : cases) {
    Column size{};
    const int n = static_cast<int>(c.size.size());
    for (int i = 1; i <= n; ++i) size[i] = c.size[static_cast<size_t>(i - 1)];
    const Column before = size;
    EXPECT_EQ(take_sizes_onto_grid(size, n, grid), c.moved) << c.what;
    for (int i = 1; i <= n; ++i) {
      if (!c.moved) {
        EXPECT_EQ(size[i], before[i]) << c.what << ", size " << i;
        continue;
      }
      // Moved: onto a grid size within 0.01 % or of the same written form.
      EXPECT_NE(std::find(grid.begin() + 1, grid.begin() + kMaxPoints + 1, size[i]), grid.begin() + kMaxPoints + 1)
          << c.what;
      EXPECT_TRUE(std::fabs(size[i] / before[i] - 1) <= 1.0001e-4 ||
                  record("F10.3", Size{size[i]}) == record("F10.3", Size{before[i]}))
          << c.what;
    }
  }
}

TEST(TakeSizesOntoGrid, AFileWrittenOnTheGridConvertsRowForRow) {
  // DATUMO's Z-V 100/1/0.37 file ends 1.147 um 1.16 %, 0.964 um 0.00 %. The
  // written 0.964 lies 0.03 % from its grid size: without taking it as the
  // grid size PORCALC would extrapolate 0.50 % there and add a grid point.
  Column size{}, cpft{};
  size[1] = 1.364f;
  cpft[1] = 100;
  size[2] = 1.147f;
  cpft[2] = 1.16f;
  size[3] = 0.964f;
  cpft[3] = 0;
  ASSERT_TRUE(take_sizes_onto_grid(size, 3, porcalc_grid()));
  EXPECT_EQ(size[1], grid_size(47));
  EXPECT_EQ(size[3], grid_size(49));
  int n = 3;
  PORCALC::to_grid(n, size, cpft);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(cpft[3], 0.0f);
  EXPECT_FLOAT_EQ(cpft[2], 1.16f);
}

// Every grid size of DATUMO's grid reads, as written, as a size the blend
// grid (formed through log10 4760 as a 4-byte value) takes as its own, so a
// DATUMO file loads onto the blend grid row for row.
TEST(TakeSizesOntoGrid, DatumoWrittenFormsLieOnTheBlendGrid) {
  Column blend{};
  for (int k = 1; k <= kMaxPoints; ++k) blend[k] = k == 1 ? 4760.0f : grid_size_log(k - 1);
  for (int k = 0; k < kMaxPoints; ++k) {
    float written = 0;
    ASSERT_FALSE(read_record(record("F10.3", Size{grid_size(k)}), "F10.3", written));
    Column size{};
    size[1] = written;
    EXPECT_TRUE(take_sizes_onto_grid(size, 1, blend)) << k;
    EXPECT_EQ(size[1], blend[k + 1]) << k;
  }
}

// The readers that keep a field's text find it by the columns of the line's
// notation: the header's SSA in columns 28-35, ZRX 43-54, the text before the
// shape factor 55-60 and the shape factor 61-65; the count line's Ds field in
// columns 40-44; a full row 76 columns wide.
TEST(LineNotations, PutEachFieldInTheColumnsTheFilesUse) {
  struct Case {
    FieldSpan span;
    size_t first_column, last_column;  // 1-based, as the columns are named
    const char* what;
  };
  constexpr auto header = field_spans<5>(kHeaderFormat);
  constexpr auto count = field_spans<5>(kFittedCountLineFormat);
  constexpr auto row = field_spans<8>(kFullRowFormat);
  const Case cases[] = {
      {header[0], 1, 12, "label"},          {header[1], 28, 35, "SSA"},       {header[2], 43, 54, "ZRX"},
      {header[3], 55, 60, "\"  SF= \""},    {header[4], 61, 65, "shape factor"}, {count[2], 40, 44, "Ds"},
      {row[7], 67, 76, "cumulative number"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.span.first + 1, c.first_column) << c.what;
    EXPECT_EQ(c.span.first + c.span.width, c.last_column) << c.what;
  }
  EXPECT_EQ(header_line("ZV TEST", 0.7417, 6.033e10, 1.0).size(), 65u);
  EXPECT_EQ(fitted_count_line(28, 104.5, 0.95, 0.3712, 0.0123456789).size(), 77u);
}

}  // namespace
}  // namespace qv
