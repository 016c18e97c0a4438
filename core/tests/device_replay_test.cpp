// Device-read replay: the record parser and filter, the look-ahead window,
// the counters, and loading the file named by "VDL_ENV".
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/device_replay.h"
#include "core/memory.h"
#include "core/testing/scratch_dir.h"

namespace {

size_t load(const std::string& text) { return vdl_env_load_text(text.data(), text.size()); }

// The values that a run of lookups gives, -1 for a miss.
std::vector<long> take_all(const std::vector<u32>& addrs) {
  std::vector<long> out;
  for (u32 a : addrs) {
    u32 v = 0;
    out.push_back(env_take(a, &v) ? long(v) : -1);
  }
  return out;
}

class DeviceReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl_env_load_text("", 0);
    vdl_env_hits = vdl_env_miss = 0;
  }
};

TEST_F(DeviceReplayTest, RecordsParseUntilTheFirstIncompleteOne) {
  struct parse_case {
    const char* text;
    std::vector<u32> addrs;    // looked up in this order
    std::vector<long> values;  // what they give
  };
  const parse_case cases[] = {
      {"R 4400000 0 1 0\nRc 0x4400002 ff 0X2 7\n", {0x4400000, 0x4400002}, {1, 2}},
      // Records may share lines or span them; the tag is 1-7 characters.
      {"TAG7XYZ 10\n0 abcdef01 0 T 20 0 -1 0", {0x10, 0x20}, {0xABCDEF01, 0xFFFFFFFF}},
      // Reading stops at the first record that is not complete.
      {"R 30 0 3 0\nR 40 0 4\nR 50 0 5 0\n", {0x30, 0x40, 0x50}, {3, -1, -1}},
      {"R 30 0 3 0\nR 40 zz 4 0\nR 50 0 5 0\n", {0x30, 0x40, 0x50}, {3, -1, -1}},
      // Values wider than 32 bits keep their low bits.
      {"R 60 0 123456789 0", {0x60}, {0x23456789}},
      // A tag one character too long: its eighth character starts the
      // address, so the record is "TAGXYZW", 0xA, 0, 5, 6.
      {"TAGXYZWA 0 5 6 R 6 0 7 0", {0xA, 0x6}, {5, 7}},
      // Sixteen digits still fit 64 bits; a seventeenth saturates the
      // number, whose low 32 bits are then all ones (rather than the 0 that
      // the seventeen digits' low bits would give).
      {"R 61 0 1000000012345678 0 R 62 0 10000000000000000 0", {0x61, 0x62}, {0x12345678, 0xFFFFFFFF}},
      // A minus sign takes the two's complement of the whole number.
      {"R 63 0 -10 0", {0x63}, {0xFFFFFFF0}},
      {"", {0x10}, {-1}},
  };
  for (const parse_case& c : cases) {
    load(c.text);
    EXPECT_EQ(take_all(c.addrs), c.values) << c.text;
  }
}

TEST_F(DeviceReplayTest, ReadsTheHostModelsAreDropped) {
  const char* const dropped[] = {"D000002", "D000007", "6A08000", "6A087FF", "C000006", "1000028", "E800000"};
  const char* const kept[] = {"D000001", "D000008", "6A07FFF", "6A08800", "C000000", "E000000", "4400000"};
  std::string text;
  for (const char* a : dropped) text += std::string("R ") + a + " 0 1 0\n";
  for (const char* a : kept) text += std::string("R ") + a + " 0 2 0\n";
  EXPECT_EQ(load(text), std::size(kept));
  for (const char* a : kept) {
    u32 v = 0;
    EXPECT_EQ(env_take(u32(std::strtoul(a, nullptr, 16)), &v), 1) << a;
    EXPECT_EQ(v, 2u);
  }
}

TEST_F(DeviceReplayTest, LookAheadWindowOfSixteen) {
  // Entries 0..19 at addresses 0x100 + i, value i.
  std::string text;
  char buf[64];
  for (int i = 0; i < 20; ++i) {
    std::snprintf(buf, sizeof buf, "R %x 0 %x 0\n", 0x100 + i, i);
    text += buf;
  }
  ASSERT_EQ(load(text), 20u);
  // From the cursor at 0, entry 15 is the last one in reach, entry 16 is not.
  EXPECT_EQ(take_all({0x110, 0x10F, 0x10F}), (std::vector<long>{-1, 15, -1}));
  // Taking entry 0 moves the cursor to 1; 16 is now in reach.
  EXPECT_EQ(take_all({0x100, 0x110}), (std::vector<long>{0, 16}));
  EXPECT_EQ(vdl_env_hits, 3u);
  EXPECT_EQ(vdl_env_miss, 2u);
}

TEST_F(DeviceReplayTest, CursorSkipsTakenEntriesAndRunsOut) {
  ASSERT_EQ(load("R A 0 1 0 R B 0 2 0 R A 0 3 0 R C 0 4 0"), 4u);
  // The second A is taken past the untaken B; taking B then moves the cursor
  // over both to C.
  EXPECT_EQ(take_all({0xA, 0xA, 0xA, 0xB, 0xA, 0xC, 0xC}), (std::vector<long>{1, 3, -1, 2, -1, 4, -1}));
  EXPECT_EQ(vdl_env_hits, 4u);
  EXPECT_EQ(vdl_env_miss, 3u);
}

