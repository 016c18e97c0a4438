// The player callbacks' road on the demonstration set: in a game started
// after exactly twelve coins the handlers' road's gate brings in an object that
// spawns a record whose handler offers the player-record event to both
// players, and an object that puts routines into the per-frame callback
// slot of this cabinet's player record through the per-frame routine table
// (the hit relays, the delayed model's frame counter and its reset, the
// shakes, the empty routine), then calls the spawn command. What each
// routine leaves is worked out from what it does with the fields and the
// table bytes the set gives it.
#include "core/testing/whole_run.h"
#include "guest/record_behaviours/record_behaviours.h"

namespace {

using namespace whole_test;

u32 reg(const whole_run& r, u32 rec, u32 k) { return script_register(r, rec, k); }

TEST(WholePlayerCallbacks, TwelveCoinsBringInTheTwoPlayerEventTheCallbacksAndTheSpawnCommand) {
  const std::string coins = gate_coins(12);
  // The pedal held: the player stands out of cover from before the road.
  const whole_run r =
      run_whole("player_callbacks", 2120, "VDL_PRESS=" + coins + pulls(800, 900, 12) + press(kPedal, 950, 1170));
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);      // play
  EXPECT_EQ(r.word(0x802F3D24u), 12u);  // the bookkeeping's coins
  ASSERT_EQ(r.word(0x802CEE28u), 0u);   // this cabinet's index
  const u32 p0 = 0x802F4060u;

  const u32 ev = live_record_by_id(r, 700);
  ASSERT_NE(ev, 0u);
  const u32 cb = live_record_by_id(r, 701);
  ASSERT_NE(cb, 0u);
  // Both objects began in one pass.
  ASSERT_EQ(reg(r, ev, 7), reg(r, cb, 7));

  // First the hit relays, each registered for one frame through entry 3
  // of the per-frame routine table for this cabinet's record, with the
  // record's word +492 at 3 (player 0 only). Just before, the callbacks
  // object (id 701) found player 0 with three lives (the upper half of
  // the word +928), out of cover (bit 0x40 of +880) and open to hits (none
  // of 0x40010800): the relay of code 100 raises the event on player 0,
  // which sets the hit latch and takes one life (this cabinet's record);
  // the record's step then starts the hold-off (bit 0x800, 240 frames).
  // The relay of code 101, 15 frames later, finds player 0 held off and
  // raises nothing.
  ASSERT_EQ(reg(r, cb, 0) >> 16, 3u);
  ASSERT_EQ(reg(r, cb, 1) & 0x40u, 0x40u);
  ASSERT_EQ(reg(r, cb, 1) & 0x40010800u, 0u);

