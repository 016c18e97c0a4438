// The reset sequence up to the monitor start, the RAM test and the program
// image check, watched through the I/O trace: the device writes (the
// geometry chip's block, the lamps, the image port) in the order they happen.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;

namespace {

// The I/O trace goes to a file in a folder of its own for the whole program;
// its settings are read at the first traced access.
class IoTraceFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/vdl-boot-io-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/io.log";
    setenv("VDL_IOLOG", path_.c_str(), 1);
  }
  void TearDown() override {
    std::remove(path_.c_str());
    rmdir(dir_.c_str());
  }
  static const std::string& path() { return path_; }

 private:
  std::string dir_;
  static inline std::string path_;
};
[[maybe_unused]] const auto* const io_folder = ::testing::AddGlobalTestEnvironment(new IoTraceFolder);

struct access {
  std::string tag;
  u32 addr, size, value;
};

class Reset : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    vdl_io_flush();
    mark_ = file_size();
  }
  static size_t file_size() {
    std::ifstream f(IoTraceFolder::path(), std::ios::binary | std::ios::ate);
    return f ? size_t(f.tellg()) : 0;
  }
  // The writes traced since the test began, optionally to one address only.
  std::vector<access> writes(u32 only = 0) {
    vdl_io_flush();
    std::ifstream f(IoTraceFolder::path(), std::ios::binary);
    f.seekg(std::streamoff(mark_));
    std::vector<access> out;
    std::string line;
    while (std::getline(f, line)) {
      unsigned frame, addr, size, value;
      char tag[8];
      if (std::sscanf(line.c_str(), "%u %7s %x %u %x", &frame, tag, &addr, &size, &value) != 5) continue;
      if (std::string(tag) != "W" || (only && addr != only)) continue;
      out.push_back(access{tag, addr, size, value});
    }
    return out;
  }
  std::vector<u32> lamp_values() {
    std::vector<u32> v;
    for (const access& a : writes(boot::LAMPS)) v.push_back(a.value);
    return v;
  }

 private:
  size_t mark_ = 0;
};

struct at_monitor {
  int times;
  u32 count, compare, status, k0, k1, sp, gp, cause;
};
at_monitor monitor;

// Stands in for the monitor start: records the state the reset hands over.
void monitor_start(u32) {
  ++monitor.times;
  monitor.count = g::mfc0(C0_COUNT);
  monitor.compare = g::mfc0(C0_COMPARE);
  monitor.status = g::mfc0(C0_STATUS);
  monitor.cause = g::mfc0(C0_CAUSE);
  monitor.k0 = g::r(g::K0);
  monitor.k1 = g::r(g::K1);
  monitor.sp = g::r(g::SP);
  monitor.gp = g::r(g::GP);
  g::r(g::RA, 0xFFFFFFF8u);  // the stub's return ends the run at the host's call
}

TEST_F(Reset, PowerOnReachesTheMonitorStartWithItsStateAndLampProgress) {
  put_elf(small_program());
  monitor = at_monitor{};
  stub(boot::MONITOR_START, monitor_start);
  poke32(0x80001FF8u, 0xDEADBEEFu);                                    // inside the data cache's 8 KB
  for (int n : {0, 1, 2, 3, 18, 19}) kq_set_cop0(n, 0x100u + u32(n));  // each cleared by the reset
  ASSERT_TRUE(run(boot::RESET));
  ASSERT_EQ(monitor.times, 1);
  EXPECT_EQ(monitor.count, 0u);
  EXPECT_EQ(monitor.compare, 4444444u);
  EXPECT_EQ(monitor.status, 0xF4410000u);
  EXPECT_EQ(monitor.cause & ~0xFC00u, 0u);
  EXPECT_EQ(monitor.k0, 0xBFC06E80u);
  EXPECT_EQ(monitor.k1, 0xF4410000u);
  EXPECT_EQ(monitor.sp, 0x80400000u);
  EXPECT_EQ(monitor.gp, 0x803F8000u);
  EXPECT_EQ(peek32(0x80001FF8u), 0u);
  for (int n : {0, 1, 2, 3, 18, 19}) EXPECT_EQ(kq_cop0(n), 0u) << "cop0 " << n;

  // The geometry chip's block in table order, then the lamps.
  const std::vector<access> w = writes();
  const std::pair<u32, u32> chip[] = {{0xA1000048u, 0},     {0xA100004Cu, 0},     {0xA1000050u, 0},
                                      {0xA100002Cu, 0x158}, {0xA1000054u, 0x100}, {0xA1000058u, 0x100},
                                      {0xA1000000u, 0},     {0xA1000004u, 2},     {0xA1000008u, 0x500},
                                      {0xA100000Cu, 1},     {0xAD000000u, 0xFF7E}};
  ASSERT_GE(w.size(), 11u);
  for (size_t i = 0; i < 11; ++i) {
    EXPECT_EQ(w[i].addr, chip[i].first) << i;
    EXPECT_EQ(w[i].value, chip[i].second) << i;
    EXPECT_EQ(w[i].size, i == 10 ? 2u : 4u) << i;
  }
  const std::vector<u32> want = {0xFF7E, 0xFF00, 0xFF80, 0xFFC0, 0xFFE0, 0xFFF0, 0xFFF8, 0xFFFC, 0xFFFE, 0xFFDB};
  EXPECT_EQ(lamp_values(), want);
}

