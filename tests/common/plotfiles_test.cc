// The plot table merge and the plot-data and description file records.
#include "common/plotfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "common/qvfile.h"
#include "tests/support/scratch_dir.h"
#include "common/fatal.h"
#include "common/notes.h"
#include "common/plotnames.h"

namespace {

using qv::PlotLine;
using qv::PlotProgram;
using qv::PlotTable;

// The label is padded to the 12 characters of a legend cell, and points are added in the order
// given. The helper neither sorts nor checks them, so a test can also build a line with zero or
// negative X.
PlotLine line_of(std::initializer_list<std::pair<float, float>> points, std::string label = "") {
  PlotLine l;
  l.label = qv::format_a(label, 12);
  for (auto [x, y] : points) l.add(x, y);
  return l;
}

// Rows in use as (X, Y of each line) with the table's empty marker kept.
std::vector<std::vector<float>> rows_of(const PlotTable& t, int lines) {
  std::vector<std::vector<float>> out;
  // Rows and line columns are both numbered from 1, so the loops run up to and including t.rows
  // and lines. Starting at 0 would put cells that belong to no row into the comparison.
  for (int r = 1; r <= t.rows; ++r) {
    std::vector<float> row{t.x[r]};
    for (int j = 1; j <= lines; ++j) row.push_back(t.y[r][j]);
    out.push_back(row);
  }
  return out;
}

// The value POINTPREP merges leave in a cell whose line has no point at that X. Zero can't serve
// there because POINTPREP plots zero as a value; CURVEPREP merges leave 0 instead, as the expected
// rows below show.
constexpr float E = qv::kPointprepEmpty;

TEST(PlotMerge, EqualXShareRowsDisjointXInterleave) {
  PlotTable t;
  // Same X in two lines: one row per X, both columns filled.
  ASSERT_EQ(qv::merge_lines({line_of({{1, 10}, {2, 20}}), line_of({{1, 11}, {2, 21}})}, PlotProgram::Pointprep,
                            false, t),
            qv::MergeStatus::Merged);
  EXPECT_EQ(rows_of(t, 2), (std::vector<std::vector<float>>{{1, 10, 11}, {2, 20, 21}}));

  // Disjoint X: one row per point, ascending, the other cell empty.
  qv::merge_lines({line_of({{1, 10}, {3, 30}}), line_of({{2, 20}, {4, 40}})}, PlotProgram::Pointprep, false, t);
  // The table still held the two rows of the first merge. Getting exactly these four shows that a
  // merge starts the table afresh, so callers may reuse one.
  EXPECT_EQ(rows_of(t, 2),
            (std::vector<std::vector<float>>{{1, 10, E}, {2, E, 20}, {3, 30, E}, {4, E, 40}}));
}

TEST(PlotMerge, LaterLineInsertedBetweenAppendedRowsLosesNothing) {
  PlotTable t;
  // Line 2 lies wholly above line 1 and is appended; line 3 falls in between.
  qv::merge_lines({line_of({{1, 1}, {2, 2}}), line_of({{10, 10}, {20, 20}}), line_of({{5, 5}, {15, 15}, {30, 30}})},
                  PlotProgram::Curveprep, false, t);
  EXPECT_EQ(rows_of(t, 3), (std::vector<std::vector<float>>{{1, 1, 0, 0},
                                                            {2, 2, 0, 0},
                                                            {5, 0, 0, 5},
                                                            {10, 0, 10, 0},
                                                            {15, 0, 0, 15},
                                                            {20, 0, 20, 0},
                                                            {30, 0, 0, 30}}));
}

TEST(PlotMerge, PairedLinesCopiedTogether) {
  PlotTable t;
  // The true argument marks the first two lines as a pair with the same X values. Row 1 therefore
  // takes 50 and 40 together, and row 2 takes 100 and 60. The unpaired third line still merges by
  // X: 1.5 gets a row between them with both cells of the pair empty.
  qv::merge_lines({line_of({{1, 50}, {2, 100}}), line_of({{1, 40}, {2, 60}}), line_of({{1.5f, 70}})},
                  PlotProgram::Curveprep, true, t);
  EXPECT_EQ(rows_of(t, 3),
            (std::vector<std::vector<float>>{{1, 50, 40, 0}, {1.5f, 0, 0, 70}, {2, 100, 60, 0}}));
}

TEST(PlotMerge, CurveprepDropsPointsFacingNegativeX) {
  PlotTable t;
  // A negative X in the first line: the other line's points that are past it
  // are dropped rather than placed after it.
  qv::merge_lines({line_of({{-1, 5}, {4, 40}}), line_of({{2, 20}, {4, 41}})}, PlotProgram::Curveprep, false, t);
  // Both points of the second line are gone, even the one at X 4, which has a row of its own in
  // the first line: the cell beside 40 stays 0 rather than taking 41.
  EXPECT_EQ(rows_of(t, 2), (std::vector<std::vector<float>>{{-1, 5, 0}, {4, 40, 0}}));
  // POINTPREP plots negative X like any other.
  qv::merge_lines({line_of({{-1, 5}, {4, 40}}), line_of({{2, 20}, {4, 41}})}, PlotProgram::Pointprep, false, t);
  // The same input keeps its points here: 2 gets a new row between -1 and 4, and 41 joins 40 in
  // the shared row. The table last used for CURVEPREP now holds POINTPREP's marker, so the merge
  // sets the marker by program.
  EXPECT_EQ(rows_of(t, 2), (std::vector<std::vector<float>>{{-1, 5, E}, {2, E, 20}, {4, 40, 41}}));
}

TEST(PlotMerge, NeverWritesPastRow100) {
  PlotLine a, b, c;
  // The first two lines both have X 2, 4 ... 200, which fills the table exactly. The third has 1,
  // 3 ... 199, so merged with the first it would need 200 rows.
  for (int i = 1; i <= 100; ++i) {
    a.add(static_cast<float>(2 * i), 1);
    b.add(static_cast<float>(2 * i), 2);  // the same X: still 100 rows
    c.add(static_cast<float>(2 * i - 1), 3);
  }
  PlotTable t;
  EXPECT_EQ(qv::merge_lines({a, b}, PlotProgram::Pointprep, false, t), qv::MergeStatus::Merged);
  EXPECT_EQ(t.rows, 100);
  EXPECT_EQ(qv::merge_lines({a, c}, PlotProgram::Pointprep, false, t), qv::MergeStatus::TooManyRows);
  // After a refusal the test checks just the bound on rows, not which rows were filled. Callers
  // have to go by the returned status before using the table.
  EXPECT_LE(t.rows, 100);
  // Appending below row 100.
  PlotLine d = line_of({{1000, 1}});
  // X 1000 lies above the 100 rows already there, so it would be row 101. This reaches the limit
  // by appending, where the case before reaches it by inserting between rows.
  EXPECT_EQ(qv::merge_lines({a, d}, PlotProgram::Curveprep, false, t), qv::MergeStatus::TooManyRows);
  EXPECT_LE(t.rows, 100);
}

TEST(PlotMerge, DropPointsWithoutX) {
  // Zero and negative X both count as no X. Of the five points, 12.5 and 20 stay and close up to
  // places 1 and 2, so the Y of 20 is found at index 2.
  PlotLine l = line_of({{0, 0}, {12.5f, 30}, {0, 0}, {20, 40}, {-3, 5}});
  qv::drop_points_without_x(l);
  ASSERT_EQ(l.count, 2);
  EXPECT_EQ(l.x[1], 12.5f);
  EXPECT_EQ(l.y[2], 40);
}

TEST(PlotFiles, DescriptionFileName) {
  EXPECT_EQ(qv::description_file_name("PL0012.DAT"), "PL0012.DEF");
  EXPECT_EQ(qv::description_file_name("PL0012.DAT.DAT"), "PL0012.DEF.DAT");  // the first DAT only
  // Without DAT in the name there is nothing to replace. The empty result lets the caller refuse,
  // where returning the name unchanged would make the description file and the data file the same.
  EXPECT_EQ(qv::description_file_name("PL0012.TXT"), std::nullopt);
}

TEST(PlotFiles, OneLineGivesTitlesTwoLegendsAndOneRecordPerPoint) {
  PlotTable t;
  qv::merge_lines({line_of({{0.5f, 12.25f}, {1, 40}, {2, 100}}, "Alumina 325")}, PlotProgram::Curveprep, false, t);
  qv::PlotLayout layout;
  layout.size_x = true;
  // The range is the lower bound, whether it is included, the upper bound, whether it is included.
  // With 100 included, the point at Y 100 keeps its row.
  layout.range = {0.1f, true, 100, true};
  auto lines = qv::plot_data_lines(layout, {qv::format_a("First title", 80), qv::format_a("Second", 80)},
                                   {qv::format_a("Alumina 325", 12)}, t, 1);
  // Four title records (each title followed by an empty one), the legend twice, then three rows.
  // The rows therefore start at index 6.
  ASSERT_EQ(lines.size(), 4u + 2u + 3u);
  EXPECT_EQ(lines[0], " " + qv::format_a("First title", 80));
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], " " + qv::format_a("Second", 80));
  EXPECT_EQ(lines[3], "");
  // The legend ends after its label; the rows keep their last cell's blanks.
  EXPECT_EQ(lines[4], std::string(13, ' ') + "Alumina 325 ");
  EXPECT_EQ(lines[5], lines[4]);
  EXPECT_EQ(lines[6], "     0.500       12.250     ");
  EXPECT_EQ(lines[8], "     2.000      100.000     ");
}

