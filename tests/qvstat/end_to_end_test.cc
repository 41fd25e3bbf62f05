// qvstat on a file of every kind the suite writes, each made by running the
// program on scripted answers: DATUMO typed data, KOLVER, GRAVULO, a file
// FITRON has fitted, ZRX's file with its results block and IPS table, and a
// TRAVEN blend. Then the logbook of the folder, the CSV forms, and files it
// must refuse without giving up on the others.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/fields.h"
#include "common/qvfile.h"
#include "qvstat/report.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch_dir.h"
#include "common/nextname.h"

namespace {

using qv_test::ProgramRun;
using testing::HasSubstr;
using testing::Not;

// A scratch folder with a counter file, where the suite's programs run on
// scripted answers and qvstat on its arguments.
class Folder : public qv_test::ScratchDir {
 public:
  // ctest runs each test in a process of its own, several at once: the
  // process's number keeps their folders apart.
  explicit Folder(const std::string& name) : ScratchDir("qvstat_" + name + "_" + std::to_string(::getpid())) {
    write("QVNAME.DAT", "QV0001.DAT\n");
  }
  ProgramRun run(std::string_view program, std::string_view answers) const {
    return qv_test::run_program(program, path(), answers, qv_test::Output::Separate);
  }
  ProgramRun qvstat(const std::vector<std::string>& arguments) const {
    return qv_test::run_program_with_arguments("qvstat", arguments, path());
  }
  // A file's lines without their ends (LF or CR LF).
  std::vector<std::string> lines(const std::string& name) const { return split_lines(read(name)); }
  static std::vector<std::string> split_lines(std::string_view text) { return qv_test::screen_lines(text); }
  // The name QVNAME.DAT hands out next.
  std::string next_name() const { return qv::trim_name(lines("QVNAME.DAT").at(0)); }
};

// A sedimentation-analyser export of 250 readings in one cell depth: times
// growing by 2.5 % a reading, the mass falling from 100 %.
std::vector<std::string> sedimentation_export() {
  std::vector<std::string> l = {"1",
                                "SEDIGRAPH 5100 V1.02",
                                "SAMPLE: QUARTZ",
                                "OPERATOR: LAB",
                                "LIQUID: WATER",
                                "-",
                                "1",
                                "-",
                                "-",
                                "2.65",
                                "1",
                                "1",
                                "1.0",
                                "1.0"};
  l.insert(l.end(), 71, "0");
  l.push_back("250");
  l.insert(l.end(), 250, "4.0");
  for (int i = 0; i < 250; ++i) l.push_back(std::to_string(static_cast<long long>(500 * std::pow(1.025, i))));
  for (int i = 0; i < 250; ++i) l.push_back(std::to_string(static_cast<long long>(10000 * std::exp(-i / 120.0))));
  return l;
}

// The file names each program was given, by kind.
struct SuiteFiles {
  std::map<std::string, std::string> by_kind;
};

// Runs the suite's programs in the folder; each writes the next counter name.
SuiteFiles make_suite_files(const Folder& f) {
  SuiteFiles s;
  auto made = [&](const std::string& kind, const std::string& program, const std::string& answers) {
    const std::string name = f.next_name();
    const ProgramRun r = f.run(program, answers);
    EXPECT_EQ(r.status, 0) << program << ": " << r.out << r.err;
    s.by_kind[kind] = name;
  };
  // DATUMO, typed: 1000 um at 100 %, 100 um at 50 %, 10 um at 10 %.
  made("DATUMO typed", "datumo", "y\ne\nTYPED 1000\n1\n1000\n100,50\n10,10\n-1,-1\n0\nn\n");
  made("DATUMO Z-V", "datumo", "y\nz\nZV 100/1/.37\n1\n100,1,0.37\nn\n");
  // FITRON fits a copy in place.
  f.write("FITTED.DAT", f.read(s.by_kind["DATUMO Z-V"]));
  EXPECT_EQ(f.run("fitron", "y\nFITTED.DAT\nn\nn\n").status, 0);
  s.by_kind["FITRON"] = "FITTED.DAT";
  // A fine powder: FITRON writes its Ds in exponent form in the five columns.
  const std::string fine = f.next_name();
  EXPECT_EQ(f.run("datumo", "y\nz\nFINE 5/4E-4\n1\n5,0.0004,0.5\nn\n").status, 0);
  f.write("FINE.DAT", f.read(fine));
  std::filesystem::remove(f.path() / fine);
  EXPECT_EQ(f.run("fitron", "y\nFINE.DAT\nn\nn\n").status, 0);
  s.by_kind["FITRON, fine powder"] = "FINE.DAT";
  made("ZRX", "zrx", "Y\nQ\nFITTED.DAT\n0.75\n2.65\nW\n50\n1.5\nN\n");
  f.write_lines("powder.txt", {"Powder 7", "    3", "   10.0   10.0", "  100.0   50.0", " 1000.0  100.0"});
  made("KOLVER", "kolver", "y\npowder.txt\n1.37\nPowder 7 grd\nn\n");
  f.write_lines("S0001.DAT", sedimentation_export(), "\r\n");
  made("GRAVULO", "gravulo", "Y\nS0001.DAT\n1.24\nN\nQUARTZ SEDI\nN\n");
  made("TRAVEN", "traven",
       "Y\nM\n2\nE\n" + s.by_kind["DATUMO Z-V"] + "\nE\n" + s.by_kind["DATUMO typed"] + "\nY\nY\nBLEND 50/50\n50\nN\n");
  return s;
}

// The block's lines of one file in qvstat's output.
std::vector<std::string> block_of(const std::vector<std::string>& out, const std::string& name) {
  std::vector<std::string> block;
  bool in = false;
  for (const std::string& l : out) {
    if (l.rfind(name + ": ", 0) == 0)
      in = true;
    else if (in && l.empty())
      break;
    if (in) block.push_back(l);
  }
  return block;
}

std::string line_of(const std::vector<std::string>& block, const std::string& start) {
  for (const std::string& l : block)
    if (l.rfind("  " + start, 0) == 0) return l;
  return "";
}

// The number after the figure's name on a block line ("  x10   4.110 um").
double figure(const std::vector<std::string>& block, const std::string& name) {
  const std::string l = line_of(block, name);
  double v = 0;
  EXPECT_TRUE(qv::parse_number(qv::free_form_tokens(l.substr(22)).at(0), v)) << l;
  return v;
}

// Splits one CSV record (no quoted fields with line ends in these files).
std::vector<std::string> csv_fields(const std::string& record) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < record.size(); ++i) {
    const char c = record[i];
    if (quoted) {
      if (c == '"' && i + 1 < record.size() && record[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

class SuiteFilesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new Folder("suite_files");
    files_ = new SuiteFiles(make_suite_files(*folder_));
  }
  static void TearDownTestSuite() {
    delete files_;
    delete folder_;
  }
  static Folder* folder_;
  static SuiteFiles* files_;
};
Folder* SuiteFilesTest::folder_ = nullptr;
SuiteFiles* SuiteFilesTest::files_ = nullptr;

TEST_F(SuiteFilesTest, EveryKindIsSummarisedInBlocksOf80Columns) {
  std::vector<std::string> args;
  for (const auto& [kind, name] : files_->by_kind) args.push_back(name);
  const ProgramRun r = folder_->qvstat(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto out = Folder::split_lines(r.out);
  for (const std::string& l : out) EXPECT_LE(l.size(), 80u) << l;
  // The method is said in the output.
  EXPECT_THAT(r.out, HasSubstr("linearly in log size"));
  EXPECT_THAT(r.out, HasSubstr("the share below the finest size is left out, the rest renormalised"));

  for (const auto& [kind, name] : files_->by_kind) {
    SCOPED_TRACE(kind);
    const auto block = block_of(out, name);
    ASSERT_FALSE(block.empty()) << r.out;
    const auto lines = folder_->lines(name);
    const auto header = qv::parse_header(lines.at(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(block[0], name + ": " + qv::trim_name(header->label));
    for (const char* x : {"x10", "x16", "x50", "x84", "x90", "Span", "D[3,2]", "D[4,3]", "Modal class",
                          "Below finest size", "Calc. porosity"})
      EXPECT_NE(line_of(block, x), "") << x;
    // D[3,2] against the SSA the program wrote: SSA = 6 SF sum(f/d) over the
    // same classes, so D[3,2] = 6 SF (1 - share below finest) / SSA, within
    // the rounding of the CPFT and SSA columns.
    if (kind != "TRAVEN") {
      const double below = figure(block, "Below finest size");
      const double d32 = figure(block, "D[3,2]");
      const double expected = 6 * header->shape_factor * (1 - below / 100) / header->ssa;
      EXPECT_NEAR(d32 / expected, 1.0, 0.002) << d32 << " against " << expected;
    }
  }
  // The fine powder's Ds as its count line holds it (columns 40-44), with
  // its significant digits.
  const std::string count_line = folder_->lines("FINE.DAT").at(1);
  double ds = 0;
  ASSERT_TRUE(qv::parse_number(count_line.substr(39, 5), ds)) << count_line;
  EXPECT_LT(ds, 0.001) << count_line;
  EXPECT_THAT(line_of(block_of(out, "FINE.DAT"), "Z-V fit (FITRON)"), HasSubstr("Ds " + qvstat::size_text(ds) + " um"));
  const auto fitted = block_of(out, "FITTED.DAT");
  EXPECT_THAT(line_of(fitted, "Z-V fit (FITRON)"), HasSubstr("n 0."));
  EXPECT_THAT(line_of(block_of(out, files_->by_kind["ZRX"]), "Z-V fit (FITRON)"),
              Not(HasSubstr("none")));  // ZRX writes the fit back
  EXPECT_THAT(line_of(block_of(out, files_->by_kind["TRAVEN"]), "Average SF (blend)"), HasSubstr("1.00"));
  EXPECT_THAT(line_of(block_of(out, files_->by_kind["KOLVER"]), "Shape factor"), HasSubstr("1.37"));
  // KOLVER's short row carries a porosity: the finest row is the one shown.
  const auto kolver = folder_->lines(files_->by_kind["KOLVER"]);
  const auto short_row = qv::free_form_tokens(kolver.at(2));  // size, CPFT, porosity
  ASSERT_EQ(short_row.size(), 3u);
  EXPECT_THAT(line_of(block_of(out, files_->by_kind["KOLVER"]), "Calc. porosity"),
              HasSubstr(std::string(short_row[2]) + " % at " + std::string(short_row[0]) + " um"));
}

TEST_F(SuiteFilesTest, TableCsvReadsBackAsTheFilesOwnNumbers) {
  for (const auto& [kind, name] : files_->by_kind) {
    SCOPED_TRACE(kind);
    const ProgramRun r = folder_->qvstat({"--table", name});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto csv = Folder::split_lines(r.out);
    EXPECT_NE(r.out.find("\r\n"), std::string::npos) << "records end in CR LF";
    const auto lines = folder_->lines(name);
    int count = 0;
    ASSERT_FALSE(qv::read_record(lines.at(1), "I5", count));
    ASSERT_EQ(csv.size(), static_cast<std::size_t>(count) + 1) << "a heading and one record per row";
    EXPECT_EQ(csv_fields(csv[0]).size(), 8u);
    for (int i = 1; i <= count; ++i) {
      const std::string& row = lines.at(static_cast<std::size_t>(i) + 1);
      const auto fields = csv_fields(csv.at(static_cast<std::size_t>(i)));
      ASSERT_EQ(fields.size(), 8u) << csv[static_cast<std::size_t>(i)];
      // The row's columns: F10.3,F9.2,F9.2,F10.5,F9.2,F9.2,E10.3,E10.3.
      static const std::size_t start[] = {0, 10, 19, 28, 38, 47, 56, 66};
      static const int width[] = {10, 9, 9, 10, 9, 9, 10, 10};
      for (std::size_t k = 0; k < 8; ++k) {
        const std::string written = qv::trim_name(qv::format_a(row.substr(std::min(row.size(), start[k])), width[k]));
        if (written.empty()) {
          EXPECT_EQ(fields[k], "") << "row " << i << " column " << k + 1;
          continue;
        }
        double in_file = 0, in_csv = 0;
        ASSERT_TRUE(qv::parse_number(written, in_file));
        ASSERT_TRUE(qv::parse_number(fields[k], in_csv)) << fields[k];
        EXPECT_EQ(in_csv, in_file) << "row " << i << " column " << k + 1;
      }
    }
  }
}

TEST_F(SuiteFilesTest, FiguresCsvHasAHeadingAndOneRowPerFile) {
  const ProgramRun r = folder_->qvstat({"--csv", files_->by_kind["FITRON"], files_->by_kind["GRAVULO"]});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto csv = Folder::split_lines(r.out);
  ASSERT_EQ(csv.size(), 3u);
  const auto heading = csv_fields(csv[0]);
  const auto fitted = csv_fields(csv[1]);
  ASSERT_EQ(fitted.size(), heading.size());
  std::map<std::string, std::string> row;
  for (std::size_t k = 0; k < heading.size(); ++k) row[heading[k]] = fitted[k];
  EXPECT_EQ(row["file"], "FITTED.DAT");
  EXPECT_EQ(row["label"], "ZV 100/1/.37");
  EXPECT_EQ(row["ssa_m2_per_cc"], "0.74167");
  EXPECT_EQ(row["fit_dl_um"].empty(), false);
  // Plain numbers for a spreadsheet: decimal point, no grouping.
  for (const char* column : {"x10_um", "x50_um", "x90_um", "span", "d32_um", "d43_um"}) {
    double v = 0;
    EXPECT_TRUE(qv::parse_number(row[column], v) && v > 0) << column << " " << row[column];
    EXPECT_EQ(row[column].find_first_of(", "), std::string::npos);
  }
}

TEST_F(SuiteFilesTest, LogbookListsTheQvFilesOfTheFolderSortedByName) {
  Folder f("logbook");
  for (const auto& [kind, name] : files_->by_kind) f.write(name, folder_->read(name));
  f.write("S0001.DAT", folder_->read("S0001.DAT"));
  f.write("powder.txt", folder_->read("powder.txt"));
  f.write_lines("PL0001.DAT", {" Particle size distributions", "", " CPFT against size", ""});
  f.write_lines("PL0001.DEF", {" File PL0001.DAT contains the following:", "     Line #,1 - QV0001.DAT"});
  f.write("PLNAME.DAT", "PL0002.DAT\n");
  const ProgramRun r = f.qvstat({});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "counters, plot files and exports are passed over without a word";
  const auto out = Folder::split_lines(r.out);
  std::vector<std::string> names;
  for (const auto& [kind, name] : files_->by_kind) names.push_back(name);
  names.push_back("powder.txt");  // the hand-made minimal form is a QV data file too
  std::sort(names.begin(), names.end());
  ASSERT_EQ(out.size(), names.size() + 1) << r.out;
  EXPECT_THAT(out[0], HasSubstr("x50 um"));
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(out[i + 1].substr(0, names[i].size() + 1), names[i] + " ") << out[i + 1];
    EXPECT_LE(out[i + 1].size(), 80u);
  }
  // The fitted file's line ends in its DL and n.
  for (const std::string& l : out) {
    if (l.rfind("FITTED.DAT", 0) == 0) {
      EXPECT_THAT(l, testing::MatchesRegex(".* [0-9]+\\.[0-9]{3} 0\\.[0-9]{4}"));
    }
  }
}

TEST_F(SuiteFilesTest, BadFilesAreNamedAndTheOthersStillSummarised) {
  Folder f("bad_input");
  const std::string good = files_->by_kind["DATUMO Z-V"];
  f.write(good, folder_->read(good));
  std::string garbage;
  for (int i = 0; i < 512; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
  f.write("GARBAGE.DAT", garbage);
  auto truncated = folder_->lines(good);
  truncated.resize(12);
  f.write_lines("CUT.DAT", truncated);
  std::filesystem::create_directory(f.path() / "FOLDER.DAT");
  const ProgramRun r = f.qvstat({"MISSING.DAT", "GARBAGE.DAT", good, "FOLDER.DAT", "CUT.DAT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("MISSING.DAT: no such file"));
  EXPECT_THAT(r.err, HasSubstr("FOLDER.DAT: a directory"));
  EXPECT_THAT(r.err, HasSubstr("GARBAGE.DAT can't be read as laid out: line 1"));
  EXPECT_THAT(r.err, HasSubstr("CUT.DAT can't be read as laid out: line 13: the file ends after 10 rows"));
  EXPECT_THAT(r.out, HasSubstr(good + ": ZV 100/1/.37"));
  EXPECT_THAT(r.out, Not(HasSubstr("CUT.DAT:")));

  // In the logbook the truncated file is listed with where its table fails.
  f.write("QVNAME.DAT", "QV0100.DAT\n");
  std::filesystem::remove(f.path() / "FOLDER.DAT");
  const ProgramRun logbook = f.qvstat({});
  EXPECT_EQ(logbook.status, 1);
  EXPECT_THAT(logbook.out, HasSubstr("table unreadable at line 13"));
  EXPECT_THAT(logbook.err, HasSubstr("CUT.DAT"));
  EXPECT_THAT(logbook.err, Not(HasSubstr("GARBAGE.DAT")));
}

// A file carried over from a DOS machine (CR LF, a Ctrl-Z end mark) and
// one retyped with tabs between its values give the figures of the file as
// the suite wrote it.
TEST_F(SuiteFilesTest, DosFilesAndTabsGiveTheSameFigures) {
  Folder f("dos");
  const std::string name = files_->by_kind["DATUMO Z-V"];
  const auto lines = folder_->lines(name);
  f.write_lines("PLAIN.DAT", lines);
  std::string dos;
  for (const std::string& l : lines) dos += l + "\r\n";
  f.write("DOS.DAT", dos + "\x1a");
  std::vector<std::string> tabbed = {lines[0], lines[1]};
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::string row;
    for (const auto& token : qv::free_form_tokens(lines[i])) row += (row.empty() ? "" : "\t") + std::string(token);
    tabbed.push_back(row);
  }
  f.write_lines("TABS.DAT", tabbed);
  const auto figures = [&](const std::string& file) {
    const ProgramRun r = f.qvstat({file});
    EXPECT_EQ(r.status, 0) << r.err;
    auto block = block_of(Folder::split_lines(r.out), file);
    EXPECT_FALSE(block.empty()) << file;
    if (!block.empty()) block.erase(block.begin());  // the name
    return block;
  };
  const auto plain = figures("PLAIN.DAT");
  EXPECT_EQ(figures("DOS.DAT"), plain);
  EXPECT_EQ(figures("TABS.DAT"), plain);
}

TEST(CommandLine, OptionsAndExitStatus) {
  Folder f("options");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: qvstat", ""},
      {{"--version"}, 0, "qvstat 2.0", ""},
      {{"--frobnicate"}, 2, "", "unknown option '--frobnicate'"},
      {{"--table"}, 2, "", "--table takes exactly one file"},
      {{"--table", "A.DAT", "B.DAT"}, 2, "", "--table takes exactly one file"},
      {{"--csv", "--table", "A.DAT"}, 2, "", "can't be used together"},
      {{"--table", "MISSING.DAT"}, 1, "", "MISSING.DAT: no such file"},
      {{}, 0, "File         Label", ""},  // an empty folder: the logbook's heading alone
  };
  for (const Case& c : cases) {
    const ProgramRun r = f.qvstat(c.args);
    const std::string shown = testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status) << shown;
    EXPECT_THAT(r.out, HasSubstr(c.out)) << shown;
    EXPECT_THAT(r.err, HasSubstr(c.err)) << shown;
  }
}

}  // namespace
