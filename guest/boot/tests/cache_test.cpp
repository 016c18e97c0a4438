// Cache maintenance: which lines each routine visits with which operation,
// the Status and TagLo writes around the loops, the zeroing done by the
// initialisation, the flag-driven entry of the loaders and the trampoline.
#include <cstdio>

#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;
using namespace boot;

namespace {

struct visit {
  u32 op, addr, status;
};
std::vector<visit> visits;

void watch(u32 op, u32 addr) { visits.push_back({op, addr, kq_cop0(C0_STATUS)}); }

class Cache : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    visits.clear();
    cache_watch = watch;
  }
};

struct whole_case {
  const char* name;
  u32 routine, op, config, lines, line;
};

// Config 0x0002E450: instruction cache 16 KB (IC 2) of 16-byte lines (IB 0),
// data cache 8 KB (DC 1) of 32-byte lines (DB 1); 0x0002E2A0 the other way
// round (IC 1, IB 1, DC 2, DB 0). Each routine reads its own cache's fields.
TEST_F(Cache, WholeCacheRoutinesVisitEveryLineWithInterruptsOff) {
  const whole_case cases[] = {
      {"instruction cache", ICACHE_ALL, 0x00, 0x0002E270u, 256, 32},
      {"data cache", DCACHE_ALL, 0x01, 0x0002E270u, 256, 32},
      {"16-byte instruction lines", ICACHE_ALL, 0x00, 0x0002E250u, 512, 16},
      {"16 KB data cache", DCACHE_ALL, 0x01, 0x0002E2B0u, 512, 32},
      {"16 KB instruction cache of 16-byte lines", ICACHE_ALL, 0x00, 0x0002E450u, 1024, 16},
      {"8 KB data cache beside it", DCACHE_ALL, 0x01, 0x0002E450u, 256, 32},
      {"8 KB instruction cache of 32-byte lines", ICACHE_ALL, 0x00, 0x0002E2A0u, 256, 32},
      {"16 KB data cache of 16-byte lines beside it", DCACHE_ALL, 0x01, 0x0002E2A0u, 1024, 16},
  };
  for (const whole_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    kq_set_cop0(C0_CONFIG, c.config);
    kq_set_cop0(C0_STATUS, 0x0000FF01u);
    kq_set_cop0(C0_TAGLO, 0x55);
    ASSERT_TRUE(call(c.routine));
    ASSERT_EQ(visits.size(), c.lines);
    for (u32 i = 0; i < c.lines; ++i) {
      ASSERT_EQ(visits[i].op, c.op);
      ASSERT_EQ(visits[i].addr, 0x80000000u + i * c.line);
      ASSERT_EQ(visits[i].status, 0x0000FF00u);
    }
    EXPECT_EQ(kq_cop0(C0_STATUS), 0x0000FF01u);
    EXPECT_EQ(kq_cop0(C0_TAGLO), 0u);
  }
}

struct range_case {
  const char* name;
  u32 routine, a0, a1;
  std::vector<u32> lines;
  u32 op, taglo_after;
  u32 config = 0x0002E270u;
};

TEST_F(Cache, RangeRoutinesVisitTheLinesCoveringTheRange) {
  const range_case cases[] = {
      {"one word", ICACHE_RANGE, 0x80001004u, 4, {0x80001000u}, 0x10, 0x55},
      {"across a line end", DCACHE_RANGE, 0x8000101Cu, 8, {0x80001000u, 0x80001020u}, 0x15, 0},
      {"nothing at an aligned address", DCACHE_RANGE, 0x80001000u, 0, {}, 0x15, 0},
      {"three lines", ICACHE_RANGE, 0x80001000u, 0x41, {0x80001000u, 0x80001020u, 0x80001040u}, 0x10, 0x55},
      // Each cache's own line size, where the other cache's lines are 32 bytes.
      {"16-byte data lines", DCACHE_RANGE, 0x8000101Cu, 8, {0x80001010u, 0x80001020u}, 0x15, 0, 0x0002E2A0u},
      {"16-byte instruction lines", ICACHE_RANGE, 0x8000101Cu, 8, {0x80001010u, 0x80001020u}, 0x10, 0x55, 0x0002E450u},
  };
  for (const range_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    kq_set_cop0(C0_CONFIG, c.config);
    kq_set_cop0(C0_STATUS, 0x0000FF01u);
    kq_set_cop0(C0_TAGLO, 0x55);
    ASSERT_TRUE(call(c.routine, c.a0, c.a1));
    ASSERT_EQ(visits.size(), c.lines.size());
    for (size_t i = 0; i < visits.size(); ++i) {
      EXPECT_EQ(visits[i].addr, c.lines[i]);
      EXPECT_EQ(visits[i].op, c.op);
      EXPECT_EQ(visits[i].status, 0x0000FF00u);
    }
    EXPECT_EQ(kq_cop0(C0_STATUS), 0x0000FF01u);
    EXPECT_EQ(kq_cop0(C0_TAGLO), c.taglo_after);
  }
}