TEST(PlotFiles, CellFormatsAndColumns) {
  struct Case {
    const char* what;
    PlotProgram program;
    // size_x sends an X below 0.025 to E10.3, exponent_y writes the Y cells in D10.2, and headings
    // widens each cell from 15 to 20 columns. The IPS case has X 0.02 with size_x off and so stays
    // in F10.3.
    bool size_x, exponent_y, headings;
    float x, y;
    const char* expected;
  };
  const Case cases[] = {
      {"CURVEPREP F10.3 in 15 columns", PlotProgram::Curveprep, true, false, false, 1.5f, 55.5f,
       "     1.500       55.500     |"},
      {"size below 0.025 um in E10.3", PlotProgram::Curveprep, true, false, false, 0.0196f, 55.5f,
       " 0.196E-01       55.500     |"},
      {"ZRX cells in D10.2", PlotProgram::Curveprep, true, true, false, 3.0f, 1.25E15f,
       "     3.000     0.13D+16     |"},
      {"paired plot: 20 columns", PlotProgram::Curveprep, true, false, true, 3.0f, 40.0f,
       "     3.000       40.000          |"},
      {"IPS plot: X is not a size", PlotProgram::Curveprep, false, false, false, 0.02f, 240.0f,
       "     0.020      240.000     |"},
      {"POINTPREP D12.5", PlotProgram::Pointprep, false, false, false, -2.5f, 0.0f,
       "-0.25000D+01    0.00000D+00   |"},
  };
  for (const Case& c : cases) {
    // The table is built with the program's own empty marker, so the cells a case leaves unset
    // read as empty. The POINTPREP case depends on this: its Y of 0 is a value and must be
    // printed.
    PlotTable t(qv::empty_marker(c.program));
    t.x[1] = c.x;
    t.y[1][1] = c.y;
    t.rows = 1;
    qv::PlotLayout layout{c.program, c.size_x, c.exponent_y, c.headings, {}};
    auto row = qv::row_record(layout, t, 1, 1);
    ASSERT_TRUE(row) << c.what;
    // The added bar makes the trailing blanks visible in the expected text. They are part of the
    // record: a CURVEPREP row with one cell is 10 columns of X, 3 blanks and a 15-column cell, 28
    // in all.
    EXPECT_EQ(*row + "|", c.expected) << c.what;
  }
}

