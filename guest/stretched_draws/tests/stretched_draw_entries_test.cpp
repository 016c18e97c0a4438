// The stretched draw's entries: a record's first run clears its entry's
// suppress bit, a set bit holds the entry back, each entry passes its own
// draw word; the setters change only their bit.
#include <gtest/gtest.h>

#include "guest/stretched_draws/stretched_draws.h"
#include "guest/testing/routine_test.h"

using namespace stretched_draws;

namespace {

using StretchedDrawEntriesTest = GuestRoutineTest;

constexpr u32 kRec = 0x802F4DB0u + 696u * 30u;
constexpr u32 kEntry3400 = 0x800F34DCu, kEntry3600 = 0x800F3580u;

TEST_F(StretchedDrawEntriesTest, AnEntryDrawsUnlessItsBitIsSet) {
  struct row {
    u32 entry;
    s16 first_run;
    u32 before, after;
    bool drawn;
  };
  const row rows[] = {
      {kEntry3400, 0, 0x12745678u, 0x12345678u, true},  // the first run clears bit 22, then draws
      {kEntry3400, 1, 0x12745678u, 0x12745678u, false},
      {kEntry3400, 1, 0x00200000u, 0x00200000u, true},  // the other entry's bit does not count
      {kEntry3600, 0, 0xFFFFFFFFu, 0xFFDFFFFFu, true},
      {kEntry3600, 1, 0x00200000u, 0x00200000u, false},
      {kEntry3600, 1, 0x00400000u, 0x00400000u, true},
  };
  for (const auto& c : rows) {
    SetUp();
    stub(kStretchedDraw);
    poke16(kRec + 14, u16(c.first_run));
    poke32(kPartCommandWord, c.before);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(c.entry));
    EXPECT_EQ(peek32(kPartCommandWord), c.after) << std::hex << c.entry << " " << c.before;
    EXPECT_EQ(peek16(kRec + 14), 1u);
    ASSERT_EQ(count(kStretchedDraw), c.drawn ? 1 : 0) << std::hex << c.entry << " " << c.before;
    if (c.drawn) {
      EXPECT_EQ(calls_of(kStretchedDraw)[0].a[0], kRec);
      EXPECT_EQ(calls_of(kStretchedDraw)[0].a[1], c.entry == kEntry3400 ? 0x3400u : 0x3600u);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(StretchedDrawEntriesTest, TheSettersChangeOnlyTheirBit) {
  struct row {
    u32 routine, before, after;
    s32 own;
  };
  const row rows[] = {
      {0x800F3564u, 0x12345678u, 0x12745678u, 7}, {0x800F3544u, 0x12745678u, 0x12345678u, 8},
      {0x800F3608u, 0x12145678u, 0x12345678u, 7}, {0x800F35E8u, 0xFFFFFFFFu, 0xFFDFFFFFu, 8},
      {0x800F3544u, 0x00200000u, 0x00200000u, 8}, {0x800F3608u, 0x00000000u, 0x00200000u, 7},
  };
  for (const auto& c : rows) {
    SetUp();
    poke32(kPartCommandWord, c.before);
    poke32(0x802F4010u, 0x55555555u);
    EXPECT_EQ(spent(c.routine), cost(c.own));
    EXPECT_EQ(peek32(kPartCommandWord), c.after) << std::hex << c.routine;
    EXPECT_EQ(peek32(0x802F4010u), 0x55555555u);
    EXPECT_EQ(g::r(g::V0), 0x802F4000u);
    TearDown();
  }
}

}  // namespace