struct ram_case {
  const char* name;
  u16 dips;
  u32 a0, a1;
  std::vector<u32> lamps;
};

// The RAM test returns with v0 = 0 and every word of its range cleared; the
// pattern test runs only with DIP switch 0x0002 (a ROM range, whose writes are
// lost, passes only without it).
TEST_F(Reset, RamTestClearsItsRangeAndShowsProgress) {
  const std::vector<u32> eight = {0xFF00, 0xFF80, 0xFFC0, 0xFFE0, 0xFFF0, 0xFFF8, 0xFFFC, 0xFFFE, 0xFFDB};
  const ram_case cases[] = {
      {"pattern test on", 0x00FF, 0xA0100000u, 0x40, eight},
      {"pattern test off", 0x00FD, 0xA0100000u, 0x40, eight},
      {"ROM words without the pattern test", 0x00FD, 0xBFC10000u, 0x40, eight},
      {"no whole word", 0x00FF, 0xA0100000u, 3, {0xFFDB}},
  };
  for (const ram_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    vdl_ctl_dsw = c.dips;
    fill(0x80100000u - 16, 0x40 + 32, 0xA5);
    rom32(0xBFC10000u, 0x12345678u);
    ASSERT_TRUE(call(boot::RAM_TEST, c.a0, c.a1));
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(lamp_values(), c.lamps);
    const bool ram = (c.a0 & 0x0FFFFFFFu) < 0x01000000u;
    for (u32 i = 0; i < 0x40; ++i) {
      const u8 want = ram && i < (c.a1 & ~3u) ? 0 : 0xA5;
      ASSERT_EQ(peek8(0x80100000u + i), want) << i;
    }
    EXPECT_EQ(peek32(0x80100000u - 4), 0xA5A5A5A5u);
    EXPECT_EQ(peek32(0x80100040u), 0xA5A5A5A5u);
  }
}

struct image_case {
  const char* name;
  elf_spec image;
  u32 halfwords;
};

elf_spec one_segment(u32 type, u32 offset, u32 filesz) {
  elf_spec s;
  s.segments = {{type, offset, 0x80010000u, filesz, filesz}};
  return s;
}

// A good header: the upper halfword of every word up to the end of the
// loadable file data (at most 0xA0000 bytes) goes to the image port.
TEST_F(Reset, ImageCheckSendsTheImageUpToItsLoadableExtent) {
  elf_spec machine10 = one_segment(1, 0x100, 0x1000);
  machine10.machine = 10;
  elf_spec version = one_segment(1, 0x100, 0x1000);
  version.version = 0xEE;
  elf_spec two = one_segment(1, 0x100, 0x1000);
  two.segments.push_back({3, 0x2000, 0x80020000u, 0x11, 0x11});  // odd types load
  two.segments.push_back({2, 0x8000, 0x80030000u, 0x10, 0x10});  // even ones do not
  // The farthest end comes first: the later, nearer segment does not shorten
  // the extent (0x3000 + 0x20 bytes = 0xC08 words).
  elf_spec farthest_first = one_segment(1, 0x3000, 0x20);
  farthest_first.segments.push_back({1, 0x100, 0x80020000u, 0x1000, 0x1000});
  // The file size counts, not the memory size.
  elf_spec larger_memory = one_segment(1, 0x100, 0x1000);
  larger_memory.segments[0].memsz = 0x3000;
  const image_case cases[] = {
      {"one segment", one_segment(1, 0x100, 0x1000), 0x440},
      {"memory size beyond the file data", larger_memory, 0x440},
      // The end is a 32-bit sum compared unsigned: 0x80000100 is capped, a
      // sum past 2^32 wraps to 0x100.
      {"an end of 2^31 and more", one_segment(1, 0x100, 0x80000000u), 0x28000},
      {"an end past 2^32", one_segment(1, 0x200, 0xFFFFFF00u), 0x40},
      {"e_machine 10", machine10, 0x440},
      {"any version byte", version, 0x440},
      {"the farthest odd type counts", two, 0x804},
      {"the farthest end before a nearer one", farthest_first, 0xC08},
      {"capped at 0xA0000 bytes", one_segment(1, 0x100, 0x100000), 0x28000},
      // The cap on both sides: one word below, exactly on it, one word above.
      {"one word below the cap", one_segment(1, 0x100, 0xA0000 - 0x104), 0x27FFF},
      {"ending on the cap", one_segment(1, 0x100, 0xA0000 - 0x100), 0x28000},
      {"one word above the cap", one_segment(1, 0x100, 0xA0004 - 0x100), 0x28000},
      {"no loadable segment", one_segment(4, 0x100, 0x1000), 0},
  };
  for (const image_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    put_elf(c.image);
    const u32 sp = g::r(g::SP);
    ASSERT_TRUE(call(boot::IMAGE_CHECK));
    EXPECT_EQ(g::r(g::SP), sp);
    const std::vector<access> port = writes(boot::IMAGE_PORT);
    ASSERT_EQ(port.size(), c.halfwords);
    for (u32 i = 0; i < c.halfwords; i += 0x3F) {
      EXPECT_EQ(port[i].size, 2u);
      ASSERT_EQ(port[i].value, be16_load(vdl_boot + kImage + 4 * i)) << i;
    }
  }
}

}  // namespace