TEST_F(DeviceReplayTest, NothingCountedWithoutEntries) {
  EXPECT_EQ(take_all({0x10, 0x20}), (std::vector<long>{-1, -1}));
  EXPECT_EQ(vdl_env_hits, 0u);
  EXPECT_EQ(vdl_env_miss, 0u);
}

TEST_F(DeviceReplayTest, ManyRecordsKeptInOrder) {
  std::string text;
  char buf[64];
  for (int i = 0; i < 10000; ++i) {
    std::snprintf(buf, sizeof buf, "R %x 0 %x 0\n", 0x1000 + i, i);
    text += buf;
  }
  ASSERT_EQ(load(text), 10000u);
  u32 v = 0;
  for (int i = 0; i < 10000; ++i) {
    ASSERT_EQ(env_take(u32(0x1000 + i), &v), 1) << i;
    ASSERT_EQ(v, u32(i));
  }
}

class DeviceReplayFileTest : public DeviceReplayTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    dir_ = scratch_dir_make("vdl_replay_");
    ASSERT_FALSE(dir_.empty());
    path_ = dir_ + "/reads.txt";
  }
  void TearDown() override {
    unsetenv("VDL_ENV");
    scratch_dir_remove(dir_);
  }
  std::string dir_, path_;
};

TEST_F(DeviceReplayFileTest, FileLoadedAtFirstLookup) {
  FILE* f = std::fopen(path_.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("Rc 0E000000 0 00001234 5\nRc 0D000002 0 FFFF 0\nRc 0E000004 0 00005678 6\n", f);
  std::fclose(f);
  setenv("VDL_ENV", path_.c_str(), 1);
  // Each child is a fresh process, so the file is loaded there at first use.
  EXPECT_EXIT(
      {
        u32 a = 0;
        u32 b = 0;
        const int ok = env_take(0x0E000000u, &a) && env_take(0x0E000004u, &b) && a == 0x1234u && b == 0x5678u;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "\\[VDL\\] 2 device reads to replay from .*reads\\.txt");
  setenv("VDL_ENV", (dir_ + "/missing.txt").c_str(), 1);
  EXPECT_EXIT(
      {
        u32 v = 0;
        std::exit(env_take(0x0E000000u, &v) == 0 && vdl_env_miss == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "\\[VDL\\] cannot open .*missing\\.txt \\(No such file or directory\\)");
}

// What is no regular file under the name is never opened (a named pipe
// would hold the first device read for ever): the log says what it is, and
// nothing is replayed.
TEST_F(DeviceReplayFileTest, WhatIsNoFileIsIgnoredWithoutWaiting) {
  const struct {
    std::string path;
    const char* says;
  } cases[] = {
      {dir_ + "/env.txt", "\\[VDL\\] VDL_ENV .*env\\.txt is a named pipe \\(FIFO\\), not a regular file: ignored"},
      {dir_, "\\[VDL\\] VDL_ENV .* is a folder, not a regular file: ignored"},
      {dir_ + "/env.sock", "\\[VDL\\] VDL_ENV .*env\\.sock is a socket, not a regular file: ignored"},
  };
  ASSERT_EQ(mkfifo(cases[0].path.c_str(), 0644), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(cases[2].path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, cases[2].path.c_str(), cases[2].path.size() + 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  for (const auto& c : cases) {
    setenv("VDL_ENV", c.path.c_str(), 1);
    EXPECT_EXIT(
        {
          u32 v = 0;
          std::exit(env_take(0x0E000000u, &v) == 0 && vdl_env_miss == 0 && vdl_env_hits == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), c.says)
        << c.path;
  }
  close(sock);
  struct stat st;
  ASSERT_EQ(stat(cases[0].path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(DeviceReplayFileTest, RecordsRunOnAcrossTheFilesReadBlocks) {
  // The file is read 65536 bytes at a time. White space puts the boundary
  // inside the first value ("1234" before it, "5678" after), the next record
  // lies wholly in the second block, and the last one ends at the file's
  // end without a line break.
  const std::string head = "R E000000 0 ";
  std::string text(65536 - head.size() - 4, ' ');
  text += head + "12345678 0\nR E000004 0 9ABC 0\n";
  text += std::string(70000, '\n') + "R E000008 0 DEF 1";
  ASSERT_EQ(text.find("5678"), 65536u);
  FILE* f = std::fopen(path_.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  setenv("VDL_ENV", path_.c_str(), 1);
  EXPECT_EXIT(
      {
        u32 a = 0;
        u32 b = 0;
        u32 c = 0;
        const int ok = env_take(0x0E000000u, &a) && env_take(0x0E000004u, &b) && env_take(0x0E000008u, &c) &&
                       a == 0x12345678u && b == 0x9ABCu && c == 0xDEFu;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "\\[VDL\\] 3 device reads to replay from .*reads\\.txt");
}

}  // namespace
