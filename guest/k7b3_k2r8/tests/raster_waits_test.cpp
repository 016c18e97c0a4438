// The K2R8 raster waits: the end-of-blank wait on the real screen timing
// (and its skipped idle polls against every poll run), the stable line read
// and the raster-window wait on scripted position reads and on the screen.
#include <gtest/gtest.h>

#include "guest/k7b3_k2r8/tests/k7b3_test.h"

using namespace k7b3_k2r8;

namespace {

// Checks the K2R8 raster waits by their result, the number of register reads and the exact
// instruction budget. Scripted positions drive the stable read and the window wait through chosen
// sequences, while real_screen() and to_line() let the same routines and the end-of-blank wait
// meet the running beam. The end-of-blank wait is also compared with a model that performs each
// poll, since skipping idle polls must not change when it ends.
class RasterWaitsTest : public K7b3Test {};

// The end-of-blank wait with every poll run, charged as the routine charges
// (the host call's 4 first): its own instruction count.
s64 blank_end_every_poll() {
  const u64 t0 = vdl_cycles_now();
  g::charge(4);
  g::tick();
  g::charge(3);
  const bool blank = gx::io_rd16(kK2r8Status) & 1u;
  g::charge(7);
  // A poll costs 6, 1 before the status read and 5 after it, which fixes the moment the status is
  // sampled. The tick lets screen events take effect between polls.
  auto poll = [](u32 want) {
    for (;;) {
      g::charge(1);
      const u16 s = gx::io_rd16(kK2r8Status);
      g::charge(5);
      if ((s & 1u) == want) return;
      g::tick();
    }
  };
  // Outside the blank, its start is awaited first. That adds 2 besides the polls, which is why the
  // fixed part is 15 from a visible line and 13 from within the blank.
  if (!blank) {
    poll(1);
    g::charge(2);
  }
  poll(0);
  g::charge(1);
  return s64(vdl_cycles_now() - t0) - 2;
}

}  // namespace

TEST_F(RasterWaitsTest, BlankEndWaitEndsAtTheEndOfTheNextBlank) {
  struct Case {
    u32 start_line;
    u32 frames_passed;  // vertical-blank starts during the wait
    s64 fixed;          // instructions besides the 6-instruction polls
  } cases[] = {{100, 1, 15}, {479, 1, 15}, {0, 1, 15}, {500, 0, 13}, {524, 0, 13}};
  for (const auto& c : cases) {
    SetUp();
    real_screen();
    to_line(c.start_line);
    const u32 frame = kq_frame;
    g::r(g::S0, 0x5A5A);
    const s64 n = spent(kWaitBlankEnd) - 2;
    EXPECT_EQ(vdl_vpos_dbg(), 0u) << c.start_line;
    EXPECT_EQ(kq_frame, frame + c.frames_passed) << c.start_line;
    EXPECT_EQ((gx::io_rd16(kK2r8Status) & 1u), 0u) << c.start_line;
    // After the fixed part, a whole number of 6-instruction polls must remain.
    EXPECT_EQ((n - c.fixed) % 6, 0) << c.start_line << " " << n;
    EXPECT_GT(n, c.fixed) << c.start_line;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), 0x5A5Au);
    TearDown();
  }
}

TEST_F(RasterWaitsTest, SkippedIdlePollsEndAtTheSameTimeAsEveryPoll) {
  for (u32 line : {30u, 250u, 479u, 481u, 520u}) {
    SetUp();
    real_screen();
    to_line(line);
    pass(line);  // a phase inside the line that differs from case to case
    const s64 skipped = spent(kWaitBlankEnd) - 2;
    // The fixture is rebuilt so that the second measurement starts from the same line and phase as
    // the first.
    TearDown();
    SetUp();
    real_screen();
    to_line(line);
    pass(line);
    const s64 every = blank_end_every_poll();
    EXPECT_EQ(skipped, every) << line;
    TearDown();
  }
}

