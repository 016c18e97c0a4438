// The I/O trace's settings ("VDL_IOLOG", "_FROM", "_MAX", "_SKIP") and its
// line format. The settings are read once, so each case runs in a fresh
// process that sets them first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/irq.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "core/screen.h"
#include "core/testing/scratch_dir.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string line(u32 frame, const char* tag, u32 addr, int size, u32 value) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%u %s %08X %d %08X pc %08X line %u cyc %llu\n", frame, tag, addr, size, value, kq_pc,
                vdl_vpos_dbg(), (unsigned long long)vdl_cycles_now());
  return buf;
}

class IoTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    dir_ = scratch_dir_make("vdl_iotrace_");
    ASSERT_FALSE(dir_.empty());
    path_ = dir_ + "/io.log";
    for (const char* v : {"VDL_IOLOG_FROM", "VDL_IOLOG_MAX", "VDL_IOLOG_SKIP"}) unsetenv(v);
    setenv("VDL_IOLOG", path_.c_str(), 1);
    kq_runtime_reset(1000);
    kq_pc = 0x8000ABC0u;
  }
  void TearDown() override {
    for (const char* v : {"VDL_IOLOG", "VDL_IOLOG_FROM", "VDL_IOLOG_MAX", "VDL_IOLOG_SKIP"}) unsetenv(v);
    scratch_dir_remove(dir_);
  }

  // Runs the standard sequence of trace calls and exits 0 when the file
  // holds exactly `want` (built by `expect` from the same calls).
  struct call {
    u32 frame;
    const char* tag;
    u32 addr;
    int size;
    u32 value;
  };
  static constexpr call calls[] = {
      {0, "Rc", 0xAD000002u, 2, 0x00FF}, {1, "R?", 0x0E000000u, 4, 0},          {2, "W", 0x0D000004u, 2, 0x1234},
      {3, "Rm", 0x04400010u, 1, 0x7F},   {3, "W", 0x06A08004u, 4, 0xCAFEF00Du}, {4, "R", 0x0D000010u, 2, 0xBEEF},
  };
  [[noreturn]] void run_and_compare(const std::string& want) {
    for (const call& c : calls) {
      kq_frame = c.frame;
      vdl_io_trace(c.tag, c.addr, c.size, c.value);
    }
    vdl_io_flush();
    const std::string got = read_file(path_);
    std::fputs(got.c_str(), stderr);
    std::exit(got == want ? 0 : 1);
  }
  // The lines of the calls whose index passes `keep`.
  template <class F>
  std::string expect(F keep) {
    std::string s;
    int i = 0;
    for (const call& c : calls)
      if (keep(i++, c)) s += line(c.frame, c.tag, c.addr, c.size, c.value);
    return s;
  }

  std::string dir_, path_;
};

TEST_F(IoTraceTest, SettingsSelectTheLines) {
  struct settings {
    const char* from;
    const char* max;
    const char* skip;
    bool (*keep)(int index, const call& c);
    const char* log;  // expected on the error stream
  };
  const settings cases[] = {
      {nullptr, nullptr, nullptr, [](int, const call&) { return true; }, ""},
      {"3", nullptr, nullptr, [](int, const call& c) { return c.frame >= 3; }, ""},
      {nullptr, "0x2", nullptr, [](int i, const call&) { return i < 2; }, ""},
      {nullptr, "04", nullptr, [](int i, const call&) { return i < 4; }, ""},
      {nullptr, "0", nullptr, [](int, const call&) { return false; }, ""},
      // Skipped blocks are 16 bytes, matched on the address without its top bits.
      {nullptr, nullptr, "D000000,6a0800C", [](int i, const call&) { return i == 1 || i == 3 || i == 5; }, ""},
      // Lines skipped or before the first frame do not count towards the limit.
      {"1", "2", "E000000", [](int i, const call&) { return i == 2 || i == 3; }, ""},
      {"x7", nullptr, nullptr, [](int, const call&) { return true; }, "VDL_IOLOG_FROM: 'x7' is not a frame number"},
      {"-1", nullptr, nullptr, [](int, const call&) { return true; }, "VDL_IOLOG_FROM: '-1' is not a frame number"},
      {nullptr, "lots", nullptr, [](int, const call&) { return true; }, "VDL_IOLOG_MAX: 'lots' is not a number"},
      {nullptr, nullptr, "D000000;nowhere", [](int i, const call&) { return i != 0 && i != 2; },
       "VDL_IOLOG_SKIP: ignoring 'nowhere'"},
      // The largest frame number is taken (no call reaches it); one more is
      // refused and tracing starts at frame 0.
      {"4294967295", nullptr, nullptr, [](int, const call&) { return false; }, ""},
      {"4294967296", nullptr, nullptr, [](int, const call&) { return true; },
       "VDL_IOLOG_FROM: '4294967296' is not a frame number"},
      // Eight skipped blocks are kept, the last of them included; a ninth is
      // refused with the rest of the text.
      {nullptr, nullptr, "1000,2000,3000,4000,5000,6000,7000,D000010", [](int i, const call&) { return i != 5; }, ""},
      {nullptr, nullptr, "1000,2000,3000,4000,5000,6000,7000,8000,D000010", [](int, const call&) { return true; },
       "VDL_IOLOG_SKIP: ignoring 'D000010'"},
  };
  for (const settings& c : cases) {
    auto set = [](const char* name, const char* v) {
      if (v)
        setenv(name, v, 1);
      else
        unsetenv(name);
    };
    set("VDL_IOLOG_FROM", c.from);
    set("VDL_IOLOG_MAX", c.max);
    set("VDL_IOLOG_SKIP", c.skip);
    EXPECT_EXIT(run_and_compare(expect(c.keep)), ::testing::ExitedWithCode(0), c.log)
        << (c.from ? c.from : "-") << " " << (c.max ? c.max : "-") << " " << (c.skip ? c.skip : "-");
  }
}

