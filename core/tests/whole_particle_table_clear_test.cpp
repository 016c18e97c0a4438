// The particle table's road on the demonstration set: in a game started
// after exactly fifteen coins the handlers' road's gate brings in an object
// that marks three entries of the effect particle table in use, has the
// routine that frees the whole table called through the short routine-call
// command, and copies the marked words before and after into its script
// registers in the same pass; and an object that does the same with the
// two partial resets of the game-state block. What the routines leave is
// worked out from the layouts: the first clears the first halfword of
// every particle entry and nothing else, the others the block's first 32
// bytes and its fields from 0x802F4020 to 0x802F4050.
#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

u32 reg(const whole_run& r, u32 rec, u32 k) { return script_register(r, rec, k); }

TEST(WholeParticleTableClear, FifteenCoinsBringInTheParticleTableClearAndTheGameStateBlockResets) {
  const std::string coins = gate_coins(15);
  const whole_run r = run_whole("particle_table_clear", 1900, "VDL_PRESS=" + coins + pulls(880, 1000, 12));
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);      // play
  EXPECT_EQ(r.word(0x802F3D24u), 15u);  // the bookkeeping's coins
  EXPECT_TRUE(entered(r, 0x800961F8u));

  const u32 ob = live_record_by_id(r, 790);
  ASSERT_NE(ob, 0u);
  // Entry i of the table lies at 0x80339B10 + 28 i. As stored: entry 0
  // with stage 3 and scale 0x5A5A, entry 31 (0x80339E54) with stage
  // 0x8000 (negative, still in use) and scale 0x1234, entry 63, the last
  // (0x8033A1F4), with stage 0x7FFF and scale 0x4321, and its words +24
  // (third angle and the halfword +26) 0x1122 and 0x3344.
  const struct {
    u32 before, after;
  } cases[] = {
      {0x00035A5Au, 0x00005A5Au},  // entry 0: stage freed, scale kept
      {0x80001234u, 0x00001234u},  // entry 31: the negative stage freed too
      {0x7FFF4321u, 0x00004321u},  // entry 63: the last entry freed (the loop's first store)
      {0x11223344u, 0x11223344u},  // entry 63, +24: not the stage, left as it was
  };
  for (u32 k = 0; k < 4; ++k) {
    EXPECT_EQ(reg(r, ob, k), cases[k].before) << k;
    // R4-R7 are written only once the call command has moved on, which it
    // does because the routine returns with v0 holding a table address.
    EXPECT_EQ(reg(r, ob, k + 4), cases[k].after) << k;
  }

  // The game-state block's partial resets (id 791), in one pass: the
  // marks 0xA1B2C3D4 at 0x802F4000, 0x5A5A5A5A at 0x802F401C, 0x13572468
  // at 0x802F4020, 0x11112222 at 0x802F4048 and 0x12345678 at 0x802F404C;
  // R7 holds the word 0x802F4050 as found before.
  EXPECT_TRUE(entered(r, 0x800B5514u));
  EXPECT_TRUE(entered(r, 0x800B5538u));
  const u32 gs = live_record_by_id(r, 791);
  ASSERT_NE(gs, 0u);
  // The clear of the 32 bytes 0x802F4000-0x802F401F: the first and the
  // last word 0, the word after them as marked.
  EXPECT_EQ(reg(r, gs, 0), 0u);
  EXPECT_EQ(reg(r, gs, 1), 0u);
  EXPECT_EQ(reg(r, gs, 2), 0x13572468u);
  // The setter: the word 0x802F4020 0; the halfwords 0x802F4048 and
  // 0x802F404A 0; the music track 0x802F404C -1, the byte 0x802F404E 0 and
  // the first status byte 0x802F404F 1; the second status byte 0x802F4050
  // 1, and the three bytes after the block as they were.
  EXPECT_EQ(reg(r, gs, 3), 0u);
  EXPECT_EQ(reg(r, gs, 4), 0xFFFF0001u);
  EXPECT_EQ(reg(r, gs, 5), 0u);
  EXPECT_EQ(reg(r, gs, 6), 0x01000000u | (reg(r, gs, 7) & 0x00FFFFFFu));
}

}  // namespace
