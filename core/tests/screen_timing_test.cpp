// Screen timing: vertical-blank and raster events against guest time, the
// K2R8 registers, the vertical-blank acknowledge and the line-scroll record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/irq.h"
#include "core/runtime.h"
#include "core/screen.h"
#include "core/screen_clock.h"

namespace {

constexpr u32 XSCROLL = 0x06820000u, YSCROLL = 0x06820002u, RASTER = 0x06820008u;
constexpr u32 VPOS = 0x0682000Au, STATUS = 0x0682000Cu, VBL_ACK = 0x0D00000Au;

constexpr u64 FRAME = 427350, LINE = 814;

// Pixel time of line `line` of frame index `f` (plus `dot` pixel clocks).
constexpr u64 px(u64 f, u64 line, u64 dot = 0) { return f * FRAME + line * LINE + dot; }
// First tick at which that pixel time is reached (200 / 1323 pixel clocks a tick).
constexpr u64 tick_at(u64 pixel) { return ((pixel - 390720) * 1323 + 199) / 200; }

u32 read16(u32 addr) {
  u32 v = 0xDEADu;
  EXPECT_EQ(vdl_screen_read(addr, 2, &v), 1) << std::hex << addr;
  return v;
}

void write16(u32 addr, u32 v) { EXPECT_EQ(vdl_screen_write(addr, 2, v), 1) << std::hex << addr; }

}  // namespace

// Time is driven the way the slices do it: "now" is the guest time of the
// running slice (granted 0, budget -T gives now = T), and the screen timing
// learns of retired time through vdl_screen_advance.
class ScreenTest : public ::testing::Test {
 protected:
  u64 retired = 0;

  void SetUp() override {
    kq_runtime_reset(0);
    kq_frame = 0;
    vdl_screen_reset();
    retired = 0;
  }
  // "now" moves to tick T inside the slice; the screen is not told.
  void set_now(u64 t) { kq_budget = -s32(t); }
  // Retires everything up to tick T, as the end of a slice does.
  void run_to(u64 t) {
    ASSERT_GE(t, retired);
    set_now(t);
    vdl_screen_advance(u32(t - retired));
    retired = t;
  }
  void ring_snapshot(u16 ring[1024], int y_expected) {
    int y = -1;
    EXPECT_EQ(vdl_text_scroll(ring, &y), y_expected);
    EXPECT_EQ(y, y_expected);
  }
};

TEST_F(ScreenTest, PowerOnBlankEndsAndTheNextStartsAFrameLater) {
  EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 1);
  EXPECT_EQ(vdl_screen_until_event(), 242308u);  // 36,630 pixel clocks, rounded up
  run_to(242307);
  EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 1);
  EXPECT_EQ(vdl_screen_until_event(), 1u);
  run_to(242308);
  EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 0);
  EXPECT_EQ(vdl_screen_until_event(), 2826921u - 242308u);
  run_to(2826920);
  EXPECT_EQ(kq_frame, 0u);
  EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 0);
  run_to(2826921);  // 427,350 pixel clocks after the blank's end
  EXPECT_EQ(kq_frame, 1u);
  EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 1);
}

TEST_F(ScreenTest, SlicesEndingAtUntilEventHitEveryEdgeOnItsTick) {
  // Slices as the tick grants them: never past the next event, at most 1000.
  u64 edges_seen = 0;
  int level = vdl_irq_is(IRQ_VBLANK);
  u64 expect_off = px(1, 0), expect_on = px(1, 480);
  while (kq_frame < 5) {
    const u32 n = vdl_screen_until_event();
    ASSERT_GE(n, 1u);
    run_to(retired + (n > 1000 ? 1000 : n));
    const int now = vdl_irq_is(IRQ_VBLANK);
    if (now == level) continue;
    ++edges_seen;
    if (now) {
      EXPECT_EQ(retired, tick_at(expect_on)) << "start of frame " << kq_frame;
      expect_on += FRAME;
    } else {
      EXPECT_EQ(retired, tick_at(expect_off));
      expect_off += FRAME;
    }
    level = now;
  }
  EXPECT_EQ(edges_seen, 10u);
}

TEST_F(ScreenTest, RasterLineFiresOnceAtTheLineInThisOrTheNextFrame) {
  struct Case {
    u32 value;
    u64 write_at;  // pixel time of the write
    u64 fires_at;  // pixel time of the event
  } cases[] = {
      {0, px(1, 100, 10), px(2, 0)},              // passed: line 0 of the next frame
      {200, px(1, 100, 10), px(1, 200)},          // ahead: this frame
      {0x200 | 200, px(1, 100, 10), px(1, 200)},  // nine bits
      {100, px(1, 100), px(2, 100)},              // on the line's first clock: already passed
      {490, px(1, 100), px(1, 490)},              // inside the vertical blank
  };
  for (const auto& c : cases) {
    SetUp();
    run_to(tick_at(c.write_at));
    write16(RASTER, c.value);
    const u64 next = c.fires_at < px(1, 480) ? c.fires_at : px(1, 480);  // or the blank's start
    EXPECT_EQ(vdl_screen_until_event(), tick_at(next) - retired) << c.value;
    run_to(tick_at(c.fires_at) - 1);
    EXPECT_EQ(vdl_irq_is(IRQ_RASTER), 0) << c.value;
    run_to(tick_at(c.fires_at));
    EXPECT_EQ(vdl_irq_is(IRQ_RASTER), 1) << c.value;
    EXPECT_EQ(read16(STATUS) & 1, 1u);  // acknowledges
    EXPECT_EQ(vdl_irq_is(IRQ_RASTER), 0);
    run_to(tick_at(c.fires_at + 2 * FRAME));
    EXPECT_EQ(vdl_irq_is(IRQ_RASTER), 0) << "fired again: " << c.value;
  }
}

TEST_F(ScreenTest, RasterLine511LowersTheLineWhenItsEventFires) {
  run_to(tick_at(px(1, 100)));
  write16(RASTER, 200);
  run_to(tick_at(px(1, 300)));
  ASSERT_EQ(vdl_irq_is(IRQ_RASTER), 1);  // not acknowledged
  write16(RASTER, 511);
  run_to(tick_at(px(1, 511)) - 1);
  EXPECT_EQ(vdl_irq_is(IRQ_RASTER), 1);
  run_to(tick_at(px(1, 511)));
  EXPECT_EQ(vdl_irq_is(IRQ_RASTER), 0);
}

TEST_F(ScreenTest, RasterWriteUsesNowAndFiresNothing) {
  run_to(tick_at(px(1, 470)));
  set_now(tick_at(px(1, 490)));  // the blank's start is due but not fired yet
  write16(RASTER, 485);          // already passed at now: next frame
  EXPECT_EQ(kq_frame, 0u);
  EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 0);
  run_to(tick_at(px(1, 490)));
  EXPECT_EQ(kq_frame, 1u);
  EXPECT_EQ(vdl_irq_is(IRQ_RASTER), 0);
  run_to(tick_at(px(2, 485)));
  EXPECT_EQ(vdl_irq_is(IRQ_RASTER), 1);
}

TEST_F(ScreenTest, RasterAtTheBlankStartFiresOnTheSameTick) {
  run_to(tick_at(px(1, 100)));
  write16(RASTER, 480);
  EXPECT_EQ(vdl_screen_until_event(), tick_at(px(1, 480)) - retired);
  run_to(tick_at(px(1, 480)) - 1);
  EXPECT_EQ(kq_frame, 0u);
  EXPECT_EQ(vdl_irq_is(IRQ_RASTER), 0);
  run_to(tick_at(px(1, 480)));
  EXPECT_EQ(kq_frame, 1u);
  EXPECT_EQ(vdl_irq_is(IRQ_RASTER), 1);
  EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 1);
}

TEST(ScreenEventOrder, BlankEventsGoFirstAtEqualTimes) {
  constexpr u64 NONE = ~0ull;
  struct Case {
    u64 on, off, raster, t;
    int kind;
  } cases[] = {
      {500, 600, 500, 500, SCR_EV_VBL_START},   // raster at a start: after it
      {600, 500, 500, 500, SCR_EV_VBL_END},     // raster at an end: after it
      {500, 500, NONE, 500, SCR_EV_VBL_START},  // start before end
      {500, 600, 499, 500, SCR_EV_RASTER},     {500, 600, 499, 498, SCR_EV_NONE},
      {500, 600, NONE, 499, SCR_EV_NONE},      {700, 600, NONE, 650, SCR_EV_VBL_END},
  };
  for (const auto& c : cases)
    EXPECT_EQ(scr_due_event(c.on, c.off, c.raster, c.t), c.kind) << c.on << " " << c.off << " " << c.raster;
}

TEST(ScreenClock, ConversionsAreExactOverTheWholeRange) {
  const u64 ticks[] = {0, 1, 1322, 1323, 1324, 2826921, 1ull << 40, (1ull << 63) + 12345, ~0ull};
  for (u64 t : ticks) {
    const unsigned __int128 exact = (unsigned __int128)t * 200 / 1323 + 390720;
    EXPECT_EQ(scr_pixel_time(t, 200, 1323), u64(exact)) << t;
  }
  const u64 pixels[] = {390721, 390722, 427350, 818070, 1ull << 40, 1ull << 60, scr_pixel_time(~0ull, 200, 1323)};
  for (u64 p : pixels) {
    const u64 t = scr_event_tick(p, 200, 1323);
    EXPECT_GE(scr_pixel_time(t, 200, 1323), p) << p;
    EXPECT_LT(scr_pixel_time(t - 1, 200, 1323), p) << p;
  }
  EXPECT_EQ(scr_event_tick(390720, 200, 1323), 0u);
  EXPECT_EQ(scr_event_tick(~0ull, 200, 1323), ~0ull);  // beyond any tick count: saturates
}

TEST_F(ScreenTest, AcknowledgeLowersTheBlankOncePerBlank) {
  write16(VBL_ACK, 0);
  EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 0);
  vdl_irq_set(IRQ_VBLANK, 1);  // a second acknowledge in the same blank must not touch the line
  write16(VBL_ACK, 0);
  EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 1);
  vdl_irq_set(IRQ_VBLANK, 0);
  run_to(tick_at(px(1, 480)));
  ASSERT_EQ(vdl_irq_is(IRQ_VBLANK), 1);
  write16(VBL_ACK, 0);
  EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 0);
}

TEST_F(ScreenTest, BeamPositionAndStatusAtNow) {
  struct Case {
    u64 at;
    u32 vpos, status;
  } cases[] = {
      {px(1, 0), 0, 0},         {px(1, 479, 813), 958, 0},  {px(1, 480), 961, 1},
      {px(1, 500, 3), 1001, 1}, {px(1, 524, 813), 1049, 1}, {px(2, 0), 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    set_now(tick_at(c.at));
    EXPECT_EQ(read16(VPOS), c.vpos) << c.at;
    EXPECT_EQ(read16(STATUS), c.status) << c.at;
    EXPECT_EQ(vdl_vpos_dbg(), c.vpos >> 1);
  }
}

TEST_F(ScreenTest, ReadsFireDueEventsMidSliceOnce) {
  run_to(tick_at(px(1, 10)));
  set_now(tick_at(px(1, 500)));
  EXPECT_EQ(read16(VPOS), 1001u);
  EXPECT_EQ(kq_frame, 1u);  // the blank's start fired inside the slice
  EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 1);
  run_to(tick_at(px(1, 500)));
  EXPECT_EQ(kq_frame, 1u);  // and not again at the slice's end
}

TEST_F(ScreenTest, StatusReportsTheRasterLineThenBothReadsLowerIt) {
  run_to(tick_at(px(1, 10)));
  write16(RASTER, 100);
  run_to(tick_at(px(1, 101)));
  ASSERT_EQ(vdl_irq_is(IRQ_RASTER), 1);
  EXPECT_EQ(read16(STATUS), 1u);
  EXPECT_EQ(read16(STATUS), 0u);
  write16(RASTER, 200);
  run_to(tick_at(px(1, 201)));
  ASSERT_EQ(vdl_irq_is(IRQ_RASTER), 1);
  EXPECT_EQ(read16(VPOS), 402u);
  EXPECT_EQ(vdl_irq_is(IRQ_RASTER), 0);
}

TEST_F(ScreenTest, XScrollWriteAppliesFourLinesBelowTheBeam) {
  auto entry = [](u32 x) { return u16((x + 164) & 0x3FF); };
  u16 ring[1024];
  for (auto& v : ring) v = 0xEEEE;
  write16(XSCROLL, 0x3FF);  // power-on blank of frame 0
  run_to(tick_at(px(1, 100, 400)));
  write16(XSCROLL, 0x020);
  run_to(tick_at(px(1, 300)));
  ring_snapshot(ring, 0);
  for (u32 l = 0; l < 4; ++l) EXPECT_EQ(ring[l], 0xEEEE);
  for (u32 l = 0; l < 104; ++l) ASSERT_EQ(ring[4 + l], entry(0x3FF)) << l;
  for (u32 l = 104; l < 304; ++l) ASSERT_EQ(ring[4 + l], entry(0x020)) << l;
  run_to(tick_at(px(1, 500)));  // the frame step's snapshot fills the rest
  ring_snapshot(ring, 0);
  for (u32 l = 0; l < 104; ++l) ASSERT_EQ(ring[4 + l], entry(0x3FF)) << l;
  for (u32 l = 104; l < 480; ++l) ASSERT_EQ(ring[4 + l], entry(0x020)) << l;
  for (u32 i = 484; i < 1024; ++i) ASSERT_EQ(ring[i], 0xEEEE) << i;

  // The next frame starts over; a write in the blank applies from the next
  // frame's first line.
  write16(XSCROLL, 0x100);
  run_to(tick_at(px(2, 50)));
  write16(XSCROLL, 0x101);
  run_to(tick_at(px(2, 490)));
  write16(XSCROLL, 0x102);
  write16(YSCROLL, 0x3F0);
  ring_snapshot(ring, 0x3F0);
  for (u32 l = 0; l < 54; ++l) ASSERT_EQ(ring[(0x3F0 + 4 + l) & 0x3FF], entry(0x100)) << l;
  for (u32 l = 54; l < 480; ++l) ASSERT_EQ(ring[(0x3F0 + 4 + l) & 0x3FF], entry(0x101)) << l;
  run_to(tick_at(px(3, 10)));
  ring_snapshot(ring, 0x3F0);
  for (u32 l = 0; l < 14; ++l) ASSERT_EQ(ring[(0x3F0 + 4 + l) & 0x3FF], entry(0x102)) << l;
  // The offset keeps all ten bits: 0x200 + 164 = 0x2A4.
  write16(XSCROLL, 0x200);
  run_to(tick_at(px(3, 500)));
  ring_snapshot(ring, 0x3F0);
  for (u32 l = 14; l < 480; ++l) ASSERT_EQ(ring[(0x3F0 + 4 + l) & 0x3FF], 0x2A4) << l;
}

TEST_F(ScreenTest, OnlyHalfwordAccessesAreTaken) {
  const u32 writes[] = {XSCROLL, YSCROLL, RASTER, VBL_ACK};
  for (u32 addr : writes)
    for (int size : {1, 4}) EXPECT_EQ(vdl_screen_write(addr, size, 0x77), 0) << std::hex << addr << " " << size;
  EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 1);          // no acknowledge
  EXPECT_EQ(vdl_screen_until_event(), 242308u);  // no raster event scheduled
  for (u32 addr : {VPOS, STATUS})
    for (int size : {1, 4}) {
      u32 v = 0x1234;
      EXPECT_EQ(vdl_screen_read(addr, size, &v), 0);
      EXPECT_EQ(v, 0x1234u);
    }
  u32 v = 0x1234;
  EXPECT_EQ(vdl_screen_read(XSCROLL, 2, &v), 0);  // the scroll registers are write-only
  EXPECT_EQ(vdl_screen_write(0x06820004u, 2, 0), 0);
  u16 ring[1024] = {};
  ring_snapshot(ring, 0);
  EXPECT_EQ(ring[4], 164u);  // no X scroll of 0x77 recorded
  EXPECT_EQ(vdl_screen_owns(0x06820007u), 0);
  EXPECT_EQ(vdl_screen_owns(0x06820008u), 1);
  EXPECT_EQ(vdl_screen_owns(0x0682000Du), 1);
  EXPECT_EQ(vdl_screen_owns(0x0682000Eu), 0);
}

