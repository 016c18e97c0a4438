// More of the handlers' road on the demonstration set: in a game started
// after six coins the stage's third road brings in, through its gate object,
// objects whose routines only a type's record entry or a script's routine
// call names. What each routine leaves in the records is worked out from
// what it does with the fields the set gives it.
#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

TEST(WholeHandlersMore, SevenCoinsBringInTheStretchedDrawTheEventBitSetterAndTheAreaResults) {
  const std::string coins = press(kCoins, 560, 6) + press(kCoins, 600, 6) + press(kCoins, 640, 6) +
                            press(kCoins, 680, 6) + press(kCoins, 720, 6) + press(kCoins, 760, 6) +
                            press(kCoins, 780, 6);
  const whole_run r = run_whole("handlers_more", 2100, "VDL_PRESS=" + coins + pulls(800, 900, 12));
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);     // play
  EXPECT_EQ(r.word(0x802F3D24u), 7u);  // the bookkeeping's coins

  // The stretched draw (type and id 538): its script set the 0x3600
  // entry's suppress bit (bit 21 of the game-state word 0x802F4014) before
  // it activated; the part, whose handler is that entry, marked its first
  // run (+14 := 1) and cleared the bit on it, and no later run sets it
  // again.
  const u32 head = live_record_of(r, 0x8003A9F8u, 538);
  ASSERT_NE(head, 0u);
  const u32 part = kPool + kPoolRecordSize * u32(s16(r.half(head + 6)));
  EXPECT_EQ(r.word(part), 0x800F3580u);
  EXPECT_EQ(r.half(part + 14), 1u);
  EXPECT_EQ(r.word(0x802F4014u) & 0x00200000u, 0u);
  // Then it called the bit setter on its own block (the record + 24) with
  // bit numbers 35, 20 and 0: 35 sets bit 3 (its low five bits), 20 names a
  // bit above the halfword and changes nothing, 0 sets bit 0; the halfword
  // at block + 266 is the record's +290. Each call answered done (1), so
  // the script went on to the next.
  EXPECT_EQ(r.half(head + 290), 0x0009u);

  // The area results screen (type and id 539), brought in only after seven
  // coins, run for ten frames and then ended. This cabinet's player P is record 0 on side 0 (side bit 1 of its
  // flags word +0x370 clear); the other, O, is record 1 on side 1, without
  // bit 30. The script set the area words to 2 and 2 (area index n = 2 + 3
  // x (2 - 1) - 1 = 4) and gave P the second total 5,000 and the first
  // total 7,000 before the object activated.
  //  - Opening: P's totals copied into side 0's slots (first total
  //    0x802F4034, second total 0x802F4038); side 1's slots cleared; the
  //    time bonus word 0x802CED08 set to 0.
  //  - Exchange, every run: S0 = 5,000 > S1 = 0, so P's area mask +0x39C
  //    gets the bit 0x100 >> 4 = 0x10, and the halfword 0x802F4044 that
  //    mask.
  //  - No request bits: nothing drawn, the time bonus word stays 0.
  //  - Close, when the object ended: time 2 and the second total of both
  //    records set to 0; record 0's first total credited with the bonus 0 (O's
  //    side differs from record 0's), record 1's not.
  const u32 p0 = 0x802F4060u, p1 = p0 + 1140;
  ASSERT_EQ(r.word(0x802CEE28u), 0u);
  ASSERT_EQ(r.word(p0 + 0x370) & 2, 0u);
  ASSERT_EQ(r.word(p1 + 0x370) & 0x40000002u, 2u);
  EXPECT_EQ(r.sword(0x802F4034u), 7000);
  EXPECT_EQ(r.sword(0x802F4038u), 5000);
  for (u32 slot : {0x802F402Cu, 0x802F4030u, 0x802F403Cu, 0x802F4040u}) EXPECT_EQ(r.word(slot), 0u) << std::hex << slot;
  EXPECT_EQ(r.half(0x802F4046u), 0u);
  ASSERT_EQ(r.sword(0x802F3FDCu), 2);
  ASSERT_EQ(r.sword(0x802F3FE0u), 2);
  EXPECT_EQ(r.half(p0 + 0x39C) & 0x10, 0x10);
  EXPECT_EQ(r.half(0x802F4044u), r.half(p0 + 0x39C));
  EXPECT_EQ(r.word(0x802CED08u), 0u);
  // (Play counts P's time 2 on after the close; record 1's stays 0.)
  EXPECT_EQ(r.word(p0 + 0x388), 0u);
  EXPECT_EQ(r.word(p1 + 0x388), 0u);
  EXPECT_EQ(r.word(p1 + 0x394), 0u);
  EXPECT_EQ(r.sword(p0 + 0x38C), 7000);
  EXPECT_EQ(live_record_of(r, 0x80104B14u, 539), 0u);  // released once ended
  for (u32 routine : {0x800F3580u, 0x800F3608u, 0x800FAE28u, 0x80104B14u, 0x8010437Cu, 0x80104958u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

}  // namespace
