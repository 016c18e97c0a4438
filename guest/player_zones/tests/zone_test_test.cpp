// The player zone test: the player index check, the in-play and no-event
// bits, the offset carried through the columns of the turned frame, the
// bounds of the first and third local coordinates, and the event it fires.
#include <gtest/gtest.h>

#include "guest/player_zones/player_zones.h"
#include "guest/testing/routine_test.h"

using namespace player_zones;

namespace {

constexpr u32 kBlock = 0x80200000u;
constexpr u32 kTurned = 0x80210000u;  // where the stubbed builder leaves its matrix
const u32 kPl0 = player_record::record(0), kPl1 = player_record::record(1);
constexpr s32 kPx = 1000, kPy = -2000, kPz = 3000;

class ZoneTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // The builder returns its matrix through v0: elements scaled by 1/4 give
    // the columns (1, 0, 2), (0, 1, 0), (0, 0, 1): u = X + 2Z, v = Y, w = Z.
    stub(kRotYXZ, [](u32) {
      const s16 m[9] = {4, 0, 0, 0, 4, 0, 8, 0, 4};
      for (u32 i = 0; i < 9; ++i) g::wr16(kTurned + 2 * i, u16(m[i]));
      g::r(g::V0, kTurned);
    });
    stub(kPlayerHitEvent);
    g::wr32(kZoneScale, f32_bits(0.25f));
    g::wr32(kZoneLow, f32_bits(-100.0f));
    g::wr32(kZoneHigh, f32_bits(100.0f));
    for (u32 pl : {kPl0, kPl1}) {
      poke32(pl + PR_POS, u32(kPx));
      poke32(pl + PR_POS + 4, u32(kPy));
      poke32(pl + PR_POS + 8, u32(kPz));
      poke16(pl + PR_ANGLES, 0x0001);
      poke16(pl + PR_ANGLES + 2, 0x8000);
      poke16(pl + PR_ANGLES + 4, 0xFFFF);
      poke32(pl + PR_FLAGS, PLS_IN_PLAY);
    }
    poke32(kBlock + ZONE_PLAYER, 0);
  }
  // Runs the test with the point at the player's position plus d.
  u32 test_at(s32 dx, s32 dy, s32 dz) {
    poke32(kBlock, u32(kPx + dx));
    poke32(kBlock + 4, u32(kPy + dy));
    poke32(kBlock + 8, u32(kPz + dz));
    g::r(g::A0, kBlock);
    g::r(g::S0, 0x5050);
    EXPECT_TRUE(run(kZoneTest));
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  u32 local(u32 i) { return peek32(kStackTop - 80 + 16 + 4 * i); }
};

TEST_F(ZoneTest, BoundsOfTheFirstAndThirdLocalCoordinates) {
  struct zcase {
    s32 dx, dy, dz;
    u32 v0;
  };
  const zcase cases[] = {
      {0, 0, 0, 2},               // at the player: 0 lies between the bounds
      {0, 1000000, 0, 2},         // far along the second axis: no bound there
      {-7396, 0, 3698, 2},        // w = 3698 passes
      {-7398, 0, 3699, 0},        // w = 3699 fails
      {22026, 0, -11013, 2},      // w = -11013 passes
      {22028, 0, -11014, 0},      // w = -11014 fails
      {-100, 0, 0, 2},            // u = K1 exactly passes
      {-101, 0, 0, 0},
      {100, 0, 0, 2},             // u = K2 exactly passes
      {101, 0, 0, 0},
      {0, 0, 60, 0},              // u = 2Z = 120: the first column, not the first row
      {0, 0, -50, 2},             // u = -100
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(test_at(c.dx, c.dy, c.dz), c.v0) << c.dx << " " << c.dy << " " << c.dz;
    EXPECT_EQ(count(kPlayerHitEvent), c.v0 == 2 ? 1 : 0);
    TearDown();
  }
}

TEST_F(ZoneTest, StoresTheLocalCoordinatesAndFiresTheEventWithTheNegatedAngles) {
  EXPECT_EQ(test_at(-30, 1234, 20), 2u);
  EXPECT_EQ(local(0), 10u);    // -30 + 2 x 20
  EXPECT_EQ(local(1), 1234u);
  EXPECT_EQ(local(2), 20u);
  EXPECT_EQ(peek32(kStackTop - 80 + 32), u32(-30));
  EXPECT_EQ(peek32(kStackTop - 80 + 36), 1234u);
  const auto rot = calls_of(kRotYXZ);
  ASSERT_EQ(rot.size(), 1u);
  EXPECT_EQ(rot[0].a[0], 0xFFFFFFFFu);  // -(0x0001)
  EXPECT_EQ(rot[0].a[1], 0xFFFF8000u);  // -(0x8000) as s16
  EXPECT_EQ(rot[0].a[2], 1u);           // -(0xFFFF)
  EXPECT_EQ(rot[0].a[3], kStackTop - 80 + 48);
  const auto ev = calls_of(kPlayerHitEvent);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].a[0], kPl0);
  EXPECT_EQ(ev[0].a[1], 0x67u);
}

TEST_F(ZoneTest, PlayerIndexAndStateFlags) {
  struct fcase {
    u32 index, flags0, flags1, v0;
    bool built;  // the turned frame was asked for
    u32 player;  // the event's record
  };
  const fcase cases[] = {
      {1, 0, PLS_IN_PLAY, 2, true, kPl1},
      {0, 0, PLS_IN_PLAY, 0, false, 0},
      {2, PLS_IN_PLAY, PLS_IN_PLAY, 0, false, 0},
      {0xFFFFFFFFu, PLS_IN_PLAY, PLS_IN_PLAY, 0, false, 0},
      {0, PLS_IN_PLAY | PLS_NO_EVENT, 0, 0, true, 0},
      {1, PLS_IN_PLAY, PLS_IN_PLAY | PLS_NO_EVENT, 0, true, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kBlock + ZONE_PLAYER, c.index);
    poke32(kPl0 + PR_FLAGS, c.flags0);
    poke32(kPl1 + PR_FLAGS, c.flags1);
    EXPECT_EQ(test_at(0, 0, 0), c.v0) << c.index;
    EXPECT_EQ(count(kRotYXZ), c.built ? 1 : 0) << c.index;
    const auto ev = calls_of(kPlayerHitEvent);
    EXPECT_EQ(ev.size(), c.player ? 1u : 0u) << c.index;
    if (c.player && !ev.empty()) {
      EXPECT_EQ(ev[0].a[0], c.player);
    }
    TearDown();
  }
}

}  // namespace