// The log settings are read once per process, so each case runs in a fresh
// child process of its own.
class ScreenLogDeathTest : public ScreenTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScreenTest::SetUp();
  }
  // Runs `body` with stderr captured and exits 0 when it printed `expected`.
  template <class F>
  void expect_log(F body, const std::string& expected) {
    testing::internal::CaptureStderr();
    body();
    const std::string got = testing::internal::GetCapturedStderr();
    if (got != expected) {
      std::fprintf(stderr, "log was:\n%s", got.c_str());
      std::exit(1);
    }
    std::exit(0);
  }
};

TEST_F(ScreenLogDeathTest, ScrollLogCoversFourFrames) {
  EXPECT_EXIT(
      {
        setenv("VDL_SCROLLLOG", "2", 1);
        expect_log(
            [&] {
              for (u64 f = 1; f <= 6; ++f) {
                run_to(tick_at(px(f, 100)));
                write16(XSCROLL, u32(0x10 + f));
                run_to(tick_at(px(f, 500)));
                write16(XSCROLL, u32(0x20 + f));
              }
            },
            "[SCROLL] frame 2 line 500 (vblank) x=0022\n"
            "[SCROLL] frame 2 line 100 x=0013\n"
            "[SCROLL] frame 3 line 500 (vblank) x=0023\n"
            "[SCROLL] frame 3 line 100 x=0014\n"
            "[SCROLL] frame 4 line 500 (vblank) x=0024\n"
            "[SCROLL] frame 4 line 100 x=0015\n"
            "[SCROLL] frame 5 line 500 (vblank) x=0025\n"
            "[SCROLL] frame 5 line 100 x=0016\n");
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(ScreenLogDeathTest, ScrollLogFrameTakesTheWholeThirtyTwoBitRange) {
  // The largest frame number is taken (no frame of the run reaches it); one
  // more is refused.
  struct Case {
    const char* from;
    const char* log;
  } cases[] = {
      {"4294967295", ""},
      {"4294967296", "[SCROLL] VDL_SCROLLLOG=\"4294967296\" is not a frame number; scroll log off\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          setenv("VDL_SCROLLLOG", c.from, 1);
          expect_log(
              [&] {
                run_to(tick_at(px(1, 100)));
                write16(XSCROLL, 1);
              },
              c.log);
        },
        testing::ExitedWithCode(0), "")
        << c.from;
  }
}

TEST_F(ScreenLogDeathTest, BadScrollLogFrameIsReportedAndIgnored) {
  for (const char* bad : {"abc", "", "-1", "12x", "99999999999"}) {
    EXPECT_EXIT(
        {
          setenv("VDL_SCROLLLOG", bad, 1);
          expect_log(
              [&] {
                run_to(tick_at(px(1, 100)));
                write16(XSCROLL, 1);
                run_to(tick_at(px(2, 100)));
                write16(XSCROLL, 2);
              },
              std::string("[SCROLL] VDL_SCROLLLOG=\"") + bad + "\" is not a frame number; scroll log off\n");
        },
        testing::ExitedWithCode(0), "")
        << bad;
  }
}

TEST_F(ScreenLogDeathTest, BeamLogShowsTheFirstReadOfEachFrame) {
  EXPECT_EXIT(
      {
        setenv("VDL_VPLOG", "1", 1);
        expect_log(
            [&] {
              run_to(tick_at(px(1, 100)));
              read16(VPOS);
              run_to(tick_at(px(1, 200)));
              read16(VPOS);
              read16(STATUS);
              run_to(tick_at(px(1, 500)));
              read16(VPOS);
            },
            "[VP] 0 100\n[VP] 1 500\n");
      },
      testing::ExitedWithCode(0), "");
}
