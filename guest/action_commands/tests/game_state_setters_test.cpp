// The game-state setters: whole byte and halfword stores, bit 0x20 of the
// per-side flag bytes with its inverted sense, and bit 0x02 with the gauge
// change for this cabinet's side (the signed low halfword handed on).
#include <gtest/gtest.h>

#include "guest/action_commands/action_commands.h"
#include "guest/testing/routine_test.h"

using namespace action_commands;

namespace {

// The tests call each setter with an argument in A0 and compare the flag bytes, the return
// registers and any call to the stubbed gauge change. The setters come in threes, for the first
// side, the second side and both, so each table checks both bytes to show that a one-sided setter
// leaves the other byte alone.
class GameStateSettersTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // A return value of its own shows whether V0 comes from the gauge change or from the setter
    // itself.
    stub(kGaugeChange, [](u32) { g::r(g::V0, 0x1234); });
    poke8(kSideFlags2 + 1, 0x5A);  // canary
  }
  void TearDown() override {
    EXPECT_EQ(g::rd8(kSideFlags2 + 1), 0x5A);
    GuestRoutineTest::TearDown();
  }
  bool go(u32 routine, u32 a0) {
    g::r(g::A0, a0);
    return run(routine);
  }
};

TEST_F(GameStateSettersTest, WholeStores) {
  poke32(0x802F404Cu, 0x11111111u);
  ASSERT_TRUE(go(0x800C7060u, 0x1234));
  // Guest memory is big-endian, so the changed byte is the one at 0x802F404E; the halfword store
  // below lands at 0x802CF066 and drops bit 16 of 0x12345.
  EXPECT_EQ(g::rd32(0x802F404Cu), 0x11113411u);
  poke32(0x802CF064u, 0x22222222u);
  ASSERT_TRUE(go(0x800C72B4u, 0x12345));
  EXPECT_EQ(g::rd32(0x802CF064u), 0x22222345u);
}

TEST_F(GameStateSettersTest, Bit20InvertedSense) {
  struct c {
    u32 routine, a0;
    u8 init1, init2, want1, want2;
    u32 v0;
  };
  // Only the low halfword counts: 0x00010000 is zero and sets the bit, 0xDF to 0xFF, while 0x8000
  // is nonzero and clears it.
  for (const c& k :
       {c{0x800C72C0u, 0x00010000u, 0xDF, 0x00, 0xFF, 0x00, 0xFF},
        c{0x800C72C0u, 0x8000u, 0xFF, 0x20, 0xDF, 0x20, 0xDF}, c{0x800C72F8u, 0, 0xDF, 0x00, 0xDF, 0x20, 0x20},
        c{0x800C7330u, 0, 0xDF, 0x00, 0xFF, 0x20, 0x802F4020u},
        c{0x800C7330u, 1, 0xFF, 0x21, 0xDF, 0x01, 0x802F4020u}}) {
    SetUp();
    poke8(kSideFlags1, k.init1);
    poke8(kSideFlags2, k.init2);
    ASSERT_TRUE(go(k.routine, k.a0));
    EXPECT_EQ(g::rd8(kSideFlags1), k.want1) << std::hex << k.routine;
    EXPECT_EQ(g::rd8(kSideFlags2), k.want2);
    EXPECT_EQ(g::r(g::V0), k.v0);
    if (k.routine == 0x800C7330u) {
      EXPECT_EQ(g::r(g::V1), k.want2);
    }
    TearDown();
  }
}

TEST_F(GameStateSettersTest, GaugeStartersForThisCabinetsSide) {
  struct c {
    u32 routine, a0, local_flags;
    u8 init1, init2, want1, want2;
    bool gauge;
    u32 v0;
  };
  // A positive signed halfword sets bit 0x02; zero or a negative one clears it. The one-sided
  // setters change the gauge only if bit 2 of the local record's flags matches their side, clear
  // for the first and set for the second; otherwise V0 holds that bit.
  for (const c& k : {
           c{0x800C7390u, 0x0000FFFFu, 0, 0xFF, 0x00, 0xFD, 0x00, true, 0x1234},
           c{0x800C7390u, 0x00000003u, 2, 0x00, 0x00, 0x02, 0x00, false, 2},
           c{0x800C741Cu, 0x00010005u, 2, 0x00, 0xA0, 0x00, 0xA2, true, 0x1234},
           c{0x800C741Cu, 0x00010005u, 0, 0x00, 0xA0, 0x00, 0xA2, false, 0},
           c{0x800C74A8u, 0, 0, 0xFF, 0xFF, 0xFD, 0xFD, true, 0x1234},
           c{0x800C74A8u, 0x7FFF, 2, 0x10, 0x00, 0x12, 0x02, true, 0x1234},
       }) {
    SetUp();
    poke8(kSideFlags1, k.init1);
    poke8(kSideFlags2, k.init2);
    poke32(player_record::kLocalIndex, 1);
    poke32(player_record::record(1) + PR_FLAGS, k.local_flags);
    // The other record gets the opposite bit, so reading the wrong record would pick the wrong
    // side.
    poke32(player_record::record(0) + PR_FLAGS, k.local_flags ^ 2u);
    ASSERT_TRUE(go(k.routine, k.a0));
    EXPECT_EQ(g::rd8(kSideFlags1), k.want1) << std::hex << k.routine << " " << k.a0;
    EXPECT_EQ(g::rd8(kSideFlags2), k.want2);
    ASSERT_EQ(count(kGaugeChange), k.gauge ? 1 : 0);
    if (k.gauge) {
      // 0x0000FFFF must arrive as -1 and 0x00010005 as 5.
      EXPECT_EQ(calls()[0].a[0], u32(s32(s16(k.a0))));
    }
    EXPECT_EQ(g::r(g::V0), k.v0);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