TEST(PlotFiles, RowsWithoutPresentCellsAreNotWritten) {
  qv::PlotLayout ranged{PlotProgram::Curveprep, true, false, false, {0.1f, true, 100, true}};
  PlotTable t;
  t.rows = 3;
  t.x[1] = 1;
  t.y[1][1] = 0.05f;  // below the range
  t.y[1][2] = 0;      // empty
  t.x[2] = 2;
  t.y[2][1] = 0.10f;  // 0.10 stored as float passes 0.1 <= Y
  t.x[3] = 0;         // X not present
  t.y[3][1] = 50;
  // Neither cell counts: 0.05 is below the range and 0 is empty. A row whose cells are all left
  // out gives no record, rather than an X standing alone.
  EXPECT_FALSE(qv::row_record(ranged, t, 1, 2));
  auto row2 = qv::row_record(ranged, t, 2, 2);
  ASSERT_TRUE(row2);
  // The second line has no value here, yet its 15 columns are written as blanks, so a cell keeps
  // its place under its legend.
  EXPECT_EQ(*row2, "     2.000" + std::string(3, ' ') + "     0.100     " + std::string(15, ' '));
  // X 0 means no X in a CURVEPREP table, so the row is left out although its Y of 50 lies within
  // the range.
  EXPECT_FALSE(qv::row_record(ranged, t, 3, 2));

  // Single-precision bounds, open at both ends.
  const qv::YRange zrx{1.0E8f, false, 1.0E20f, false};
  EXPECT_FALSE(zrx.contains(1.0E8f));
  EXPECT_TRUE(zrx.contains(1.01E8f));
  EXPECT_FALSE(zrx.contains(1.00E20f));
  EXPECT_TRUE(zrx.contains(9.9E19f));

  // POINTPREP: zero and negative values are values; only the marker is empty.
  qv::PlotLayout points{PlotProgram::Pointprep, false, false, false, {}};
  PlotTable p(E);
  p.rows = 1;
  p.x[1] = 0;
  p.y[1][2] = -4;
  auto row = qv::row_record(points, p, 1, 2);
  ASSERT_TRUE(row);
  EXPECT_EQ(*row, " 0.00000D+00   " + std::string(15, ' ') + "-0.40000D+01   ");
  p.y[1][2] = E;
  // With the marker back in its second cell the row has no value left, and the X of 0 alone does
  // not earn it a record.
  EXPECT_FALSE(qv::row_record(points, p, 1, 2));
}