// Neighbouring reads are compared, so 0x0300, 0x0200, 0x0300 does not settle until a fourth read
// repeats 0x0300. An immediate match costs 17; otherwise it is 19 plus 9 per read after the
// second, so five reads give 19 + 27.
TEST_F(RasterWaitsTest, StableLineReadReturnsTheFirstAgreeingPair) {
  struct Case {
    std::vector<u32> reads;
    u32 result;
    int reads_made;
    s64 own;
  } cases[] = {
      {{0x0120, 0x0120}, 0x0120, 2, 17},
      {{0x0120, 0x0122, 0x0122}, 0x0122, 3, 19 + 9},
      {{0x0001, 0x0002, 0x0003, 0x0004, 0x0004, 0x0009}, 0x0004, 5, 19 + 27},
      {{0x03C1, 0x03C1}, 0x03C1, 2, 17},  // in the vertical blank: odd
      {{0xFFFF, 0xFFFF}, 0xFFFF, 2, 17},  // zero-extended
      {{0x0300, 0x0200, 0x0300, 0x0300}, 0x0300, 4, 19 + 18},
  };
  for (const auto& c : cases) {
    SetUp();
    script_read(kRasterPort, c.reads);
    g::r(g::S1, 0x1234);
    EXPECT_EQ(spent(kStableLine), cost(c.own));
    EXPECT_EQ(g::r64(g::V0), u64(c.result));
    EXPECT_EQ(reads_of(kRasterPort), c.reads_made);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S1), 0x1234u);
    TearDown();
  }
}

TEST_F(RasterWaitsTest, StableLineReadOnTheScreen) {
  real_screen();
  EXPECT_TRUE(run(kStableLine));
  EXPECT_EQ(g::r(g::V0), position(480, true));  // power-on: the first blank line
  to_line(255);
  EXPECT_TRUE(run(kStableLine));
  EXPECT_EQ(g::r(g::V0), position(255));
}

// A stable line outside the window costs 15 for another pass, and a pair that disagrees costs 2
// plus 9 per further read. In the last case 300 and 301 differ, 301 repeats but is too late, and 8
// is accepted: 21 + 2 + 9 + 15.
TEST_F(RasterWaitsTest, WindowWaitReturnsOnceALineInSixTo255IsRead) {
  struct Case {
    std::vector<u32> reads;
    int reads_made;
    s64 own;
  } cases[] = {
      {{position(100), position(100)}, 2, 21},
      {{position(6), position(6)}, 2, 21},
      {{position(255), position(255)}, 2, 21},
      {{position(256), position(256), position(6)}, 4, 21 + 15},
      {{position(5), position(5), position(6)}, 4, 21 + 15},
      {{position(0), position(0), position(6)}, 4, 21 + 15},
      {{position(480, true), position(480, true), position(7)}, 4, 21 + 15},
      {{position(100), position(101), position(101)}, 3, 21 + 2 + 9},
      {{position(300), position(301), position(301), position(8)}, 5, 21 + 2 + 9 + 15},
  };
  for (const auto& c : cases) {
    SetUp();
    script_read(kRasterPort, c.reads);
    EXPECT_EQ(spent(kWaitWindow), cost(c.own)) << c.reads[0];
    EXPECT_EQ(reads_of(kRasterPort), c.reads_made) << c.reads[0];
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(RasterWaitsTest, WindowWaitOnTheScreen) {
  struct Case {
    u32 start_line;
    u32 end_line;
    u32 frames_passed;
  } cases[] = {{100, 100, 0}, {2, 6, 0}, {300, 6, 1}, {500, 6, 0}};
  for (const auto& c : cases) {
    SetUp();
    real_screen();
    to_line(c.start_line);
    const u32 frame = kq_frame;
    const s64 n = spent(kWaitWindow);
    EXPECT_EQ(vdl_vpos_dbg(), c.end_line) << c.start_line;
    EXPECT_EQ(kq_frame, frame + c.frames_passed) << c.start_line;
    // With the beam already in the window, the wait must return after a single pass.
    if (c.start_line == c.end_line) {
      EXPECT_EQ(n, cost(21));
    }
    TearDown();
  }
}
