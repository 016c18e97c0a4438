// The log's size cap: lines written through vdl_log are counted, and at the
// cap the file rolls into one old file with a line on each side saying so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/file_lock.h"
#include "core/log.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Runs in a folder of its own with the error stream on "t.log" there, as
// start-up leaves it; the test's own error stream comes back afterwards.
class LogCap : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vdl-logcap-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(getcwd(old_cwd_, sizeof old_cwd_), old_cwd_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    std::fflush(stderr);
    saved_fd_ = dup(2);
    ASSERT_NE(std::freopen("t.log", "w", stderr), nullptr);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    vdl_log_cap_open("t.log");
  }
  void TearDown() override {
    vdl_log_cap_set(VDL_LOG_CAP);
    vdl_log_cap_open("");
    std::fflush(stderr);
    dup2(saved_fd_, 2);
    close(saved_fd_);
    std::clearerr(stderr);
    ASSERT_EQ(chdir(old_cwd_), 0);
    std::system(("rm -rf " + dir_).c_str());
  }
  std::string dir_;
  char old_cwd_[4096];
  int saved_fd_ = -1;
};

TEST_F(LogCap, RollsIntoOneOldFileAtTheCapAndSaysSo) {
  vdl_log_cap_set(200);
  const int rolls = vdl_log_rolls();
  // Nineteen lines of 10 bytes: 190, under the cap; the twentieth reaches 200.
  for (int i = 0; i < 19; ++i) vdl_log("[T] line%d\n", i % 10);
  EXPECT_EQ(vdl_log_rolls(), rolls);
  EXPECT_FALSE(exists("t-rolled.log"));
  vdl_log("[T] line%d\n", 9);
  EXPECT_EQ(vdl_log_rolls(), rolls + 1);
  const std::string old = slurp("t-rolled.log");
  EXPECT_EQ(old.substr(0, 20), "[T] line0\n[T] line1\n");
  EXPECT_NE(old.find("[T] line9\n[VDL] the log reached its cap of 0 MB (200 bytes): the lines after this one are in "
                     "a new t.log, these stay in t-rolled.log\n"),
            std::string::npos)
      << old;
  vdl_log("[T] after\n");
  EXPECT_EQ(slurp("t.log"),
            "[VDL] the log rolled at its cap of 0 MB: the earlier lines of this run are in t-rolled.log\n[T] after\n");
}

// The cap is said in whole MB of 1,048,576 bytes: 3,000,000 bytes is 2 MB
// (not the 3 of a million-byte MB). 3,000 lines of 1,000 bytes reach it with
// the last one.
TEST_F(LogCap, TheCapIsSaidInWholeMegabytes) {
  vdl_log_cap_set(3000000);
  const int rolls = vdl_log_rolls();
  const std::string body(995, 'x');
  for (int i = 0; i < 2999; ++i) vdl_log("[T] %s\n", body.c_str());
  EXPECT_EQ(vdl_log_rolls(), rolls);
  vdl_log("[T] %s\n", body.c_str());
  EXPECT_EQ(vdl_log_rolls(), rolls + 1);
  EXPECT_EQ(slurp("t.log"),
            "[VDL] the log rolled at its cap of 2 MB: the earlier lines of this run are in t-rolled.log\n");
  EXPECT_NE(slurp("t-rolled.log").find("[VDL] the log reached its cap of 2 MB (3000000 bytes)"), std::string::npos);
}

TEST_F(LogCap, KeepsOneOldFileOnly) {
  // The line that says where the earlier lines are already passes this cap:
  // after the first roll every line rolls the file again.
  vdl_log_cap_set(50);
  vdl_log("[T] first %040d\n", 0);
  vdl_log("[T] second\n");
  vdl_log("[T] third\n");
  const std::string old = slurp("t-rolled.log");
  EXPECT_EQ(old.find("[T] first"), std::string::npos) << old;
  EXPECT_EQ(old.find("[T] second"), std::string::npos) << old;
  EXPECT_EQ(old.find("[VDL] the log rolled at its cap of 0 MB: the earlier lines of this run are in t-rolled.log\n"
                     "[T] third\n[VDL] the log reached"),
            0u)
      << old;
  EXPECT_EQ(slurp("t.log"),
            "[VDL] the log rolled at its cap of 0 MB: the earlier lines of this run are in t-rolled.log\n");
}