TEST_F(Cache, InitialisationZeroesTheFirstCacheSizeOfRam) {
  struct init_case {
    u32 config, i_size, i_lines, d_size, d_lines;
  };
  const init_case cases[] = {
      {0x0002E270u, 0x2000, 256, 0x2000, 256},   // both 8 KB of 32-byte lines
      {0x0002E240u, 0x2000, 512, 0x2000, 512},   // both 8 KB of 16-byte lines
      {0x0002E450u, 0x4000, 1024, 0x2000, 256},  // 16 KB of 16-byte instruction lines, 8 KB of 32-byte data lines
      {0x0002E2A0u, 0x2000, 256, 0x4000, 1024},  // 8 KB of 32-byte instruction lines, 16 KB of 16-byte data lines
  };
  for (const init_case& c : cases) {
    SCOPED_TRACE(c.config);
    SetUp();
    kq_set_cop0(C0_CONFIG, c.config);
    fill(0x80000000u, c.d_size + 0x10, 0x77);
    ASSERT_TRUE(call(CACHE_INIT));
    for (u32 i = 0; i < c.d_size; i += 4) ASSERT_EQ(peek32(0x80000000u + i), 0u) << i;
    EXPECT_EQ(peek32(0x80000000u + c.d_size), 0x77777777u);
    ASSERT_EQ(visits.size(), 3 * c.i_lines + 3 * c.d_lines);
    EXPECT_EQ(visits[0].op, 0x00u);
    EXPECT_EQ(visits[1].op, 0x14u);
    EXPECT_EQ(visits[3 * c.i_lines - 1].addr, 0x80000000u + c.i_size - c.i_size / c.i_lines);
    EXPECT_EQ(visits[3 * c.i_lines].op, 0x09u);
    EXPECT_EQ(visits[3 * c.i_lines + 1].op, 0x0Du);
    EXPECT_EQ(visits.back().addr, 0x80000000u + c.d_size - c.d_size / c.d_lines);
  }
}

TEST_F(Cache, SynchronisationPicksTheCachesByFlags) {
  struct sync_case {
    const char* name;
    u32 flags, a1, a2;
    std::vector<u32> called;
  };
  const sync_case cases[] = {
      {"no flags", 0, 0, 0, {}},
      {"instruction range", 0x80, 0x80001010u, 0x20, {ICACHE_RANGE}},
      {"data cache whole", 0x41, 0x80001010u, 0x20, {DCACHE_ALL}},
      {"both whole", 0xC1, 0, 0, {ICACHE_ALL, DCACHE_ALL}},
      {"both ranges", 0xC0, 0x8000101Fu, 1, {ICACHE_RANGE, DCACHE_RANGE}},
  };
  for (const sync_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (const u32 r : {ICACHE_ALL, ICACHE_RANGE, DCACHE_ALL, DCACHE_RANGE}) stub(r);
    ASSERT_TRUE(call(CACHE_SYNC, c.flags, c.a1, c.a2));
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(called_addrs(), c.called);
    for (const auto& call : calls()) {
      if (call.addr != ICACHE_RANGE && call.addr != DCACHE_RANGE) continue;
      EXPECT_EQ(call.a[0], c.a1 & 0xFFFFFFE0u);
      EXPECT_EQ(call.a[1], (c.a2 + 31) & 0xFFFFFFE0u);
    }
  }
}

// The trampoline copies its 72 bytes of ROM code under the stack, flushes
// both caches and jumps to the copy, where no code exists here: the core's
// trap for an unknown address, and the caller's frame comes back without a
// return.
TEST_F(Cache, TrampolineCopiesItsCodeAndJumpsToTheStack) {
  for (u32 i = 0; i < 72; i += 4) rom32(TRAMPOLINE_CODE + i, 0x10000000u + i);
  stub(ICACHE_ALL, [](u32) {
    if (g::r(g::T0) == 0x1234u) std::fprintf(stderr, "t0 holds the argument\n");
  });
  stub(DCACHE_ALL, [](u32) {
    const u32 sp = g::r(g::SP);
    bool same = sp == 0x803F0000u - 72;
    for (u32 i = 0; i < 72; i += 4) same = same && g::rd32(sp + i) == 0x10000000u + i;
    if (same) std::fprintf(stderr, "code copied under the stack\n");
  });
  EXPECT_EXIT(call(0xBFC00B00u, 0x1234), testing::ExitedWithCode(EXIT_CAME_BACK),
              "t0 holds the argument\ncode copied under the stack\n"
              "\\[TRAP\\] f0 at 0xBFC00B50 -> 0x803EFFB8: jump to an address that is no known instruction");
}

// With code at the copy's place (a stub standing for it), the jump runs it
// with t0 = the caller's a0, t1 = its length and ra = the caller's return
// address, and its return goes straight back to the caller (the stub gives
// the 72 bytes of stack back, as the copied code does with t1).
TEST_F(Cache, TrampolineCopyRunsWithTheArgumentAndReturnsToTheCaller) {
  for (u32 i = 0; i < 72; i += 4) rom32(TRAMPOLINE_CODE + i, 0x10000000u + i);
  stub(ICACHE_ALL);
  stub(DCACHE_ALL);
  const u32 copy = kStackTop - 72;
  u32 t0 = 0, t1 = 0, ra = 0, sp = 0;
  bool copied = true;
  stub(copy, [&](u32) {
    t0 = g::r(g::T0);
    t1 = g::r(g::T1);
    ra = g::r(g::RA);
    sp = g::r(g::SP);
    for (u32 i = 0; i < 72; i += 4) copied = copied && g::rd32(copy + i) == 0x10000000u + i;
    g::r(g::SP, sp + t1);
  });
  ASSERT_TRUE(call(0xBFC00B00u, 0x1234));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{ICACHE_ALL, DCACHE_ALL, copy}));
  EXPECT_EQ(t0, 0x1234u);
  EXPECT_EQ(t1, 72u);
  EXPECT_EQ(ra, kHostSite + 8);
  EXPECT_EQ(sp, copy);
  EXPECT_TRUE(copied);
}

}  // namespace
