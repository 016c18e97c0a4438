// The console the program started with, kept aside once the log takes the
// error stream over, and the log standing aside for a copy started anew:
// its lock let go of, its lines on the console meanwhile, and after the
// start either handed over (closed) or taken up again at its end, unless
// another copy holds it by then. In a program of its own: the console is
// kept once in a process, at the log's first opening.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/file_lock.h"
#include "core/log.h"
#include "core/testing/temp_dir.h"

namespace {

// The descriptors of this process that lead to the file at the path.
int open_on(const std::string& path) {
  struct stat want;
  if (stat(path.c_str(), &want) != 0) return 0;
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  if (!d) return -1;
  while (const dirent* e = readdir(d)) {
    struct stat st;
    if (e->d_name[0] != '.' && stat((std::string("/proc/self/fd/") + e->d_name).c_str(), &st) == 0 &&
        st.st_ino == want.st_ino && st.st_dev == want.st_dev)
      ++n;
  }
  closedir(d);
  return n;
}

// Another copy's hold on the log: 1 when it could take the lock.
int another_copy_locks(int* fd) {
  *fd = open("vdl.log", O_WRONLY | O_CLOEXEC);
  return *fd >= 0 ? vdl_fd_lock(*fd) : -1;
}

TEST(LogAside, TheConsoleIsKeptAndTheLogStandsAsideForANewCopy) {
  char tmpl[] = "/tmp/vdl-logaside-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  char old_cwd[4096];
  ASSERT_EQ(getcwd(old_cwd, sizeof old_cwd), old_cwd);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::fflush(stderr);
  const int test_stderr = dup(2);
  const int console = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(console, 0);
  ASSERT_EQ(dup2(console, 2), 2);
  close(console);

  EXPECT_EQ(vdl_console_fd(), 2);  // no log yet: the error stream is the console
  char why[200];
  ASSERT_EQ(vdl_log_open("vdl.log", why, sizeof why), LOG_OPEN_OK) << why;
  vdl_log("[T] first\n");
  // The console kept aside, close-on-exec; the log on descriptor 2.
  const int kept = vdl_console_fd();
  EXPECT_GT(kept, 2);
  EXPECT_EQ(fcntl(kept, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  EXPECT_EQ(vdl_console_say("said on the console\n"), 1);
  EXPECT_EQ(slurp("console.txt"), "said on the console\n");
  EXPECT_EQ(slurp("vdl.log"), "[T] first\n");
  int other = -1;
  EXPECT_EQ(another_copy_locks(&other), 0);  // the log's lock is this copy's
  close(other);

  // Aside, then no new copy started: the log is taken up again at its end.
  // Meanwhile the lines go to the console, and nothing rolls the log.
  vdl_log_cap_set(8);
  ASSERT_EQ(vdl_log_step_aside(), 1);
  vdl_log("[T] aside, longer than the cap\n");
  EXPECT_EQ(vdl_log_rolls(), 0);
  EXPECT_EQ(another_copy_locks(&other), 1);
  close(other);
  vdl_log_cap_set(VDL_LOG_CAP);
  vdl_log_step_back(0);
  vdl_log("[T] taken up again\n");
  EXPECT_EQ(slurp("vdl.log"), "[T] first\n[T] taken up again\n");
  EXPECT_EQ(another_copy_locks(&other), 0);
  close(other);

  // Aside, and another copy took the log meanwhile: the log stays its.
  ASSERT_EQ(vdl_log_step_aside(), 1);
  ASSERT_EQ(another_copy_locks(&other), 1);
  vdl_log_step_back(0);
  vdl_log("[T] on the console, the log another copy's\n");
  close(other);
  EXPECT_EQ(slurp("vdl.log"), "[T] first\n[T] taken up again\n");
  EXPECT_EQ(open_on("vdl.log"), 0);
  EXPECT_EQ(vdl_log_step_aside(), 0);  // the log is the console now: nothing stands aside

  // Aside and handed over: closed, the lines on the console.
  ASSERT_EQ(vdl_log_open("vdl.log", why, sizeof why), LOG_OPEN_OK) << why;
  vdl_log("[T] second log\n");
  ASSERT_EQ(vdl_log_step_aside(), 1);
  vdl_log_step_back(1);
  vdl_log("[T] handed over\n");
  EXPECT_EQ(slurp("vdl.log"), "[T] second log\n");
  EXPECT_EQ(open_on("vdl.log"), 0);
  EXPECT_EQ(slurp("console.txt"),
            "said on the console\n[T] aside, longer than the cap\n[T] on the console, the log another copy's\n[T] "
            "handed over\n");
  EXPECT_EQ(vdl_console_fd(), kept);

  std::fflush(stderr);
  dup2(test_stderr, 2);
  close(test_stderr);
  ASSERT_EQ(chdir(old_cwd), 0);
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace
