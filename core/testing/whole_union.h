// The union of the routines that the whole runs entered (VDL_WHOLE_UNION):
// what each test of a whole-run program adds to it, and how.
#pragma once
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/types.h"

namespace whole_test {

// Adds `block` to the end of the file at `path` (made when missing) in one
// piece: the file is opened for appending and locked while the block is
// written, so that the blocks of programs that add at the same time never
// interleave. 0, or -1 with errno set.
inline int whole_union_append(const char* path, const std::string& block) {
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  int result = ::flock(fd, LOCK_EX);
  for (size_t done = 0; result == 0 && done < block.size();) {
    const ssize_t n = ::write(fd, block.data() + done, block.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      result = -1;
      break;
    }
    done += size_t(n);
  }
  const int saved = errno;
  ::close(fd);  // lets go of the lock
  errno = saved;
  return result;
}

// With VDL_WHOLE_UNION=FILE set, every test of a whole-run program adds to
// that file, when it ends, one block: a line "# TEST STATUS" (TEST as ctest
// names it, PROGRAM.SUITE.NAME; STATUS passed, skipped or failed), then the
// routines its runs entered, one a line in hexadecimal. A test that runs
// nothing adds its line alone, so that a reader of the union can tell which
// tests it holds (tools/unentered_table.py). The block is added in one piece
// (whole_union_append), so that blocks of tests run side by side never
// interleave. A run that a suite makes in its SetUpTestSuite, before its
// first test starts, is the suite's: every test of the suite reads it, so
// each test's block holds its routines too.
class union_record final : public ::testing::EmptyTestEventListener {
 public:
  static void add(const std::vector<u32>& routines) {
    if (!active_) return;  // no union asked for
    std::vector<u32>& all = in_test_ ? entered() : suite();
    all.insert(all.end(), routines.begin(), routines.end());
  }
  void OnTestSuiteStart(const ::testing::TestSuite&) override { suite().clear(); }
  void OnTestStart(const ::testing::TestInfo&) override {
    entered() = suite();
    in_test_ = true;
  }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    in_test_ = false;
    const ::testing::TestResult* result = test.result();
    const char* status = result->Skipped() ? "skipped" : result->Failed() ? "failed" : "passed";
    std::string block = std::string("# ") + program_invocation_short_name + "." + test.test_suite_name() + "." +
                        test.name() + " " + status + "\n";
    char line[16];
    for (u32 a : entered()) {
      std::snprintf(line, sizeof line, "%x\n", a);
      block += line;
    }
    if (whole_union_append(path_, block) != 0)
      std::fprintf(stderr, "whole run: cannot add to the union %s: %s\n", path_, std::strerror(errno));
  }
  explicit union_record(const char* path) : path_(path) { active_ = true; }

 private:
  static std::vector<u32>& entered() {
    static std::vector<u32> routines;
    return routines;
  }
  static std::vector<u32>& suite() {
    static std::vector<u32> routines;
    return routines;
  }
  static inline bool in_test_ = false;
  static inline bool active_ = false;
  const char* path_;
};

inline bool add_union_record() {
  const char* path = std::getenv("VDL_WHOLE_UNION");
  if (!path || !*path) return false;
  ::testing::UnitTest::GetInstance()->listeners().Append(new union_record(path));
  return true;
}
inline const bool union_record_added = add_union_record();

}  // namespace whole_test
