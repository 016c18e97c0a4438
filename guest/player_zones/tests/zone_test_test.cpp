// The player zone test: the player index check, the in-play and no-event
// bits, the offset carried through the columns of the turned frame, the
// bounds of the first and third local coordinates, and the event it fires.
#include <gtest/gtest.h>

#include "guest/player_zones/player_zones.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

using namespace player_zones;

namespace {

constexpr u32 kBlock = 0x80200000u;
constexpr u32 kTurned = 0x80210000u;  // where the stubbed builder leaves its matrix
const u32 kPl0 = player_record::record(0), kPl1 = player_record::record(1);
constexpr s32 kPx = 1000, kPy = -2000, kPz = 3000;
// Player 1 stands elsewhere and turns otherwise, so that reading the other
// player's position or angles shows.
constexpr std::array<s32, 3> kPos1 = {-4007, 2503, -709};
constexpr std::array<u16, 3> kAngles1 = {0x2345, 0x1111, 0xF00F};

// The local coordinates (u, v, w) of offset d through matrix m scaled by k,
// in the routine's described order: the column's three factors, then the
// products and sums, truncated.
std::array<s32, 3> local_coords(const std::array<s32, 3>& d, const fixture::q14_matrix& m, float k) {
  const float x = float(d[0]), y = float(d[1]), z = float(d[2]);
  std::array<s32, 3> out{};
  for (size_t c = 0; c < 3; ++c) {
    const float c0 = float(m[c]) * k, c1 = float(m[3 + c]) * k, c2 = float(m[6 + c]) * k;
    const float p0 = x * c0;
    const float p1 = y * c1;
    const float s = p0 + p1;
    const float p2 = z * c2;
    out[c] = s32(s + p2);
  }
  return out;
}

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
    poke32(kPl0 + PR_POS, u32(kPx));
    poke32(kPl0 + PR_POS + 4, u32(kPy));
    poke32(kPl0 + PR_POS + 8, u32(kPz));
    poke16(kPl0 + PR_ANGLES, 0x0001);
    poke16(kPl0 + PR_ANGLES + 2, 0x8000);
    poke16(kPl0 + PR_ANGLES + 4, 0xFFFF);
    for (u32 i = 0; i < 3; ++i) {
      poke32(kPl1 + PR_POS + 4 * i, u32(kPos1[i]));
      poke16(kPl1 + PR_ANGLES + 2 * i, kAngles1[i]);
    }
    for (u32 pl : {kPl0, kPl1}) poke32(pl + PR_FLAGS, kOpenToShotsBit);
    poke32(kBlock + ARRIVAL_PLAYER, 0);
  }
  // Runs the test with the point at the player's position plus d.
  u32 test_at(s32 dx, s32 dy, s32 dz) {
    poke32(kBlock + ARRIVAL_POS, u32(kPx + dx));
    poke32(kBlock + ARRIVAL_POS + 4, u32(kPy + dy));
    poke32(kBlock + ARRIVAL_POS + 8, u32(kPz + dz));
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
      {0, 0, 0, 2},                           // at the player: 0 lies between the bounds
      {0, 1000000, 0, 2},                     // far along the second axis: no bound there
      {-7396, 0, 3698, 2},                    // w = 3698 passes
      {-7398, 0, 3699, 0},                    // w = 3699 fails
      {22026, 0, -11013, 2},                  // w = -11013 passes
      {22028, 0, -11014, 0},                  // w = -11014 fails
      {-100, 0, 0, 2},                        // u = K1 exactly passes
      {-101, 0, 0, 0},       {100, 0, 0, 2},  // u = K2 exactly passes
      {101, 0, 0, 0},        {0, 0, 60, 0},   // u = 2Z = 120: the first column, not the first row
      {0, 0, -50, 2},                         // u = -100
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
  EXPECT_EQ(local(0), 10u);  // -30 + 2 x 20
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
      {1, 0, kOpenToShotsBit, 2, true, kPl1},
      {0, 0, kOpenToShotsBit, 0, false, 0},
      {2, kOpenToShotsBit, kOpenToShotsBit, 0, false, 0},
      {0xFFFFFFFFu, kOpenToShotsBit, kOpenToShotsBit, 0, false, 0},
      {0, kOpenToShotsBit | kHitsHeldBit, 0, 0, true, 0},
      {1, kOpenToShotsBit, kOpenToShotsBit | kHitsHeldBit, 0, true, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kBlock + ARRIVAL_PLAYER, c.index);
    poke32(kPl0 + PR_FLAGS, c.flags0);
    poke32(kPl1 + PR_FLAGS, c.flags1);
    // The records past the second and before the first are open to shots
    // too: indexes 2 and -1 must be refused by the (unsigned) index check.
    poke32(player_record::record(2) + PR_FLAGS, kOpenToShotsBit);
    poke32(player_record::kRecords - player_record::kRecordSize + PR_FLAGS, kOpenToShotsBit);
    const std::array<s32, 3> at = c.index == 1 ? kPos1 : std::array<s32, 3>{kPx, kPy, kPz};
    EXPECT_EQ(test_at(at[0] - kPx, at[1] - kPy, at[2] - kPz), c.v0) << c.index;
    EXPECT_EQ(count(kRotYXZ), c.built ? 1 : 0) << c.index;
    const auto ev = calls_of(kPlayerHitEvent);
    EXPECT_EQ(ev.size(), c.player ? 1u : 0u) << c.index;
    if (c.player && !ev.empty()) {
      EXPECT_EQ(ev[0].a[0], c.player);
    }
    TearDown();
  }
}