TEST(PlotFiles, LegendsAndHeadings) {
  qv::PlotLayout curve{PlotProgram::Curveprep, true, false, false, {}};
  qv::PlotLayout paired{PlotProgram::Curveprep, true, false, true, {}};
  qv::PlotLayout points{PlotProgram::Pointprep, false, false, false, {}};
  const std::vector<std::string> two{"AAAAAAAAAAAA", "BB          "};
  // The 13 blanks are the X field's 10 columns and the 3 after it, so each label starts where its
  // line's cell starts. POINTPREP has a 12-column X, and its label stands one column further in,
  // past the place of the sign: 12 + 3 + 1 = 16.
  EXPECT_EQ(qv::legend_record(curve, two), std::string(13, ' ') + "AAAAAAAAAAAA   BB          ");
  EXPECT_EQ(qv::legend_record(points, two), std::string(16, ' ') + "AAAAAAAAAAAA   BB          ");

  // Heading: the label, a blank and Cume/Hist after the first run of blanks.
  EXPECT_EQ(qv::paired_heading("ABCDEFGHIJKL", 1), "ABCDEFGHIJKL Cume   ");
  EXPECT_EQ(qv::paired_heading("ABCDEFGHIJKL", 2), "ABCDEFGHIJKL Hist   ");
  // Single blanks inside the label do not end it, so Cume comes after the % and not after Mix. The
  // heading is then filled to the 20 columns of a paired cell: 7 + 1 + 4 and 8 blanks.
  EXPECT_EQ(qv::paired_heading("Mix 8 %", 1), "Mix 8 % Cume        ");
  EXPECT_EQ(qv::paired_heading("ABCDEFGH", 2), "ABCDEFGH Hist       ");
  EXPECT_EQ(qv::legend_record(paired, {qv::paired_heading("ABCDEFGHIJKL", 1), qv::paired_heading("ABCDEFGHIJKL", 2)}),
            std::string(13, ' ') + "ABCDEFGHIJKL Cume   ABCDEFGHIJKL Hist   ");
}

TEST(PlotFiles, DescriptionRecords) {
  auto lines = qv::curveprep_description_lines("PL0012.DAT", {"QV0001.DAT", "QV0002.DAT"}, {"Alumina", "Silica"});
  // One record names the plot file, then comes one for each data file.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " File PL0012.DAT                     contains the following:");
  EXPECT_EQ(lines[1], "     Line #,1 - QV0001.DAT                     labeled: Alumina     ");
  // POINTPREP's record has no comma after the # and names no data file, unlike CURVEPREP's above.
  // Both pad the label to 12 characters.
  EXPECT_EQ(qv::pointprep_line_record(2, "Run 2"), "     Line #2 labeled: Run 2       ");
  EXPECT_EQ(qv::description_text_record("Fired at 1600 C"), " " + qv::format_a("Fired at 1600 C", 80));
}

