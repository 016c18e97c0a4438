// The flow calls' road on the demonstration set: in a game started after
// exactly twenty coins the handlers' road's gate brings in objects whose
// scripts call the game-flow routines that only the program's data names:
// the mode steppers, the hand-over's step, start and leave, the play-end
// mode step, the demo sound silencing, the bookkeeping saves, the screen
// fades, and, through the per-frame routine table on this cabinet's player
// record, the reload step, the continue flow's two exits and the finish of
// the record's node on request. What each routine leaves is worked out
// from what it does with the words the scripts give it.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

u32 reg(const whole_run& r, u32 rec, u32 k) { return script_register(r, rec, k); }

// The kept backup file: "VDLBKUP1", the 64 KB of backup RAM (a block's
// byte in the low byte of each 16-bit cell; block n's primary slot n + 1,
// its copy slot n + 61, 512 bytes each, the byte sum in cell 255), the
// sum of those 64 KB.
constexpr size_t kHead = 8, kBank = 65536;
size_t cell_at(u32 slot, u32 k) { return kHead + 512 * slot + 2 * k; }
u8 byte_of(const std::string& f, u32 slot, u32 k) { return u8(f[cell_at(slot, k) + 1]); }
u32 word_of(const std::string& f, u32 slot, u32 k) {
  return u32(byte_of(f, slot, k)) << 24 | u32(byte_of(f, slot, k + 1)) << 16 | u32(byte_of(f, slot, k + 2)) << 8 |
         byte_of(f, slot, k + 3);
}
u32 check_of(const std::string& f, u32 slot) {
  return u32(u8(f[cell_at(slot, 255)])) << 8 | u8(f[cell_at(slot, 255) + 1]);
}
u32 sum_of(const std::string& f, u32 slot) {
  u32 sum = 0;
  for (u32 k = 0; k < 255; ++k) sum += byte_of(f, slot, k);
  return sum & 0xFFFFu;
}

// The first block's running frame count (+0x14) in both slots of the kept
// file := `count`, with the block's sum and the file's.
void set_frame_count(std::string& f, u32 count) {
  for (u32 slot : {4u, 64u}) {
    for (u32 b = 0; b < 4; ++b) f[cell_at(slot, 0x14 + b) + 1] = char(count >> (24 - 8 * b) & 0xFF);
    const u32 sum = sum_of(f, slot);
    f[cell_at(slot, 255)] = char(sum >> 8);
    f[cell_at(slot, 255) + 1] = char(sum & 0xFF);
  }
  u32 bank = 0;
  for (size_t i = 0; i < kBank; ++i) bank += u8(f[kHead + i]);
  for (u32 b = 0; b < 4; ++b) f[kHead + kBank + b] = char(bank >> (24 - 8 * b) & 0xFF);
}

