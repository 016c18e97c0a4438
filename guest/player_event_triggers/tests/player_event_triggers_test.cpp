// Player-record event triggers: the index range, the two flag bits, the
// selector values, the event's arguments and the by-index result.
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/testing/routine_test.h"

namespace {

constexpr u32 kByIndex = 0x800E9EDCu, kBySelector = 0x800E9F58u;
constexpr u32 kRec0 = 0x802F4060u, kRec1 = 0x802F44D4u;
constexpr u32 kCaller = 0x80200000u;  // the record whose +492 selects the player

class PlayerEventTriggersTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(prog::kPlayerHitEvent);
  }
};

TEST_F(PlayerEventTriggersTest, ByIndexTestsRangeAndBothFlagBits) {
  struct Case {
    u32 index, flags0, flags1;
    bool called;
    u32 rec;
  } cases[] = {
      {0, 0x40, 0x40, true, kRec0},        {1, 0x40, 0x40, true, kRec1},
      {1, 0x40, 0x00, false, 0},            // player 1's bit 0x40 clear
      {0, 0x840, 0x40, false, 0},           // bit 0x800 set blocks
      {0, 0xFFFFF7FFu, 0x40, true, kRec0},  // every other bit set: still sent
      {0, 0xFFFFFFBFu, 0x40, false, 0},     // every bit but 0x40: not sent
      {0, 0xFFFFF7BFu, 0x40, false, 0},     // every bit but 0x40 and 0x800
      {1, 0x00, 0x40, true, kRec1},         // only the named record's flags count
      {1, 0x840, 0x40, true, kRec1},       {0, 0x40, 0x840, true, kRec0},
      {2, 0x40, 0x40, false, 0},           {0xFFFFFFFFu, 0x40, 0x40, false, 0},  // negative: not below 2 unsigned
  };
  for (const Case& c : cases) {
    SetUp();
    poke32(kRec0 + 880, c.flags0);
    poke32(kRec1 + 880, c.flags1);
    g::r(g::A0, c.index);
    g::r(g::V0, 0x55);
    ASSERT_TRUE(run(kByIndex));
    EXPECT_EQ(g::r(g::V0), c.called ? 1u : 0u) << c.index << " " << c.flags0;
    ASSERT_EQ(count(prog::kPlayerHitEvent), c.called ? 1 : 0) << c.index << " " << c.flags0;
    if (c.called) {
      EXPECT_EQ(calls()[0].a[0], c.rec);
      EXPECT_EQ(calls()[0].a[1], 0x67u);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PlayerEventTriggersTest, BySelectorMapsThreeAndFourOnly) {
  struct Case {
    u32 selector;
    u32 rec;  // 0 = no call
  } cases[] = {{3, kRec0}, {4, kRec1}, {2, 0}, {0, 0}, {5, 0}};
  for (const Case& c : cases) {
    SetUp();
    poke32(kRec0 + 880, 0x40);
    poke32(kRec1 + 880, 0x40);
    poke32(kCaller + 492, c.selector);
    g::r(g::A0, kCaller);
    ASSERT_TRUE(run(kBySelector));
    ASSERT_EQ(count(prog::kPlayerHitEvent), c.rec ? 1 : 0) << c.selector;
    if (c.rec) {
      EXPECT_EQ(calls()[0].a[0], c.rec);
      EXPECT_EQ(calls()[0].a[1], 0x67u);
    }
    TearDown();
  }
}

// The selected record's flags decide; the other record's allow the
// opposite, so that reading the wrong record's flags shows.
TEST_F(PlayerEventTriggersTest, BySelectorHonoursTheFlagBits) {
  struct Case {
    u32 selector, flags0, flags1;
    u32 rec;  // 0 = no call
  } cases[] = {
      {4, 0x40, 0x0, 0},         {4, 0x40, 0x840, 0},       {4, 0x0, 0x40, kRec1},        {4, 0x840, 0x40, kRec1},
      {3, 0x0, 0x40, 0},         {3, 0x840, 0x40, 0},       {3, 0x40, 0x0, kRec0},        {3, 0x40, 0x840, kRec0},
      {3, 0xFFFFFFBFu, 0x40, 0}, {3, 0xFFFFF7BFu, 0x40, 0}, {3, 0xFFFFF7FFu, 0x0, kRec0},
  };
  for (const Case& c : cases) {
    SetUp();
    poke32(kRec0 + 880, c.flags0);
    poke32(kRec1 + 880, c.flags1);
    poke32(kCaller + 492, c.selector);
    g::r(g::A0, kCaller);
    ASSERT_TRUE(run(kBySelector));
    ASSERT_EQ(count(prog::kPlayerHitEvent), c.rec ? 1 : 0) << c.selector << " " << c.flags0 << " " << c.flags1;
    if (c.rec) {
      EXPECT_EQ(calls()[0].a[0], c.rec);
      EXPECT_EQ(calls()[0].a[1], 0x67u);
    }
    TearDown();
  }
}

}  // namespace
