// The debris spawner: a full pool, the record it fills, the modes that carry
// a player's zone test, and the two entries with their upward speeds.
#include <gtest/gtest.h>

#include "guest/testing/routine_test.h"
#include "guest/tumbling_debris/tumbling_debris.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

#include <optional>

using namespace tumbling_debris;

namespace {

constexpr s32 kNew = 23;
const u32 kNewRec = pool_record(kNew);
const u32 kSrc = pool_record(5);

class DebrisSpawnerTest : public GuestRoutineTest {
 protected:
  // The new record as the pool hands it out: an earlier object's leftovers
  // in every field but its links.
  std::optional<fixture::record_image> want;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub_ret(kAlloc, kNew);
    fixture::stale_record(kNew);
    want.emplace(kNew);
    fill(kSrc, kRecordSize, 0xCC);
    poke32(kSrc + PART_POS, 0xFFFFFF38u);
    poke32(kSrc + PART_POS + 4, 0x7FFFFFFFu);
    poke32(kSrc + PART_POS + 8, 0x00012345u);
    poke32(kSrc + PART_ORDER_CODE, 0);
    poke32(kSrc + PART_ORDER_TAG, 0xA1B2C3D4u);
    pokef(kLaunchForward, 12.5f);
    pokef(kLaunchSpin, -0.75f);
  }
  // Every field the spawner stores in record `index` for a spawning record
  // of order code `mode` launched at `vel_y`, over the leftovers; the rest
  // keeps them (the target word too, but for modes 3 and 4).
  static void expect_debris(fixture::record_image& rec, s32 index, s32 mode, float vel_y) {
    rec.w32(REC_HANDLER, kFlyingDebris).w16(REC_FLAGS, 0x4002).w16(REC_KIND, 12).w16(REC_INDEX, u32(index));
    for (u32 i = 0; i < 4; ++i) rec.w16(REC_WORK + 2 * i, 0);
    rec.w32(FLIGHT_OWNER, 0xA1B2C3D4u).w32(FLIGHT_HIT_TEST, 0x80080F08u).w32(FLIGHT_HIT_DATA, 0x802C41ACu);
    rec.w32(FLIGHT_STATE, 0).w16(FLIGHT_ACTION, 2);
    if (mode == 3 || mode == 4) {
      rec.w32(FLIGHT_TARGET, u32(mode - 3)).w32(FLIGHT_ARRIVAL, 0x800D5878u);
      rec.w32(FLIGHT_DRIFT, mode == 3 ? 0x802F4088u : 0x802F44FCu);
    } else {
      rec.w32(FLIGHT_ARRIVAL, 0).w32(FLIGHT_DRIFT, 0);
    }
    rec.w32(FLIGHT_POS, 0xFFFFFF38u).w32(FLIGHT_POS + 4, 0x7FFFFFFFu).w32(FLIGHT_POS + 8, 0x00012345u);
    for (u32 i = 0; i < 3; ++i) rec.w16(FLIGHT_ANGLES + 2 * i, 0);
    rec.w32(DEBRIS_LINKS, 0).w32(DEBRIS_VEL_Y, f32_bits(vel_y)).w32(DEBRIS_VEL_FWD, f32_bits(12.5f));
    rec.w32(FLIGHT_RATES, f32_bits(-0.75f)).w32(DEBRIS_SPIN, 0).w32(DEBRIS_TILT_RATE, 0);
    rec.check();
  }
  bool spawn(u32 entry) {
    g::r(g::A0, kSrc);
    g::r(g::A1, 0x1234);
    return run(entry);
  }
};