// The offset carried through every element of a turned frame with no 0,
// no 1.0 and no symmetric pair, scaled by a k that is no power of two, for
// each player (its own position, angles and frame): the stored offset and
// local coordinates, the angles handed to the builder, and the first local
// coordinate on and just past each of its bounds.
TEST_F(ZoneTest, OffsetCarriedThroughEveryElementOfTheTurnedFrame) {
  constexpr float k = 0x1.8p-14f;
  const std::array<s32, 3> d = {1237, -2081, 733};
  struct player_case {
    u32 index, rec;
    std::array<s32, 3> pos;
    std::array<u16, 3> angles;
    fixture::q14_matrix frame;
  };
  const player_case players[] = {
      {0, kPl0, {kPx, kPy, kPz}, {0x0001, 0x8000, 0xFFFF}, fixture::kFrameA},
      {1, kPl1, kPos1, kAngles1, fixture::kFrameB},
  };
  for (const auto& p : players) {
    const std::array<s32, 3> want = local_coords(d, p.frame, k);
    // Then K1 at u, just above it, K2 at u and just below it.
    const float u = float(want[0]);
    const struct {
      float low, high;
      u32 v0;
    } bounds[] = {
        {-3000.0f, 3000.0f, 2}, {u, 3000.0f, 2}, {u + 1.0f, 3000.0f, 0}, {-3000.0f, u, 2}, {-3000.0f, u - 1.0f, 0}};
    for (const auto& b : bounds) {
      SetUp();
      stub(kRotYXZ, [&p](u32) {
        fixture::put(kTurned, p.frame);
        g::r(g::V0, kTurned);
      });
      g::wr32(kZoneScale, f32_bits(k));
      g::wr32(kZoneLow, f32_bits(b.low));
      g::wr32(kZoneHigh, f32_bits(b.high));
      poke32(kBlock + ARRIVAL_PLAYER, p.index);
      // The point relative to the player's own position.
      const s32 dx = p.pos[0] + d[0] - kPx, dy = p.pos[1] + d[1] - kPy, dz = p.pos[2] + d[2] - kPz;
      EXPECT_EQ(test_at(dx, dy, dz), b.v0) << p.index << " " << b.low << " " << b.high;
      for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(s32(peek32(kStackTop - 80 + 32 + 4 * i)), d[i]) << p.index;
        EXPECT_EQ(s32(local(i)), want[i]) << p.index << " " << i;
      }
      const auto rot = calls_of(kRotYXZ);
      ASSERT_EQ(rot.size(), 1u);
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(rot[0].a[i], u32(s32(s16(u16(0u - p.angles[i]))))) << p.index;
      const auto ev = calls_of(kPlayerHitEvent);
      ASSERT_EQ(ev.size(), b.v0 ? 1u : 0u);
      if (b.v0) {
        EXPECT_EQ(ev[0].a[0], p.rec);
      }
      TearDown();
    }
  }
}

}  // namespace