  // The two-player event. The spawner object (id 700, the spawning
  // attachment's type) filled kind 380's entry of the kind table and asked
  // for a record of that kind: the new record (kind 5, flags 0x4000) takes
  // the entry's handler, the two-player event, and its data word. Just
  // before the request, 300 frames after the start, the spawner's script
  // found player 0 in play (bit 0 of +92) with two lives (the first relay's
  // hit alone) and still held off, so the event, offered every frame,
  // raises nothing until the hold-off is over; then it sets the latch and
  // takes one more life. At 350 frames (the callbacks object's copies) the
  // record's step has started the timed states again: bit 0x800 and bit
  // 0x40000, while bit 0x400 lasted one frame only. The run ends before
  // that hold-off is over: one life left, and the hold-off on.
  const u32 kind = 0x8014FFC4u + 8 * 380;
  EXPECT_EQ(r.word(ev), 0x80068508u);
  EXPECT_EQ(r.word(kind + 4), 0x800E4220u);
  u32 er = 0, events = 0;
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if (r.word(rec) == 0x800E4220u && !(r.half(rec + 8) & 0x8000u)) ++events, er = rec;
  }
  ASSERT_EQ(events, 1u);
  EXPECT_EQ(r.half(er + 10), 5u);
  EXPECT_EQ(r.half(er + 8), 0x4000u);
  EXPECT_NE(r.word(kind), 0u);
  EXPECT_EQ(r.word(er + 28), r.word(kind));
  ASSERT_EQ(reg(r, ev, 3) & 1, 1u);
  EXPECT_EQ(reg(r, ev, 1) >> 16, 2u);
  EXPECT_EQ(reg(r, ev, 2) & 0x840u, 0x840u);
  EXPECT_EQ(reg(r, cb, 4) >> 16, 1u);
  EXPECT_EQ(reg(r, cb, 5) & 0x40C00u, 0x40800u);
  EXPECT_EQ(r.half(p0 + 928), 1u);
  EXPECT_NE(r.word(p0 + 880) & 0x800u, 0u);
  EXPECT_EQ(r.sword(p0 + 492), 3);

  // The other callbacks, through the same entry, one after the other, 15
  // frames apart, from the copies on.
  //  - The delayed model's frame counter (the halfword 0x802CEBA4): 4
  //    counted frames, the reset, then 7 more: 7 (11 without the reset).
  EXPECT_EQ(r.half(0x802CEBA4u), 7u);
  // The shakes: the set's random table is empty, so every random byte is
  // 0 (r - 128 = -128).
  //  - The spring shake for 2 frames, amplitudes 40 then 100. Call 1 (c =
  //    0) clears the six words; targets x (40 x -4096) / 100 = -1638, y
  //    (40 x -2048) / 100 = -819, z (40 x -1024) / 100 = -409; the spring
  //    step gives displacements 0 and rates -819, -410, -205; the jolt
  //    makes y -128. Call 2: targets -4096, -2048, -1024; z: D = -205, V =
  //    -205 + (-819 >> 1) - (-205 >> 2) = -205 - 410 + 52 = -563; y: D =
  //    -128 - 410 = -538, V = -410 - 755 + 103 = -1062, then the jolt: D =
  //    -666; x: D = -819, V = -819 - 1639 + 205 = -2253.
  //  - The periodic shake for 11 frames: its last call (c = 10) reads
  //    entry 10 mod 9 = 1 (-7) with L - c = 1: x = (1024 x -7) / 11 = -651
  //    (toward zero), y = z = 0; it keeps the spring's rates.
  //  - The empty routine for 3 frames: called three times, it changes
  //    nothing, so the periodic shake's offset stays (so do the particle
  //    routines below).
  EXPECT_EQ(r.sword(p0 + 0xC4), -651);
  EXPECT_EQ(r.sword(p0 + 0xC8), 0);
  EXPECT_EQ(r.sword(p0 + 0xCC), 0);
  EXPECT_EQ(r.sword(p0 + 0xD0), -2253);
  EXPECT_EQ(r.sword(p0 + 0xD4), -1062);
  EXPECT_EQ(r.sword(p0 + 0xD8), -563);
  //  - Then, each for one frame, routines that no code names: the
  //    track-chain length (its answer only in v0, which the slot's driver
  //    drops), the largest-value store, which keeps the largest a0 handed
  //    to it, here the record's address, and three empty routines.
  EXPECT_EQ(r.word(record_behaviours::kLargestSeen), p0);
  //  - The status display's particle launch for 1 frame: all eight
  //    particle records free (the game launches one only when the icon
  //    count drops, and it stays), it takes record 0: position (-680, -864,
  //    -4080), angles 0, and from random bytes 0 the spin rates 0xB00 and
  //    0x200, speeds 16 and 32 and heading -0x3000. Then the particle pass
  //    for 5 frames, beside the display's own per-frame routine, which moves
  //    the records by the same rules: the 21st move takes y below -1024
  //    (-864 + 21 x 32 - 4 x 210 = -1032, after -984) and frees the record,
  //    which keeps its fields. After 21 moves: x -680 + 21 x -14 (16 sin
  //    -0x3000 = -14.78, toward zero) = -974, z -4080 + 21 x 6 (16 cos
  //    -0x3000 = 6.12) = -3954; the first angle the sum of the rates 2816 -
  //    16 i, i = 0..20: 55,776, the third of 512 - 16 i: 7,392; the rates
  //    2816 - 336 = 2480 and 512 - 336 = 176; the vertical speed 32 - 84 =
  //    -52.
  const u32 pr = 0x8033B3C0u;
  EXPECT_EQ(r.half(pr + 0), 0u);
  EXPECT_EQ(r.sword(pr + 4), -974);
  EXPECT_EQ(r.sword(pr + 8), -1032);
  EXPECT_EQ(r.sword(pr + 12), -3954);
  EXPECT_EQ(r.half(pr + 16), 55776u);
  EXPECT_EQ(r.half(pr + 18), 0u);
  EXPECT_EQ(r.half(pr + 20), 7392u);
  EXPECT_EQ(s16(r.half(pr + 22)), 2480);
  EXPECT_EQ(s16(r.half(pr + 26)), 176);
  EXPECT_EQ(r.sword(pr + 28), 16);
  EXPECT_EQ(r.sword(pr + 32), -52);
  EXPECT_EQ(r.half(pr + 36), 0xD000u);
  for (u32 k = 1; k < 8; ++k) EXPECT_EQ(r.half(pr + 40 * k), 0u) << k;
  // The slot ends with the particle pass, its counter at its length 5 and
  // the running bit 0x20 of +0x5C clear.
  EXPECT_EQ(r.word(p0 + 0xC0), 0x800CD918u);
  EXPECT_EQ(r.half(p0 + 0xDC), 5u);
  EXPECT_EQ(r.half(p0 + 0xDE), 5u);
  EXPECT_EQ(r.word(p0 + 0x5C) & 0x20u, 0u);
  // The table's own entry is back.
  EXPECT_EQ(r.word(0x80240CE8u + 12), 0x800A8618u);

  // Then the spawn command, with the set's case table: case 3 gives kinds
  // 45 and 45, and the spawner makes a record (kind 5, flags 0x4000) whose
  // handler and data word are kind 45's entry of the kind table, owned by
  // the anchor, the spawner object (id 700), at the target (4000, 2000, 7000)
  // as given (mode 0). Its matrix is built (Z, X, Y order) from the
  // direction D = target - start = (3000, 0, 4000): pitch atan(0, 5000) =
  // 0, yaw atan(-3000, -4000), roll a random byte times 256 = 0. So row 0 =
  // (cos yaw, 0, -sin yaw), row 1 = (0, 1, 0), row 2 = (sin yaw, 0, cos
  // yaw), with sin yaw = -0.6 and cos yaw = -0.8.
  const u32 kinds = 0x8014FFC4u + 8 * 45;
  u32 sp = 0;
  for (u32 i = 0; i < kPoolRecords && !sp; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if (r.word(rec) == r.word(kinds + 4) && r.half(rec + 10) == 5 && r.sword(rec + 48) == 4000) sp = rec;
  }
  ASSERT_NE(sp, 0u);
  EXPECT_EQ(r.word(sp + 28), r.word(kinds));
  EXPECT_EQ(r.half(sp + 8) & 0x4000u, 0x4000u);
  EXPECT_EQ(s16(r.half(sp + 24)), s16((ev - kPool) / kPoolRecordSize));
  const s32 at[3] = {4000, 2000, 7000};
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(r.sword(sp + 48 + 4 * k), at[k]) << k;
  const double m[9] = {-0.8, 0, 0.6, 0, 1, 0, -0.6, 0, -0.8};
  for (u32 k = 0; k < 9; ++k) EXPECT_NEAR(s16(r.half(sp + 76 + 2 * k)), 16384.0 * m[k], 3.0) << k;
  // Last, the gauge predicate through the short call command: with the
  // status display's gauge and its step both 0 it answers 0, so the
  // callbacks object's script (its command pointer, body +12) stays on the
  // call, which runs again every frame.
  ASSERT_EQ(r.half(0x802CEC32u), 0u);
  ASSERT_EQ(r.half(0x802CEC34u), 0u);
  const u32 cmd = r.word(cb + 24 + 12);
  EXPECT_EQ(r.word(0x8023F6F0u + 4 * (r.word(cmd) & 0xFFu)), 0x800B7810u);
  EXPECT_EQ(r.word(cmd + 4), 0x800CF5F0u);
  for (u32 routine : {0x800E4220u, 0x800E9EDCu, 0x800A78B0u, 0x800A83F0u, 0x800A78A8u, 0x800E4BC8u, 0x800A1FA4u,
                      0x800A1F98u, 0x800F87C8u, 0x800F8758u, 0x80079A4Cu, 0x800CD82Cu, 0x800CD918u, 0x800CF5F0u,
                      0x800A0B70u, 0x800A3D30u, 0x8001DF7Cu, 0x80000460u, 0x800004D0u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

}  // namespace
