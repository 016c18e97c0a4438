// The lines about files the program cannot write: the first line told for a
// file reaches the console, every line reaches the log; a file is the same
// file however its path names it (relative, through "./", "..", a link to
// its folder, or in full), and two files are two however alike their names;
// a folder's name too long for its room ends in "...".
#include "core/file_notice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class FileNotice : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory("d");
    fs::create_directory("e");
    fs::create_directory_symlink("d", "link");
    vdl_file_notice_reset();
  }
  void TearDown() override {
    vdl_file_notice_reset();
    TempDirTest::TearDown();
  }
};

struct told {
  std::string console, log;
  std::vector<int> firsts;
};

// Tells "[T] <path>\n" for each path in turn through vdl_file_notice.
told notice_all(const std::vector<std::string>& paths) {
  told t;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (const std::string& p : paths) t.firsts.push_back(vdl_file_notice(p.c_str(), "[T] %s\n", p.c_str()));
  t.log = testing::internal::GetCapturedStderr();
  t.console = testing::internal::GetCapturedStdout();
  return t;
}

std::string lines(const std::vector<std::string>& paths) {
  std::string all;
  for (const std::string& p : paths) all += "[T] " + p + "\n";
  return all;
}

}  // namespace

// Each row tells two paths one after the other: the second reaches the
// console only when it names another file. Both always reach the log.
TEST_F(FileNotice, AFileReachesTheConsoleOnceHoweverItIsNamed) {
  const std::string here = fs::canonical(".").string();
  const struct {
    const char* what;
    std::string first, second;
    bool same;
  } cases[] = {
      {"the same path twice", "d/x", "d/x", true},
      {"through ./", "d/x", "./d/x", true},
      {"through ..", "d/x", "e/../d/x", true},
      {"in full", "d/x", here + "/d/x", true},
      {"through a link to its folder", "d/x", "link/x", true},
      {"in the working folder, bare and through ./", "x", "./x", true},
      {"another name in the same folder", "d/x", "d/y", false},
      {"the same name in another folder", "d/x", "e/x", false},
      {"a name that starts like the other", "d/x", "d/xx", false},
      {"a folder's name as the file's", "d/x", "x", false},
      {"a folder in the folder", "d/x", "d/d/x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vdl_file_notice_reset();
    const told t = notice_all({c.first, c.second});
    EXPECT_EQ(t.log, lines({c.first, c.second}));
    EXPECT_EQ(t.console, c.same ? lines({c.first}) : lines({c.first, c.second}));
    EXPECT_EQ(t.firsts, (std::vector<int>{1, c.same ? 0 : 1}));
  }
}

// A file told many times reaches the console once in the run; after the
// reset (a fresh run's state) it is told there again.
TEST_F(FileNotice, LaterLinesGoToTheLogOnlyUntilTheReset) {
  const told t = notice_all({"d/x", "e/x", "./d/x", "d/x", "./e/x"});
  EXPECT_EQ(t.console, lines({"d/x", "e/x"}));
  EXPECT_EQ(t.log, lines({"d/x", "e/x", "./d/x", "d/x", "./e/x"}));
  EXPECT_EQ(t.firsts, (std::vector<int>{1, 1, 0, 0, 0}));
  vdl_file_notice_reset();
  const told again = notice_all({"./d/x"});
  EXPECT_EQ(again.console, lines({"./d/x"}));
  EXPECT_EQ(again.firsts, std::vector<int>{1});
}

// The console-only form writes nothing to the log and shares the memory of
// the files told: a file it told first is not told on the console again by
// a notice, and the other way round.
TEST_F(FileNotice, TheConsoleOnlyFormSharesWhatWasTold) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int a = vdl_file_console_once("d/x", "[T] once %s\n", "d/x");
  const int b = vdl_file_notice("./d/x", "[T] notice %s\n", "./d/x");
  const int c = vdl_file_notice("e/x", "[T] notice %s\n", "e/x");
  const int d = vdl_file_console_once("./e/x", "[T] once %s\n", "./e/x");
  const std::string log = testing::internal::GetCapturedStderr();
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console, "[T] once d/x\n[T] notice e/x\n");
  EXPECT_EQ(log, "[T] notice ./d/x\n[T] notice e/x\n");
  EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{1, 0, 1, 0}));
}

// A line longer than any first guess at its length is told whole.
TEST_F(FileNotice, ALongLineIsToldWhole) {
  for (size_t n : {size_t(1022), size_t(1023), size_t(1024), size_t(5000)}) {
    SCOPED_TRACE(n);
    vdl_file_notice_reset();
    const std::string word(n - 1, 'w');  // with the "\n": n characters
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    vdl_file_notice("d/x", "%s\n", word.c_str());
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, word + "\n");
    EXPECT_EQ(log, word + "\n");
  }
}

// The folder of a path, in full where it exists; as written where it does
// not; "/" for a file at the root and the working folder for a bare name.
TEST_F(FileNotice, TheFolderOfAPath) {
  const std::string here = fs::canonical(".").string();
  const struct {
    std::string path, folder;
  } cases[] = {
      {"x", here},
      {"./x", here},
      {"d/x", here + "/d"},
      {"link/x", here + "/d"},
      {"e/../d/x", here + "/d"},
      {"/x", "/"},
      {"missing/x", "missing"},
      {"d/", here + "/d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    char out[1200];
    vdl_file_folder(c.path.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), c.folder);
  }
}

// A folder name that does not fit the room is cut with "..." at its end, so
// that it is never taken for a shorter folder; one that just fits stays
// whole. Room for 15 characters and the terminating zero.
TEST_F(FileNotice, AFolderTooLongForTheRoomEndsInDots) {
  const struct {
    std::string folder, told;
  } cases[] = {
      {"abcdefghijklmn", "abcdefghijklmn"},     // 14 characters
      {"abcdefghijklmno", "abcdefghijklmno"},   // 15: just fits
      {"abcdefghijklmnop", "abcdefghijkl..."},  // 16: one too many
      {"abcdefghijklmnopq", "abcdefghijkl..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    char out[16];
    std::memset(out, 'z', sizeof out);
    vdl_file_folder((c.folder + "/x").c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), c.told);
  }
}
