// The player initialisation: route entries and flag words of both records
// by character, link mode and link timeout; counters cleared on the way.
#include <gtest/gtest.h>

#include "guest/play_records/play_records.h"
#include "guest/testing/routine_test.h"

using namespace play_records;

TEST_F(GuestRoutineTest, PlayerInitChoosesRoutesAndFlags) {
  struct row {
    u32 arg, mode;
    s32 timeout;
    u32 local_entry, other_entry, local_flags, other_flags;
  };
  // The entries follow character and mode: arg 1 in mode 2 takes entry 3 and leaves 2 to the
  // partner, while modes 0 and 1 share entries 0 and 1. Bit 1 of a flag word goes to the record
  // with character 1, and 0x40000000 joins the partner's flags at timeout 16 but not at 0 or -3.
  const row rows[] = {
      {0, 0, 0, 0, 1, 0x8000, 0x80008002u},
      {1, 0, 16, 1, 0, 0x8002, 0xC0008000u},
      {1, 2, 16, 3, 2, 0x8002, 0xC0008000u},
      {0, 2, 0, 2, 3, 0x8000, 0x80008002u},  // partner silent: no link-driven bit
      {0, 1, -3, 0, 1, 0x8000, 0x80008002u},
  };
  for (const row& r : rows) {
    SetUp();
    // Distinct table values tell which entry was read: entry 3 holds 0x80400300.
    for (u32 i = 0; i < 4; ++i) poke32(kRouteTable + 4 * i, 0x80400000u + 0x100 * i);
    // Starts at 1, so the 0 seen inside the link-events stub proves that the index was reset
    // before that call.
    poke32(kLocalIndex, 1);
    poke32(kLinkMode, r.mode);
    poke32(kLinkTimeout, u32(r.timeout));
    poke8(kGameFlags, 0xFF);
    for (u32 a : {kAutoFireCount, kEmptyGun, kHint7Timer, kHint8Count, kHint8Latch, kPanelOn, kJumpCount})
      poke32(a, 77);
    std::vector<u32> flags_seen_at_sound;
    // Neither index value, so the check below fails if the stub did not run.
    u32 index_at_events = 9;
    stub(kLinkEventsClear, [&](u32) { index_at_events = peek32(kLocalIndex); });
    // Copies the state at the moment of the call, since a check after the run could not tell the
    // order.
    stub(kSoundOn, [&](u32) {
      // The counters are cleared before the sound switch.
      flags_seen_at_sound = {peek8(kGameFlags), peek32(kAutoFireCount), peek32(kHint8Latch), peek32(kPanelOn),
                             peek32(kJumpCount)};
    });
    stub(kRecordInit);
    g::r(g::A0, r.arg);
    g::r(g::S0, 0x1234);
    ASSERT_TRUE(run(kPlayerInit));
    EXPECT_EQ(index_at_events, 0u);
    EXPECT_EQ(flags_seen_at_sound, (std::vector<u32>{0xF7, 0, 0, 0, 0}));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kLinkEventsClear, kSoundOn, kRecordInit, kRecordInit}));
    const auto inits = calls_of(kRecordInit);
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(inits[0].a[0], 0u);
    EXPECT_EQ(inits[0].a[1], 0x80400000u + 0x100 * r.local_entry) << r.arg << " " << r.mode;
    EXPECT_EQ(inits[0].a[2], r.local_flags);
    EXPECT_EQ(inits[0].a[3], 0u);
    EXPECT_EQ(inits[1].a[0], 1u);
    EXPECT_EQ(inits[1].a[1], 0x80400000u + 0x100 * r.other_entry);
    EXPECT_EQ(inits[1].a[2], r.other_flags) << r.arg << " " << r.timeout;
    EXPECT_EQ(inits[1].a[3], 0u);
    for (u32 a : {kEmptyGun, kHint7Timer, kHint8Count}) EXPECT_EQ(peek32(a), 0u);
    EXPECT_EQ(g::r(g::S0), 0x1234u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