TEST_F(DebrisSpawnerTest, FullPoolWritesNothing) {
  stub_ret(kAlloc, 0xFFFFFFFFu);
  fill(kPool - kRecordSize, kRecordSize, 0xEE);
  g::r(g::S0, 0x11);
  g::r(g::S1, 0x22);
  ASSERT_TRUE(spawn(kSpawnDebris));
  EXPECT_EQ(g::r(g::V0), 0xFFFFFFFEu);
  EXPECT_EQ(peek32(kPool - kRecordSize + 8), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(kSrc + PART_ORDER_CODE), 0u);
  EXPECT_EQ(g::r(g::S0), 0x11u);
  EXPECT_EQ(g::r(g::S1), 0x22u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is filled in; an answer past the pool, or below 0 other than -1, is
// a full pool and nothing is written there.
TEST_F(DebrisSpawnerTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    stub_ret(kAlloc, u32(s32(e.index)));
    pool_bounds::mark_allocation_edges();
    ASSERT_TRUE(spawn(kSpawnDebris));
    pool_bounds::expect_allocation_edges(e);
    TearDown();
  }
}

TEST_F(DebrisSpawnerTest, FillsTheNewRecord) {
  g::r(g::A0, kSrc);
  g::r(g::A1, u32(-300));
  ASSERT_TRUE(run(kSpawnDebris));
  expect_debris(*want, kNew, 0, -300.0f);
  EXPECT_EQ(g::r(g::V0), 0x00012345u);
  // The spawning record is only read.
  EXPECT_EQ(peek32(kSrc), 0xCCCCCCCCu);
  EXPECT_EQ(peek32(kSrc + PART_ORDER_CODE), 0u);
}

TEST_F(DebrisSpawnerTest, ModesThreeAndFourCarryAPlayersZoneTest) {
  struct mcase {
    s32 mode;
    u32 test, target, player;
  };
  const mcase cases[] = {
      {3, 0x800D5878u, 0x802F4088u, 0},
      {4, 0x800D5878u, 0x802F44FCu, 1},
      {0, 0, 0, 0},
      {1, 0, 0, 0},
      {2, 0, 0, 0},
      {5, 0, 0, 0},
      {-1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kSrc + PART_ORDER_CODE, u32(c.mode));
    ASSERT_TRUE(spawn(kSpawnDebris));
    EXPECT_EQ(peek32(kNewRec + FLIGHT_ARRIVAL), c.test) << c.mode;
    EXPECT_EQ(peek32(kNewRec + FLIGHT_DRIFT), c.target) << c.mode;
    if (c.test) {
      EXPECT_EQ(peek32(kNewRec + FLIGHT_TARGET), c.player) << c.mode;
    }
    SCOPED_TRACE(c.mode);
    expect_debris(*want, kNew, c.mode, 4660.0f);  // other modes leave the target word's leftover
    TearDown();
  }
}

TEST_F(DebrisSpawnerTest, EntriesGiveRestOrARandomOddSpeed) {
  struct ecase {
    u32 entry;
    u32 byte;
    float speed;
  };
  const ecase cases[] = {
      {0x800D5C5Cu, 0, 0.0f},
      {0x800D5C7Cu, 0, 255.0f},
      {0x800D5C7Cu, 0xFF, 765.0f},
      {0x800D5C7Cu, 0x301, 257.0f},  // only the low byte counts
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kRandomByte, c.byte);
    g::r(g::S0, 0x77);
    ASSERT_TRUE(spawn(c.entry));
    EXPECT_EQ(peekf(kNewRec + DEBRIS_VEL_Y), c.speed) << std::hex << c.entry << " " << c.byte;
    EXPECT_EQ(peek32(kNewRec + FLIGHT_OWNER), 0xA1B2C3D4u);  // the spawning record passed on
    SCOPED_TRACE(c.byte);
    expect_debris(*want, kNew, 0, c.speed);
    EXPECT_EQ(g::r(g::S0), 0x77u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Index 0 is a record ("0 or more"): it is filled like any other.
TEST_F(DebrisSpawnerTest, ARecordAtIndexZeroIsFilled) {
  stub_ret(kAlloc, 0);
  fixture::stale_record(0);
  fixture::record_image zero(0);
  g::r(g::A0, kSrc);
  g::r(g::A1, 7);
  ASSERT_TRUE(run(kSpawnDebris));
  EXPECT_EQ(peek32(pool_record(0) + REC_HANDLER), kFlyingDebris);
  EXPECT_EQ(peek16(pool_record(0) + REC_INDEX), 0);
  EXPECT_EQ(peek16(pool_record(0) + REC_KIND), 12);
  EXPECT_EQ(peek32(pool_record(0) + FLIGHT_OWNER), 0xA1B2C3D4u);
  EXPECT_EQ(peekf(pool_record(0) + DEBRIS_VEL_Y), 7.0f);
  expect_debris(zero, 0, 0, 7.0f);
}

}  // namespace
