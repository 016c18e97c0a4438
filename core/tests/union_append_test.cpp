// The union of the whole runs is added to by test programs that run side by
// side: each block lands in one piece.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/testing/whole_union.h"

namespace {

constexpr int kWriters = 6, kBlocks = 40, kLines = 3000;

std::string block_of(int writer, int block) {
  char tag[32];
  std::snprintf(tag, sizeof tag, "w%db%d", writer, block);
  std::string b = std::string("# ") + tag + " passed\n";
  for (int i = 0; i < kLines; ++i) b += std::string(tag) + "\n";
  return b;
}

TEST(UnionAppend, BlocksOfWritersSideBySideNeverInterleave) {
  char dir[] = "/tmp/vdl-union-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/union.txt";
  pid_t pids[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    pids[w] = fork();
    ASSERT_GE(pids[w], 0);
    if (pids[w] == 0) {
      int failed = 0;
      for (int b = 0; b < kBlocks; ++b) failed |= whole_test::whole_union_append(path.c_str(), block_of(w, b));
      _exit(failed ? 1 : 0);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Every block whole: its head, then its own lines only, as many as it had.
  std::ifstream in(path);
  std::string line, tag;
  int blocks = 0, lines = 0, stray = 0;
  bool seen[kWriters][kBlocks] = {};
  while (std::getline(in, line)) {
    if (line.rfind("# ", 0) == 0) {
      if (blocks > 0) {
        EXPECT_EQ(lines, kLines) << tag;
      }
      tag = line.substr(2, line.find(' ', 2) - 2);
      int w = -1, b = -1;
      ASSERT_EQ(std::sscanf(tag.c_str(), "w%db%d", &w, &b), 2) << line;
      ASSERT_TRUE(w >= 0 && w < kWriters && b >= 0 && b < kBlocks) << line;
      EXPECT_FALSE(seen[w][b]) << tag;
      seen[w][b] = true;
      ++blocks;
      lines = 0;
    } else if (line == tag) {
      ++lines;
    } else {
      ++stray;
    }
  }
  EXPECT_EQ(lines, kLines) << tag;
  EXPECT_EQ(blocks, kWriters * kBlocks);
  EXPECT_EQ(stray, 0);
  std::remove(path.c_str());
  rmdir(dir);
}

TEST(UnionAppend, AFileThatCannotBeMadeIsAFailure) {
  EXPECT_EQ(whole_test::whole_union_append("/nonexistent-folder-of-vdl/union.txt", "# t passed\n"), -1);
}

// A suite whose SetUpTestSuite makes the run its tests read (before any of
// them starts): every test's block holds that run's routines beside its own,
// and the next suite starts without them. The listener is driven here by
// hand, with this test's own suite and test as the events' subjects.
TEST(UnionRecord, ASuitesSharedRunReachesTheBlockOfEachOfItsTests) {
  char dir[] = "/tmp/vdl-union-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/union.txt";
  whole_test::union_record r(path.c_str());
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  const ::testing::TestSuite& suite = *::testing::UnitTest::GetInstance()->current_test_suite();
  r.OnTestSuiteStart(suite);
  whole_test::union_record::add({0x80000100u, 0x80000104u});  // the suite's shared run
  r.OnTestStart(test);
  whole_test::union_record::add({0x80000200u});  // the first test's own run
  r.OnTestEnd(test);
  r.OnTestStart(test);  // the second test reads the shared run only
  r.OnTestEnd(test);
  r.OnTestSuiteStart(suite);  // the next suite
  r.OnTestStart(test);
  r.OnTestEnd(test);
  std::ifstream in(path);
  std::string line, blocks;
  while (std::getline(in, line)) blocks += line[0] == '#' ? "|" : line + " ";
  EXPECT_EQ(blocks, "|80000100 80000104 80000200 |80000100 80000104 |");
  std::remove(path.c_str());
  rmdir(dir);
}

}  // namespace
