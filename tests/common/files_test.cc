#include "common/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iostream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/fatal.h"
#include "common/questions.h"
#include "common/qvfile.h"
#include "tests/support/scratch_dir.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

class Files : public ::testing::Test {
 protected:
  void TearDown() override { use_unnamed_temporaries(true); }
  void write(const std::string& name, const std::string& content) { scratch_.write(name, content); }
  std::string read(const std::string& name) { return scratch_.read(name); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  qv_test::ScratchDir scratch_;
  const fs::path dir = scratch_.path();
};

// Runs write with the file-size limit set to bytes, as a program of the
// suite ends: status 2 and the message when it fails, 0 when it succeeds.
template <class Write>
void write_under_limit(rlim_t bytes, Write write) {
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  try {
    write();
  } catch (const FatalError& e) {
    std::cerr << e.what() << '\n';
    std::_Exit(2);
  }
  std::_Exit(0);
}

// Both ways of holding the new content: an unnamed file, and a named one as
// on file systems without unnamed files.
class NewFiles : public Files, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Files::SetUp();
    use_unnamed_temporaries(GetParam());
  }
};

TEST_P(NewFiles, AppearWholeAndNeverOverAnExistingFile) {
  write("QV0005.DAT", "user data\n");
  fs::create_symlink("nowhere.dat", dir / "QV0007.DAT");  // a link to nothing is a name taken too
  for (const char* taken : {"QV0005.DAT", "QV0007.DAT"}) {
    try {
      write_new_file(dir / taken, {"new"});
      ADD_FAILURE() << taken;
    } catch (const FatalError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string(taken) + " already exists"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(read("QV0005.DAT"), "user data\n");
  EXPECT_FALSE(fs::exists(dir / "nowhere.dat"));
  write_new_file(dir / "QV0006.DAT", {"a", "b"});
  EXPECT_EQ(read("QV0006.DAT"), "a\nb\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"QV0005.DAT", "QV0006.DAT", "QV0007.DAT"}));
}

TEST_P(NewFiles, APlotPairIsWrittenBothOrNeither) {
  // PL0101.DAT is taken: its description file must not appear alone.
  write("PL0101.DAT", "an old plot\n");
  try {
    write_new_files({{dir / "PL0101.DEF", "description\n"}, {dir / "PL0101.DAT", "data\n"}});
    ADD_FAILURE();
  } catch (const FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("PL0101.DAT"), std::string::npos) << e.what();
  }
  EXPECT_EQ(names(), std::vector<std::string>{"PL0101.DAT"});
  EXPECT_EQ(read("PL0101.DAT"), "an old plot\n");
  write_new_files({{dir / "PL0102.DEF", "description\n"}, {dir / "PL0102.DAT", "data\n"}});
  EXPECT_EQ(read("PL0102.DEF"), "description\n");
  EXPECT_EQ(read("PL0102.DAT"), "data\n");
}

// setrlimit(RLIMIT_FSIZE) in a child: the write fails with a message and
// status 2, nothing is left under the final name, and no temporary file.
TEST_P(NewFiles, AFileSizeLimitIsReportedAndLeavesNoFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string big(6000, 'x');
  EXPECT_EXIT(write_under_limit(4096, [&] {
                write_new_files({{dir / "PL0001.DEF", "small\n"}, {dir / "PL0001.DAT", big}});
              }),
              ::testing::ExitedWithCode(2), "PL0001.DAT can't be written: File too large");
  EXPECT_TRUE(names().empty());
}

INSTANTIATE_TEST_SUITE_P(Temporaries, NewFiles, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Unnamed" : "Named"; });

TEST_F(Files, ARewriteStoppedByAFileSizeLimitLeavesTheFileAsItWas) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  write("QV0001.DAT", "header\n    1\n 1.0 100\n");
  const std::vector<std::string> longer(100, std::string(76, 'r'));
  EXPECT_EXIT(write_under_limit(2048, [&] { replace_file_lines(dir / "QV0001.DAT", longer); }),
              ::testing::ExitedWithCode(2), "QV0001.DAT can't be rewritten: File too large; it is left as it was");
  EXPECT_EQ(read("QV0001.DAT"), "header\n    1\n 1.0 100\n");
  EXPECT_EQ(names(), std::vector<std::string>{"QV0001.DAT"});
}

// Without unnamed files, a run killed while writing leaves its named
// temporary file; the next use of that name removes it, but never a file of
// the user's nor the temporary file of a writer still at work.
TEST_F(Files, LeftoversOfAKilledRunAreRemovedWhenTheNameIsNextUsed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  use_unnamed_temporaries(false);
  write("QV0001.DAT", "header\n    1\n");
  EXPECT_EXIT(replace_file_lines(dir / "QV0001.DAT", {"a", "b", "c"}, [](size_t n) {
                if (n == 2) std::_Exit(9);
              }),
              ::testing::ExitedWithCode(9), "");
  ASSERT_EQ(names().size(), 2u);  // the file and the killed run's temporary file
  write("QV0001.DAT.1.tmp", "the user's\n");
  write("QV0001.DAT.x.qvtmp", "the user's too\n");
  // A temporary file a running writer holds.
  write("QV0001.DAT.1.qvtmp", "being written\n");
  const int held = ::open((dir / "QV0001.DAT.1.qvtmp").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  replace_file_lines(dir / "QV0001.DAT", {"new"});
  EXPECT_EQ(read("QV0001.DAT"), "new\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"QV0001.DAT", "QV0001.DAT.1.qvtmp", "QV0001.DAT.1.tmp",
                                               "QV0001.DAT.x.qvtmp"}));
  ::close(held);
}

TEST_F(Files, OnlyRegularFilesOfAUsableSizeAreRead) {
  write("QV0001.DAT", "LABEL\n    1\n");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  {
    std::ofstream big(dir / "big.dat");
  }
  fs::resize_file(dir / "big.dat", kMaxInputBytes + 1);
  fs::create_symlink("QV0001.DAT", dir / "link.dat");
  const struct {
    fs::path path;
    const char* why;
  } refused[] = {
      {dir / "fifo", "it is a FIFO"},            // would wait for a writer for ever
      {"/dev/zero", "it is a character device"},  // would be read until memory runs out
      {dir / "folder", "it is a folder"},
      {dir / "big.dat", "more than the 16777216"},
      {dir / "missing.dat", "there is no such file"},
  };
  for (const auto& c : refused) {
    const auto read = read_text_lines(c.path);
    ASSERT_FALSE(read) << c.path;
    const std::string message = cannot_open_message(c.path.string(), read.refusal().message);
    EXPECT_NE(message.find(c.why), std::string::npos) << message;
  }
  // Links are followed for reading.
  auto lines = read_text_lines(dir / "link.dat");
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{"LABEL", "    1"}));
  EXPECT_EQ(unreadable_reason(dir / "link.dat"), "");
}

}  // namespace
}  // namespace qv