TEST(PlotFiles, NextNamesRefuseWithoutDatAndNeverOverwrite) {
  namespace fs = std::filesystem;
  const qv_test::ScratchDir scratch("plotfiles_names");
  const fs::path dir = scratch.path();
  qv::Notes notes;

  // The stream is a temporary that closes at the end of the statement, so the counter is on disk
  // before the next call reads it.
  std::ofstream(dir / "PLNAME.DAT") << "PL0012.DAT\n";
  qv::PlotNames names = qv::next_plot_names(notes, dir);
  EXPECT_EQ(names.data, "PL0012.DAT");
  EXPECT_EQ(names.description, "PL0012.DEF");

  std::ofstream(dir / "PL0013.DEF") << "an old description\n";
  // The counter has moved on to PL0013.DAT. That data file doesn't exist, but its description file
  // does, and this alone is enough to refuse the pair.
  EXPECT_THROW(qv::next_plot_names(notes, dir), qv::FatalError);
  std::ifstream old(dir / "PL0013.DEF");
  std::string kept;
  std::getline(old, kept);
  EXPECT_EQ(kept, "an old description");

  std::ofstream(dir / "PLNAME.DAT", std::ios::trunc) << "PL0020.TXT\n";
  names = qv::next_plot_names(notes, dir);
  EXPECT_EQ(names.data, "PL0020.TXT");
  // A name without DAT is still handed back, with an empty description name as the sign that no
  // pair can be written. Callers must check for it, as merge_and_name does below.
  EXPECT_TRUE(names.description.empty());
  EXPECT_FALSE(fs::exists(dir / "PL0020.TXT"));
}

// What naming a graph has to say comes back as notes, in the order the
// screen shows them: a counter made afresh, and the two refusals (more X
// values than the table's 100 rows, a counter name without DAT), each
// written as the plot programs have always written it.
TEST(PlotFiles, MergeAndNameHandBackWhatTheyHaveToSay) {
  namespace fs = std::filesystem;
  const qv_test::ScratchDir scratch("plotfiles_notes");
  const fs::path dir = scratch.path();
  const qv::PlotLayout layout{};
  const std::vector<PlotLine> one_line{line_of({{1.0f, 10.0f}, {2.0f, 20.0f}}, "Fine")};

  qv::Notes notes;
  PlotTable table;
  std::optional<qv::PlotNames> named = qv::merge_and_name(notes, dir, one_line, layout, false, table);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->data, "PL0001.DAT");
  EXPECT_EQ(named->description, "PL0001.DEF");
  ASSERT_EQ(notes.size(), 1u);
  // A plain note is held as a string, while the refusals below are held as Records. std::get
  // throws on the other kind, so these checks also fix which kind each message is.
  EXPECT_EQ(std::get<std::string>(notes[0]), "PLNAME.DAT was missing; it has been created holding PL0001.DAT.");

  // Two lines of 60 sizes each, none shared: refused before a name is taken.
  std::vector<PlotLine> wide(2);
  // The lines get X 1 ... 60 and 1.5 ... 60.5. Each fits the table alone, but together they make
  // 120 different X values.
  for (int f = 0; f < 2; ++f)
    for (int i = 1; i <= 60; ++i) wide[static_cast<size_t>(f)].add(static_cast<float>(i) + 0.5f * static_cast<float>(f), 1.0f);
  notes.clear();
  EXPECT_FALSE(qv::merge_and_name(notes, dir, wide, layout, false, table));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(std::get<qv::Records>(notes[0]).lines,
            (std::vector<std::string>{"", "", "  These lines have more than 100 different X values together;",
                                      "  a plot table holds 100 rows.  No plot files were written."}));
  std::ifstream counter(dir / "PLNAME.DAT");
  std::string left;
  std::getline(counter, left);
  // PL0002.DAT is what the first call left behind. Had the refused merge taken a name, the counter
  // would now hold PL0003.DAT and a number would be lost.
  EXPECT_EQ(left, "PL0002.DAT");

  std::ofstream(dir / "PLNAME.DAT", std::ios::trunc) << "PL0005.TXT\n";
  notes.clear();
  // The lines that merged well the first time are used again, so the refusal can come from nothing
  // but the counter's name.
  EXPECT_FALSE(qv::merge_and_name(notes, dir, one_line, layout, false, table));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(std::get<qv::Records>(notes[0]).lines,
            (std::vector<std::string>{"", "", "  The name counter PLNAME.DAT handed out PL0005.TXT, which holds no DAT;",
                                      "  the description file's name is made by putting DEF in place of DAT.",
                                      "  Put a name like PL0001.DAT in PLNAME.DAT.  No plot files were written."}));
  EXPECT_FALSE(fs::exists(dir / "PL0005.TXT"));
}

}  // namespace
