// The README's files of answers, run as they stand: a paragraph naming
// "`program < file`" is followed by the indented lines of that file. The
// batch-use example runs alone; the worked example's five (road1.txt to
// road5.txt) run one after the other in one folder, and leave the files the
// README names.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/qvfile.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch_dir.h"
#include "common/nextname.h"

namespace {

struct AnswerFile {
  std::string program, name;
  std::vector<std::string> answers;
};

std::vector<AnswerFile> readme_answer_files() {
  const std::vector<std::string> lines = qv_test::read_lines(QV_SOURCE_DIR "/README.md");
  const std::regex names("`([a-z]+) < ([A-Za-z0-9_.]+)`");
  std::vector<AnswerFile> files;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (!std::regex_search(lines[i], m, names)) continue;
    // The paragraph ends; the indented block after the blank line is the file.
    std::size_t j = i + 1;
    while (j < lines.size() && !lines[j].empty()) ++j;
    while (j < lines.size() && lines[j].empty()) ++j;
    AnswerFile f{m[1], m[2], {}};
    for (; j < lines.size() && lines[j].rfind("    ", 0) == 0; ++j) f.answers.push_back(lines[j].substr(4));
    if (!f.answers.empty()) files.push_back(f);
  }
  return files;
}

// The QV data file's layout: count line, short row, full rows of 76 columns.
void expect_qv_layout(const qv_test::ScratchDir& dir, const std::string& name) {
  const auto lines = qv::read_text_lines(dir / name);
  ASSERT_TRUE(lines) << name;
  const qv::QvPoints q = qv::read_qv_points(dir / name, *lines);
  for (int r = 2; r <= q.count; ++r) EXPECT_EQ((*lines)[static_cast<std::size_t>(r + 1)].size(), 76u) << name;
  EXPECT_FLOAT_EQ(q.cpft[1], 100.0f) << name;
}

TEST(Readme, TheBatchExampleMakesItsFile) {
  const std::vector<AnswerFile> files = readme_answer_files();
  ASSERT_FALSE(files.empty());
  ASSERT_EQ(files[0].name, "answers.txt");
  qv_test::ScratchDir dir;
  dir.write_lines("QVNAME.DAT", {"QV0001.DAT"});
  const qv_test::ProgramRun r = qv_test::run_program(files[0].program, dir.path(), files[0].answers);
  ASSERT_EQ(r.status, 0) << r.out;
  expect_qv_layout(dir, "QV0001.DAT");
  EXPECT_EQ(dir.read_lines("QV0001.DAT")[0].substr(0, 12), "ZV 100/1/.37");
}

TEST(Readme, TheWorkedExampleTakesADistributionAlongTheWholeRoad) {
  std::vector<AnswerFile> road;
  for (const AnswerFile& f : readme_answer_files())
    if (f.name.rfind("road", 0) == 0) road.push_back(f);
  ASSERT_EQ(road.size(), 5u);
  const char* const programs[] = {"datumo", "fitron", "zrx", "traven", "curveprep"};
  qv_test::ScratchDir dir;
  dir.write_lines("QVNAME.DAT", {"QV0001.DAT"});
  dir.write_lines("PLNAME.DAT", {"PL0001.DAT"});
  for (std::size_t k = 0; k < road.size(); ++k) {
    ASSERT_EQ(road[k].program, programs[k]);
    ASSERT_EQ(road[k].name, "road" + std::to_string(k + 1) + ".txt");
    if (!qv_test::program_built(road[k].program)) GTEST_SKIP() << road[k].program << " is not built";
    const qv_test::ProgramRun r = qv_test::run_program(road[k].program, dir.path(), road[k].answers);
    ASSERT_EQ(r.status, 0) << road[k].program << "\n" << r.out;
  }
  // The files the README names, laid out as QV data files.
  for (const char* name : {"QV0001.DAT", "QV0002.DAT", "QV0003.DAT"}) expect_qv_layout(dir, name);
  EXPECT_NE(dir.read_lines("QV0001.DAT")[1].find("LEAST SQS DL="), std::string::npos);  // fitted
  EXPECT_EQ(dir.read_lines("QV0003.DAT")[0].substr(0, 12), "BLEND 50/50 ");
  EXPECT_EQ(dir.read_lines("QV0003.DAT")[0].substr(54, 6), "AveSF=");
  EXPECT_TRUE(dir.exists("PL0001.DAT"));
  EXPECT_TRUE(dir.exists("PL0001.DEF"));
  EXPECT_TRUE(dir.exists("PL0001.GP"));
  EXPECT_EQ(qv::trim_name(dir.read_lines("QVNAME.DAT").at(0)), "QV0004.DAT");
  EXPECT_EQ(qv::trim_name(dir.read_lines("PLNAME.DAT").at(0)), "PL0002.DAT");
}

}  // namespace