TEST_F(IoTraceTest, NothingWithoutAFile) {
  unsetenv("VDL_IOLOG");
  EXPECT_EXIT(
      {
        vdl_io_trace("W", 0x0D000000u, 2, 0);
        vdl_io_flush();
        std::exit(access(path_.c_str(), F_OK) != 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  setenv("VDL_IOLOG", (dir_ + "/no/such/dir/io.log").c_str(), 1);
  EXPECT_EXIT(
      {
        vdl_io_trace("W", 0x0D000000u, 2, 0);
        vdl_io_flush();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "\\[VDL\\] cannot open .*/no/such/dir/io\\.log");
}

// A trace whose name is a second name of the user's file (a hard link):
// until the run ends the trace grows under its own temporary name, and then
// takes the name; the user's file keeps its text.
TEST_F(IoTraceTest, ATraceNeverWritesIntoAnotherFile) {
  const std::string notes = dir_ + "/notes.txt";
  { std::ofstream(notes) << "the player's notes"; }
  ASSERT_EQ(link(notes.c_str(), path_.c_str()), 0);
  EXPECT_EXIT(
      {
        kq_frame = 2;
        vdl_io_trace("W", 0x0D000004u, 2, 0x1234);
        const bool untouched_while_running = read_file(path_) == "the player's notes";
        const std::string want = line(2, "W", 0x0D000004u, 2, 0x1234);
        vdl_io_flush();
        const bool whole = read_file(notes) == "the player's notes" && read_file(path_) == want;
        std::exit(untouched_while_running && whole ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The trace's folder removed during the run: the trace is lost with its
// temporary file, and the line names no file that is gone.
TEST_F(IoTraceTest, ATraceWhoseFolderWentIsToldAsLost) {
  const std::string sub = dir_ + "/sub";
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  setenv("VDL_IOLOG", (sub + "/io.txt").c_str(), 1);
  EXPECT_EXIT(
      {
        kq_frame = 2;
        vdl_io_trace("W", 0x0D000004u, 2, 0x1234);
        std::system(("rm -rf " + sub).c_str());
        vdl_io_flush();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "\\(No such file or directory\\): it ends at frame 2 and is lost: its temporary file "
      ".*/sub/io\\.txt\\.[0-9]+-1\\.tmp "
      "was removed during the run, with the folder .*/sub\n");
}

// Another file put under the trace's temporary name during the run (the
// trace's file removed, and something else written there): it does not take
// the trace's name, the file there keeps what it held, and the line says so.
TEST_F(IoTraceTest, ATraceWhoseTemporaryFileWasReplacedTakesNoPlace) {
  const std::string sub = dir_ + "/sub";
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  { std::ofstream(sub + "/io.txt") << "an earlier trace"; }
  setenv("VDL_IOLOG", (sub + "/io.txt").c_str(), 1);
  EXPECT_EXIT(
      {
        kq_frame = 2;
        vdl_io_trace("W", 0x0D000004u, 2, 0x1234);
        int replaced = 0;
        for (const auto& e : std::filesystem::directory_iterator(sub))
          if (e.path().extension() == ".tmp") {
            std::filesystem::remove(e.path());
            std::ofstream(e.path()) << "another file";
            ++replaced;
          }
        vdl_io_flush();
        std::exit(replaced == 1 && read_file(sub + "/io.txt") == "an earlier trace" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "\\(another file now stands at the name of its temporary file, and is not put in its place: .*/sub/io\\.txt "
      "stays as it was\\): it ends at frame 2 and is lost: its temporary file .*/sub/io\\.txt\\.[0-9]+-1\\.tmp "
      "was replaced by another file during the run\n");
}

}  // namespace
