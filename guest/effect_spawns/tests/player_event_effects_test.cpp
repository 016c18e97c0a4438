// Player-event effects: the fades, flash, random draws and record of each
// event code, the sequence table by the DIP switch, a full pool; the
// screen-point record; the empty routine.
#include <gtest/gtest.h>

#include "guest/effect_spawns/effect_spawns.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

using namespace effect_spawns;

namespace {

constexpr s32 kIndex = 31;
const u32 kRec = object_pool::record(kIndex);
constexpr u32 kEventEffect = 0x8007CD9Cu, kScreenPoint = 0x8007D118u, kNothing = 0x8007D204u;

class PlayerEventTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kFadeDown);
    stub(kTimedFlash);
    stub_seq(kRandomByte, {0x1FF, 0x80});  // masked to 0xFF, then 0x80
    stub_ret(kAlloc, kIndex);
    script_read(prog::kDipSwitches, {0x00BF});  // bit 0x40 clear
    for (u32 i = 0; i < 4; ++i) {
      poke32(kSeqTableClear + 4 * i, 0x80240000u + 0x10 * i);
      poke32(kSeqTableSet + 4 * i, 0x80250000u + 0x10 * i);
    }
    // Parameter singles: codes 11/101 give (r x 2 + 0.5) x 3, code 100 (r x -1 + 0.25) x 4.
    const float p[6] = {2, 0.5f, 3, -1, 0.25f, 4};
    for (u32 i = 0; i < 6; ++i) pokef(0x802C0EA0u + 4 * i, p[i]);
    poke32(prog::kFrameCounter, 0x101);
    fill(kRec, object_pool::kRecordSize, 0xEE);
  }
  bool event(s32 code) {
    g::r(g::A0, u32(code));
    return run(kEventEffect);
  }
  std::vector<std::pair<u32, u32>> fades() const {
    std::vector<std::pair<u32, u32>> v;
    for (const auto& c : calls())
      if (c.addr == kFadeDown || c.addr == kTimedFlash) v.push_back({c.a[0], c.a[1]});
    return v;
  }
};

TEST_F(PlayerEventTest, EachCodeGetsItsFadesAndRecord) {
  struct event_case {
    s32 code;
    int draws;
    std::vector<std::pair<u32, u32>> fades;
    u32 handler, seq;
    s32 param, y;
    u16 a76, a78, a80;
  } cases[] = {
      {6, 1, {{0xFF0000, 50}}, kPlayerOffsetDraw3, 0x80240000u, 52, 0, 0, 0, u16((255 - 128) * 32)},
      {8, 1, {{0xFF0000, 50}}, kPlayerOffsetDraw3, 0x80240000u, 52, 0, 0, 0, u16((255 - 128) * 32)},
      {9,
       1,
       {{0xFF0000, 50}, {0xFFFFFF, 6}, {0xFF0000, 40}},
       kPlayerOffsetDraw,
       0x80240030u,
       5,
       -56,
       0,
       0x8000,
       u16(255 * 16 - 2048)},
      {11, 2, {{0xFF0000, 50}}, kPlayerOffsetDraw3, 0x80240010u, 1531, 0, 0, 0, u16(1820 + 1827)},
      {101, 2, {{0xFF0000, 50}}, kPlayerOffsetDraw3, 0x80240010u, 1531, 0, 0, 0, u16(1820 + 1827)},
      {100, 2, {{0xFF0000, 50}}, kPlayerOffsetDraw3, 0x80240010u, -1019, 0, 0, 0, u16(12742 + 1827)},
      {103, 2, {{0xFF0000, 50}}, kPlayerOffsetDraw3, 0x80240020u, 32, 0, 0x8000, 0x8000, u16(0x80 * 16 - 2048)},
  };
  for (const auto& c : cases) {
    SetUp();
    // The record with the last object's leftovers: every field the event
    // stores is named, zeros included; the rest keeps its leftover.
    fixture::stale_record(kIndex);
    fixture::record_image want(kIndex);
    ASSERT_TRUE(event(c.code));
    EXPECT_EQ(count(kRandomByte), c.draws) << c.code;
    EXPECT_EQ(fades(), c.fades) << c.code;
    EXPECT_EQ(called_addrs().back(), kAlloc) << c.code;
    want.w32(0, c.handler).w16(8, 0x4000).w16(10, 5).w16(12, kIndex);
    for (u32 i = 0; i < 4; ++i) want.w16(14 + 2 * i, 0);
    want.w16(26, 0).w32(28, c.seq).w32(32, u32(c.param));
    want.w32(48, 0).w32(52, u32(c.y)).w32(56, u32(-771));
    want.w16(76, c.a76).w16(78, c.a78).w16(80, c.a80).w16(82, 4);
    SCOPED_TRACE(c.code);
    want.check();
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

// The second angle of codes 9 and 103 follows bit 0 of the frame counter:
// 0 on an even frame (0x100), a half turn on an odd one (0x101, above).
TEST_F(PlayerEventTest, EvenFrameLeavesTheSecondAngleAtZero) {
  for (s32 code : {9, 103}) {
    SetUp();
    poke32(prog::kFrameCounter, 0x100);
    ASSERT_TRUE(event(code));
    EXPECT_EQ(peek16(kRec + 78), 0) << code;
    TearDown();
  }
}

// The first angle of code 103 is a half turn by bit 0 of its first draw
// alone: a byte with every other bit set gives 0, one with only bit 0 a
// half turn. The second draw sets the third angle: 0x7F x 16 - 2048 = -16.
TEST_F(PlayerEventTest, TheFirstAngleOfCode103FollowsBitZeroOfItsDraw) {
  struct Case {
    u32 r1;
    u16 a76;
  } cases[] = {{0x1FE, 0}, {0x101, 0x8000}, {0x02, 0}};
  for (const auto& c : cases) {
    SetUp();
    stub_seq(kRandomByte, {c.r1, 0x7F});
    ASSERT_TRUE(event(103));
    EXPECT_EQ(peek16(kRec + 76), c.a76) << std::hex << c.r1;
    EXPECT_EQ(peek16(kRec + 80), 0xFFF0u) << std::hex << c.r1;
    TearDown();
  }
}

TEST_F(PlayerEventTest, CodesWithoutARecordOnlyFade) {
  for (s32 code : {12, -1, 1, 5, 10, 13, 99, 102, 104}) {
    SetUp();
    ASSERT_TRUE(event(code));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kFadeDown})) << code;
    EXPECT_EQ(fades(), (std::vector<std::pair<u32, u32>>{{0xFF0000, 50}}));
  }
  SetUp();
  ASSERT_TRUE(event(0));
  EXPECT_EQ(fades(), (std::vector<std::pair<u32, u32>>{{0xFF0000, 50}, {0x400080, 50}}));
  EXPECT_EQ(count(kAlloc), 0);
  EXPECT_EQ(peek32(kRec), 0xEEEEEEEEu);
}