// The old file's name drops a ".log" ending, and only that ending: a name
// that is nothing but the ending keeps none of it.
TEST_F(LogCap, OldFileNameReplacesOnlyALogEnding) {
  vdl_log_cap_set(200);
  struct Case {
    const char* log;
    const char* old;
  } cases[] = {{"run.txt", "run.txt-rolled.log"}, {".log", "-rolled.log"}, {"a.log.x", "a.log.x-rolled.log"}};
  for (const Case& c : cases) {
    ASSERT_NE(std::freopen(c.log, "w", stderr), nullptr);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    vdl_log_cap_open(c.log);
    vdl_log("[T] %0195d\n", 7);  // 200 bytes: on the cap
    EXPECT_EQ(slurp(c.old).rfind("[T] 0000", 0), 0u) << c.log;
    EXPECT_EQ(
        slurp(c.log),
        std::string("[VDL] the log rolled at its cap of 0 MB: the earlier lines of this run are in ") + c.old + "\n")
        << c.log;
  }
}

// Where the old file cannot be made (a folder with something in it has its
// name), the earlier lines are lost and the new file says so.
TEST_F(LogCap, RollWhoseOldFileCannotBeWrittenSaysTheLinesWereDropped) {
  ASSERT_EQ(mkdir("t-rolled.log", 0755), 0);
  std::FILE* keep = std::fopen("t-rolled.log/keep", "w");
  ASSERT_NE(keep, nullptr);
  std::fclose(keep);
  vdl_log_cap_set(200);
  const int rolls = vdl_log_rolls();
  vdl_log("[T] %0195d\n", 7);
  EXPECT_EQ(vdl_log_rolls(), rolls + 1);
  vdl_log("[T] next\n");
  EXPECT_EQ(slurp("t.log"),
            "[VDL] the log rolled at its cap of 0 MB: the earlier lines of this run were dropped (t-rolled.log could "
            "not be written)\n[T] next\n");
}

// The log is opened only as a regular file of its own: a link planted under
// its name does not lead the log into the file it names, a named pipe does
// not hold the start, and a log that another copy of the program holds is
// left to it. Each leaves the error stream where it was.
TEST_F(LogCap, TheLogOpensOnlyAFileOfItsOwn) {
  std::ofstream("victim.txt") << "the player's notes";
  ASSERT_EQ(symlink("victim.txt", "linked.log"), 0);
  ASSERT_EQ(mkfifo("pipe.log", 0644), 0);
  std::ofstream("held.log") << "the first copy's lines\n";
  const int holder = open("held.log", O_WRONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(vdl_fd_lock(holder), 1);
  const struct {
    const char* name;
    int result;
    const char* why;
  } cases[] = {
      {"linked.log", LOG_OPEN_FAILED, "it is a link, and links are not followed"},
      {"pipe.log", LOG_OPEN_FAILED, "it is a named pipe (FIFO), not a regular file"},
      {"held.log", LOG_OPEN_IN_USE, "it is in use by another copy of the program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char why[200] = "";
    EXPECT_EQ(vdl_log_open(c.name, why, sizeof why), c.result);
    EXPECT_STREQ(why, c.why);
    vdl_log("[T] still in t.log\n");
  }
  close(holder);
  EXPECT_EQ(slurp("victim.txt"), "the player's notes");
  EXPECT_EQ(slurp("held.log"), "the first copy's lines\n");
  EXPECT_EQ(slurp("t.log"), "[T] still in t.log\n[T] still in t.log\n[T] still in t.log\n");
}

// A log line that cannot reach the disk is said on the console, once, with
// the log's folder and the system's reason: the log itself cannot say it.
TEST_F(LogCap, ALogThatCannotBeWrittenIsSaidOnTheConsoleOnce) {
  char why[200];
  ASSERT_EQ(vdl_log_open("vdl.log", why, sizeof why), LOG_OPEN_OK);
  vdl_log("[T] written\n");
  EXPECT_EQ(slurp("vdl.log"), "[T] written\n");
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  ASSERT_EQ(dup2(full, 2), 2);  // the disk under the log is full from here on
  close(full);
  char folder[4096];
  ASSERT_NE(realpath(".", folder), nullptr);
  testing::internal::CaptureStdout();
  vdl_log("[T] lost\n");
  vdl_log("[T] lost too\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("[VDL] the log vdl.log in the folder ") + folder +
                                                        " cannot be written (No space left on device): its lines "
                                                        "from here on are lost\n");
}

TEST_F(LogCap, NothingRollsBeforeStartUpNamesTheLogFile) {
  vdl_log_cap_open("");
  vdl_log_cap_set(10);
  const int rolls = vdl_log_rolls();
  vdl_log("[T] a line longer than the cap\n");
  EXPECT_EQ(vdl_log_rolls(), rolls);
  EXPECT_FALSE(exists("-rolled.log"));
}

}  // namespace