// Twenty coins, the mode chosen by a shot. The run starts on a backup kept
// from a first power-on on a new store (blocks 3-6 the bookkeeping block,
// re-initialised and saved), its running frame count set to 4,096: bit 12
// set, the frame count saves no block for the 4,096 frames that follow, so
// only the routines the run calls write the bookkeeping blocks.
TEST(WholeFlowCalls, TwentyCoinsBringInTheModeSteppersTheHandOverTheExitsTheSavesAndTheFades) {
  char tmpl[] = "/tmp/vdl-flow-calls-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string keep = std::string(tmpl) + "/kept.nv";
  const whole_run first = run_whole("new store", 260, "VDL_BACKUP=" + keep);
  expect_clean(first);
  std::string file = slurp(keep);
  ASSERT_EQ(file.size(), kHead + kBank + 4u);
  ASSERT_EQ(word_of(file, 4, 0) >> 16, 2000u);  // the bookkeeping block's marker
  set_frame_count(file, 0x1000u);
  {
    std::ofstream out(keep, std::ios::binary | std::ios::trunc);
    out << file;
  }
  const std::string coins = gate_coins(20);
  const whole_run r =
      run_whole("flow_calls", 2100, "VDL_BACKUP=" + keep + " VDL_PRESS=" + coins + pulls(980, 1080, 12));
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);      // play, to the end
  EXPECT_EQ(r.word(0x802F3D24u), 20u);  // the bookkeeping's coins
  ASSERT_EQ(r.word(0x802CEE28u), 0u);   // this cabinet's index
  const u32 p0 = 0x802F4060u;
  u32 rec[10];
  for (u32 i = 0; i < 10; ++i) {
    rec[i] = live_record_of(r, kAnyHandler, u16(910 + i));
    ASSERT_NE(rec[i], 0u) << 910 + i;
  }
  const auto at = [&](u32 id, u32 k) { return reg(r, rec[id - 910], k); };

  // The mode steppers (ids 910 and 918, four each), each called in play
  // (mode 6, their R7) and the mode word put back after each: the steps
  // leave 6 + 1 = 7, the setters 3.
  for (u32 id : {910u, 918u}) {
    EXPECT_EQ(at(id, 7), 6u) << id;
    const u32 left[4] = {7, 3, 7, 3};
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(at(id, k), left[k]) << id << " " << k;
  }

  // The hand-over (id 911). The step on state word 3, whose entry the
  // script filled with the start, calls the start: the state word 0, the
  // counter 240 (from the mark 5). The play-end step on the same entry
  // (the counter's mark 7): the start again, and its answer 240 (non-zero:
  // the hand-over over) selects mode 10 (from 6; put back). The entry is
  // back (the set leaves it 0). The start alone on the marks 9 and 77: the
  // state word 0 and the counter 240 at the run's end.
  EXPECT_EQ(at(911, 0), 0u);
  EXPECT_EQ(at(911, 1), 240u);
  EXPECT_EQ(at(911, 2), 0u);
  EXPECT_EQ(at(911, 3), 240u);
  EXPECT_EQ(at(911, 4), 6u);
  EXPECT_EQ(at(911, 5), 10u);
  EXPECT_EQ(r.word(0x8022A750u + 12), at(911, 7));
  EXPECT_EQ(at(911, 7), 0u);
  EXPECT_EQ(r.word(0x802CE844u), 0u);
  EXPECT_EQ(r.word(0x802CE848u), 240u);

  // The leave of linked play (id 912), on the link words of a linked play
  // (link mode 2, timeout 5, bit 0 of the flag byte, over flag 0) set in
  // the same pass: link mode 1, timeout 0, bit 0 clear and the flag byte's
  // other bits (the single play's bit 7) and the next three bytes as they
  // were, over flag 1. Put back: the single play's link mode 1, timeout 0.
  EXPECT_EQ(at(912, 0), 1u);
  EXPECT_EQ(at(912, 1), 0u);
  EXPECT_EQ(at(912, 2) & 0x01000000u, 0u);
  EXPECT_EQ(at(912, 3), 1u);
  EXPECT_EQ(at(912, 4), 1u);
  EXPECT_EQ(at(912, 5), 0u);
  EXPECT_EQ(at(912, 6), at(912, 2));
  EXPECT_EQ(r.word(0x802F3FD0u), 1u);
  EXPECT_EQ(r.word(0x802F3FD8u), 0u);
  EXPECT_EQ(r.word(0x802CE834u), 1u);

  // The demo sound silencing (id 913): the set's demo-sound setting (byte
  // 0x802CEE07) is off and the cabinet has no peer, so with the demo sound
  // state 2 it asks for no music track (the wanted track -1, from the
  // script's 0x123) and clears the enable halfword (from 1) and the state;
  // the enable word put back.
  ASSERT_EQ(r.ram[0x2CEE07u], 0u);
  EXPECT_EQ(at(913, 0) >> 16, 1u);
  EXPECT_EQ(at(913, 1) >> 16, 2u);
  EXPECT_EQ(at(913, 2), at(913, 0) & 0xFFFFu);
  EXPECT_EQ(at(913, 3), at(913, 1) & 0xFFFFu);
  EXPECT_EQ(at(913, 4) & 0xFFFFu, 0x123u);
  EXPECT_EQ(at(913, 5) & 0xFFFFu, 0xFFFFu);
  EXPECT_EQ(r.half(0x802CEFC4u), 1u);

  // The player-record routines (id 914), each through entry 3 of the
  // per-frame routine table for this cabinet's record, for one frame.
  //  - The reload step on a gun of four shots (+0x39E): nine.
  EXPECT_EQ(at(914, 0) & 0xFFFFu, 4u);
  EXPECT_EQ(at(914, 1), (at(914, 0) & 0xFFFF0000u) | 9u);
  //  - The leave exit on a timed state of five frames (+0x3A4, bit 11
  //    clear): the slot's driver runs it in the frame after the
  //    registration (the game step runs the driver before the records'
  //    update and the object pass): 240 and bit 11 set, then the records'
  //    update counts it down once in that frame and in each frame up to the
  //    script's copy, 15 frames after the registration: 225. Bits 13 and
  //    18 cleared.
  EXPECT_EQ(at(914, 2) >> 16, 240u - 15u);
  EXPECT_EQ(at(914, 3) & 0x800u, 0x800u);
  EXPECT_EQ(at(914, 3) & 0x42000u, 0u);
  //  - The continue exit on seven lives and the continued-game bit 12 of
  //    +0x39C clear: the lives back to the settings byte 0x802CEE04 (3),
  //    the bit set; the running play record closed into the totals and a
  //    continuation record started.
  EXPECT_EQ(at(914, 4) >> 16, 7u);
  EXPECT_EQ(at(914, 5) & 0x10000000u, 0u);
  ASSERT_EQ(r.ram[0x2CEE04u], 3u);
  EXPECT_EQ(at(914, 6) >> 16, 3u);
  EXPECT_EQ(r.word(p0 + 0x39C) & 0x10000000u, 0x10000000u);
  //    The record's kind 4 (a continuation), one continuation, link kind 0
  //    (the peer frame-type byte 0); one closed kind-1 record, whose time
  //    (+0x20) is the frames of the game up to the close: with the
  //    continuation's frames since, the game's frames.
  EXPECT_EQ(r.word(0x802F3FB4u), 4u);
  EXPECT_EQ(r.word(0x802F3FC0u), 1u);
  ASSERT_EQ(r.ram[0x2F3502u], 0u);
  EXPECT_EQ(r.word(0x802F3FB8u), 0u);
  EXPECT_EQ(r.word(0x802F3D58u), 1u);
  EXPECT_GT(r.word(0x802F3D40u), 0u);
  EXPECT_EQ(r.word(0x802F3D40u) + r.word(0x802F3FB0u), r.word(0x802F3FBCu));

  // The saves (id 915), after the continue exit: the marks 0x5A6B7C8D
  // (+0x160, in block 4's range) and 0x13572468 (+0x1E0, in block 5's)
  // saved with all four blocks, then other marks (in RAM at the end) and
  // the first block saved alone. The kept file at the run's end: block 4's
  // slots hold the first mark at +0x98 of their image, block 5's the second
  // at +0x50, block 6's (from +0x258) the play record's frames at the save
  // of all (R0) at +0x38 and its kind 4 at +0x3C; block 3's the running
  // frame count at the first block's save (R1, counted on from 4,096), the
  // coins 20, the closed record's count and time; every slot with its sum.
  EXPECT_EQ(r.word(0x802F3E80u), 0x0F1E2D3Cu);
  EXPECT_EQ(r.word(0x802F3F00u), 0x24681357u);
  const std::string nv = slurp(keep);
  ASSERT_EQ(nv.size(), kHead + kBank + 4u);
  const u32 saved_frames = at(915, 0), count = at(915, 1);
  EXPECT_GT(saved_frames, 0u);
  EXPECT_GE(count, 0x1000u);
  EXPECT_LT(count, r.word(0x802F3D34u));
  for (u32 copy : {0u, 60u}) {
    EXPECT_EQ(word_of(nv, 5 + copy, 0x98), 0x5A6B7C8Du) << copy;
    EXPECT_EQ(word_of(nv, 6 + copy, 0x50), 0x13572468u) << copy;
    EXPECT_EQ(word_of(nv, 7 + copy, 0x38), saved_frames) << copy;
    EXPECT_EQ(word_of(nv, 7 + copy, 0x3C), 4u) << copy;
    EXPECT_EQ(word_of(nv, 4 + copy, 0x00) >> 16, 2000u) << copy;
    EXPECT_EQ(word_of(nv, 4 + copy, 0x04), 20u) << copy;
    EXPECT_EQ(word_of(nv, 4 + copy, 0x14), count) << copy;
    EXPECT_EQ(word_of(nv, 4 + copy, 0x20), r.word(0x802F3D40u)) << copy;
    EXPECT_EQ(word_of(nv, 4 + copy, 0x38), 1u) << copy;
    for (u32 slot = 4; slot <= 7; ++slot) EXPECT_EQ(check_of(nv, slot + copy), sum_of(nv, slot + copy)) << slot;
  }

  // The fades. The rising fade after a delay (id 916), 30 frames and a
  // delay of 50 from the command, its colour word the object's body (a0):
  // level 0, step 4,096 / 30 = 136, the delay, no limit; ten frames on, the
  // delay counted down by the controller to 40, the level unmoved.
  const u32 expect_rise[7] = {rec[916 - 910] + 24, 0, 136, 50, 0, 40, 0};
  for (u32 k = 0; k < 7; ++k) EXPECT_EQ(at(916, k), expect_rise[k]) << k;
  // The falling twin (id 917), 200 frames: level 4,096, step -4,096 / 200
  // = -20 (toward zero), no delay, no limit; ten passes on, the level moved
  // ten steps.
  const u32 expect_fall[5] = {rec[917 - 910] + 24, 0x1000u, u32(-20), 0, 0};
  for (u32 k = 0; k < 5; ++k) EXPECT_EQ(at(917, k), expect_fall[k]) << k;
  EXPECT_EQ(at(917, 6) - at(917, 7), 10u);
  EXPECT_EQ(s32(at(917, 5)), 4096 - 20 * 10);

  // Last, the finish on request (id 919), through the same entry: the
  // stage node (id 2, the upper half of +0x35C) running (bit 16 clear);
  // the frame after, the finish marking: bit 16, bit 23 from bit 6 of the
  // node's flags (the set's node may be left without the other record),
  // bit 21 clear (the node has no alternative way). (Bit 17 follows a1,
  // which the slot's driver leaves as its last call left it.) The records'
  // coordination then has the record move on to the node's next, the first
  // later node (id 3), whose set-up clears bit 16: the run's end.
  ASSERT_NE(rec[919 - 910], 0u);
  EXPECT_EQ(at(919, 0) >> 16, 2u);
  EXPECT_EQ(at(919, 1) & 0x10000u, 0u);
  EXPECT_EQ(at(919, 2) >> 16, 2u);
  EXPECT_EQ(at(919, 3) & 0xA10000u, 0x810000u);
  EXPECT_EQ(r.half(p0 + 0x35C), 3u);
  EXPECT_EQ(r.word(p0 + 0x370) & 0x10000u, 0u);
  EXPECT_EQ(r.word(0x80240CE8u + 12), 0x800A8618u);  // the table's own entry back

  for (u32 routine : {0x8008C280u, 0x8008C298u, 0x8008C2ACu, 0x8008C2C4u, 0x8008C2D8u, 0x8008C2F0u, 0x8008C304u,
                      0x8008C31Cu, 0x800124F4u, 0x8001257Cu, 0x80012F80u, 0x80016A50u, 0x80016AE4u, 0x80014E10u,
                      0x80014E3Cu, 0x80015164u, 0x800157D0u, 0x80017598u, 0x80091764u, 0x80091970u, 0x80013FA8u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  if (!HasFailure()) shell_run("rm -rf " + first.dir + " " + r.dir + " " + tmpl);
}

}  // namespace