TEST_F(PlayerEventTest, DipSwitchChoosesTheTableAndAFullPoolKeepsTheFades) {
  script_read(prog::kDipSwitches, {0x00FF});
  ASSERT_TRUE(event(7));
  EXPECT_EQ(peek32(kRec + 28), 0x80250000u);
  EXPECT_EQ(reads_of(prog::kDipSwitches), 1);

  SetUp();
  stub_ret(kAlloc, 0xFFFFFFFFu);
  ASSERT_TRUE(event(9));
  EXPECT_EQ(fades().size(), 3u);
  EXPECT_EQ(peek32(kRec), 0xEEEEEEEEu);
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is filled in; an answer past the pool, or below 0 other than -1, is
// a full pool and nothing is written there.
TEST_F(PlayerEventTest, EventRecordIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    stub_ret(kAlloc, u32(s32(e.index)));
    pool_bounds::mark_allocation_edges();
    script_read(prog::kDipSwitches, {0x00FF});
    ASSERT_TRUE(event(9));
    pool_bounds::expect_allocation_edges(e);
    TearDown();
  }
}

TEST_F(PlayerEventTest, ScreenPointRecordSitsAtTheCentredPoint) {
  poke32(0x801501F4u, 0x80260000u);
  poke32(0x801501FCu, 0x80270000u);
  struct point_case {
    s32 x, y;
    u8 side;
    s32 px, py;
    u32 seq;
  } cases[] = {{0, 0, 0, -320, 240, 0x80260000u}, {639, 479, 1, 319, -239, 0x80270000u}};
  for (const auto& c : cases) {
    fixture::stale_record(kIndex);
    fixture::record_image want(kIndex);
    poke8(kSideSetting, c.side);
    g::r(g::A0, u32(c.x));
    g::r(g::A1, u32(c.y));
    ASSERT_TRUE(run(kScreenPoint));
    want.w32(0, kAngledDraw2).w16(8, 0x4000).w16(10, 5).w16(12, kIndex);
    for (u32 i = 0; i < 4; ++i) want.w16(14 + 2 * i, 0);
    want.w16(26, 0).w32(28, c.seq).w32(32, 16);
    want.w32(48, u32(c.px)).w32(52, u32(c.py)).w32(56, u32(-772));
    for (u32 i = 0; i < 3; ++i) want.w16(116 + 2 * i, 0);
    SCOPED_TRACE(c.x);
    want.check();
  }
  EXPECT_EQ(count(kFadeDown) + count(kRandomByte), 0);

  stub_ret(kAlloc, 0xFFFFFFFFu);
  fill(kRec, object_pool::kRecordSize, 0xEE);
  ASSERT_TRUE(run(kScreenPoint));
  EXPECT_EQ(peek32(kRec + 12), 0xEEEEEEEEu);
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is filled in; an answer past the pool, or below 0 other than -1, is
// a full pool and nothing is written there.
TEST_F(PlayerEventTest, ScreenPointIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    stub_ret(kAlloc, u32(s32(e.index)));
    pool_bounds::mark_allocation_edges();
    g::r(g::A0, 10);
    g::r(g::A1, 20);
    ASSERT_TRUE(run(kScreenPoint));
    pool_bounds::expect_allocation_edges(e);
    TearDown();
  }
}

TEST_F(PlayerEventTest, EmptyRoutineChangesNothing) {
  for (int n = 1; n < 32; ++n) g::r(n, 0x1000u + u32(n));
  g::r(g::SP, kStackTop);
  g::r(g::RA, 0);
  ASSERT_TRUE(run(kNothing));
  for (int n = 1; n < 29; ++n) EXPECT_EQ(g::r(n), 0x1000u + u32(n)) << n;
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

}  // namespace
