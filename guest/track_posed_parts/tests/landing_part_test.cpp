// The landing part: the part run in draw mode 0, the height test, the switch
// to the second handler, and the three effects with their random turns.
#include <gtest/gtest.h>

#include <cmath>

#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/stale_records.h"
#include "guest/track_posed_parts/track_posed_parts.h"

using namespace track_posed_parts;

namespace {

constexpr u32 kPart = 0x802F4DB0u + 696u * 8u;
u32 effect(u32 index) { return 0x802F4DB0u + 696u * index; }

class LandingPartTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kPart + REC_HANDLER, kPartLanding);
    poke32(kPart + PART_POS, 11);
    poke32(kPart + PART_POS + 4, u32(-50));
    poke32(kPart + PART_POS + 8, 33);
    pokef(kLandingHeight, -50.0f);
    poke32(0x80150D0Cu, 0xD0D0D0D0u);
    poke32(0x80150344u, 0x34343434u);
    poke32(0x80150D04u, 0xD4D4D4D4u);
    stub(kTrackPart);
    stub(kRotXYZ);
  }
  void run_landing() {
    g::r(g::A0, kPart);
    g::r(g::S0, 0x50);
    g::r(g::S5, 0x55);
    g::r(g::FP, 0x77);
    ASSERT_TRUE(run(kPartLanding));
    EXPECT_EQ(g::r(g::S0), 0x50u);
    EXPECT_EQ(g::r(g::S5), 0x55u);
    EXPECT_EQ(g::r(g::FP), 0x77u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

TEST_F(LandingPartTest, HeightTest) {
  struct height_case {
    s32 y;
    float limit;
    bool lands;
  };
  const height_case cases[] = {
      {-50, -50.0f, true}, {-49, -50.0f, false}, {-51, -50.0f, true}, {0, std::nanf(""), false}, {0, 0.0f, true}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kPart + PART_POS + 4, u32(c.y));
    pokef(kLandingHeight, c.limit);
    stub_ret(object_pool::kAlloc, u32(-1));
    run_landing();
    ASSERT_GE(calls().size(), 1u);
    EXPECT_EQ(calls()[0].addr, kTrackPart);
    EXPECT_EQ(calls()[0].a[0], kPart);
    EXPECT_EQ(calls()[0].a[1], 0u);
    EXPECT_EQ(peek32(kPart + REC_HANDLER), c.lands ? kPartSecond : kPartLanding) << c.y;
    EXPECT_EQ(count(object_pool::kAlloc), c.lands ? 1 : 0) << c.y;
    TearDown();
  }
}

TEST_F(LandingPartTest, ThreeEffectsTurnedAtRandom) {
  struct turn_case {
    u16 view_y;
    std::vector<u32> bytes;
    u32 first, second, third;
  };
  const turn_case cases[] = {
      {0x8000, {0x100, 0x200, 0xF00}, u32(-8192), 0x3F80, 0x7F80},  // only the low byte counts
      {0x0000, {0xFF, 0, 0}, 8128, u32(-16512), u32(-128)},
      {0x4000, {0x80, 0, 0xFF}, 0, u32(-128), 0x407F},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kViewAngleY, c.view_y);
    stub_seq(object_pool::kAlloc, {20, 21, 22});
    stub_seq(kRandomByte, c.bytes);
    run_landing();
    const auto turns = calls_of(kRotXYZ);
    ASSERT_EQ(turns.size(), 3u);
    const u32 angles[3] = {c.first, c.second, c.third};
    for (u32 n = 0; n < 3; ++n) {
      EXPECT_EQ(turns[n].a[0], 0u);
      EXPECT_EQ(turns[n].a[1], angles[n]) << n << " " << c.view_y;
      EXPECT_EQ(turns[n].a[2], 0u);
      EXPECT_EQ(turns[n].a[3], effect(20 + n) + 76);
    }
    TearDown();
  }
}

TEST_F(LandingPartTest, EffectRecordFields) {
  // The three effect records with the last objects' leftovers in every field
  // but the links, each its own pattern.
  fixture::record_set want;
  for (s32 n = 0; n < 3; ++n) want.stale(20 + n, u8(0x3B + 0x50 * n));
  stub_seq(object_pool::kAlloc, {20, 21, 22});
  stub_ret(kRandomByte, 0);
  run_landing();
  EXPECT_EQ(called_addrs(),
            (std::vector<u32>{kTrackPart, object_pool::kAlloc, kRandomByte, kRotXYZ, object_pool::kAlloc, kRandomByte,
                              kRotXYZ, object_pool::kAlloc, kRandomByte, kRotXYZ}));
  const u32 data[3] = {0xD0D0D0D0u, 0x34343434u, 0xD4D4D4D4u};
  const u32 keys[3] = {0x8F5, 0x1147, 0x2E1};
  for (u32 n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    // Every field the effect's set-up stores, zeros included; the rest keeps
    // its leftover, the matrix at +76 too (the stubbed rotation builds it).
    fixture::record_image& w = want.at(s32(20 + n));
    w.w32(0, 0x80085734u).w16(8, 0x4000).w16(10, 5).w16(12, 20 + n);
    for (u32 o = 14; o <= 20; o += 2) w.w16(o, 0);
    w.w16(24, 0xFFFF).w16(26, 0).w32(28, data[n]).w32(32, keys[n]);
    w.w32(48, 11).w32(52, u32(-50)).w32(56, 33);
    w.w32(136, 42).w32(140, 0).w32(144, 42).w16(170, 0x4000);
    w.check();
  }
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record becomes the second effect; an answer past the pool, or below 0 other
// than -1, is a full pool: the spawn ends, nothing past the pool written.
TEST_F(LandingPartTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::fill_past_pool();
    fill(object_pool::record(399), 16, 0xEE);
    stub_seq(object_pool::kAlloc, {20, u32(s32(edge.index)), 22});
    stub_ret(kRandomByte, 0);
    run_landing();
    EXPECT_EQ(count(object_pool::kAlloc), edge.in_pool ? 3 : 2) << edge.index;
    EXPECT_EQ(peek16(object_pool::record(399) + object_pool::REC_INDEX), edge.in_pool ? 399u : 0xEEEEu) << edge.index;
    EXPECT_EQ(peek32(object_pool::record(400)), 0x01010101u) << edge.index;
    EXPECT_EQ(peek32(kPart + REC_HANDLER), kPartSecond);
    TearDown();
  }
}

TEST_F(LandingPartTest, FullPoolEndsTheSpawnButKeepsTheSwitch) {
  stub_seq(object_pool::kAlloc, {20, u32(-1), 22});
  stub_ret(kRandomByte, 0);
  run_landing();
  EXPECT_EQ(count(object_pool::kAlloc), 2);
  EXPECT_EQ(count(kRotXYZ), 1);
  EXPECT_EQ(peek32(kPart + REC_HANDLER), kPartSecond);
}

}  // namespace
