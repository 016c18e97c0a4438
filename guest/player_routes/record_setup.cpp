// A player record's life on its route: the initialisation with its first
// route node and flags, the stand-bit routine it carries, the re-arming at
// each segment start with the character's voice, and the points.
#include <initializer_list>

#include "guest/player_routes/player_routes.h"

using namespace player_routes;
// The further fields the initialisation writes.
using player_record::PR_BLOCK_40;
using player_record::PR_CHANGES;
using player_record::PR_CMD_COUNTER;
using player_record::PR_COUNTDOWN;
using player_record::PR_COUNTER;
using player_record::PR_FRAME_ROUTINE_A;
using player_record::PR_LAST_SEEN;
using player_record::PR_LIGHT1;
using player_record::PR_LIGHT2;
using player_record::PR_LIGHT_RGB;
using player_record::PR_LIGHT_X;
using player_record::PR_LIGHT_Y;
using player_record::PR_MARK_A;
using player_record::PR_MARK_B;
using player_record::PR_NODE_HALF;
using player_record::PR_RESULT;
using player_record::PR_SHOTS;
using player_record::PR_START_A;
using player_record::PR_START_B;
using player_record::PR_TIME_A;
using player_record::PR_TIME_B;
using player_record::PR_TIME_LIMIT;

namespace {

struct field {
  u32 off;
  int size;  // 1, 2 or 4
  u32 value;
};

}  // namespace

// Initialises record a0 with first node a1 and flags a2; a3 = 0 runs the node
// step, any other value the stage set-up.
GUEST_ROUTINE(80013D44, 80013E98) {
  gx::frame fr(24, 16);
  g::wr16(kSoundStop, 0);
  const u32 index = g::r(g::A0), node = g::r(g::A1), flags = g::r(g::A2), which = g::r(g::A3);
  const u32 rec = record(index), other = record(1u - index);
  g::charge(10);
  const field fields[] = {
      {PR_OTHER, 4, other},
      {PR_TRACK_LEN, 2, 1},
      {PR_COUNTDOWN, 2, 0xFFE2},
      {PR_START_A, 4, 0},
      {PR_START_B, 4, 0},
      {PR_FRAME_ROUTINE_A, 4, 0xFFFFFFFFu},
      {PR_BLOCK_40, 4, 0xFFFFFFFFu},
      {PR_STAND_ROUTINE, 4, kStandRoutine},
      {PR_CMD_COUNTER, 4, 0},
      {PR_COUNTER, 4, 0},
      {PR_LIGHT1, 2, 0x1000},
      {PR_LIGHT2, 2, 0x300},
      {PR_LIGHT_X, 2, 0x1000},
      {PR_LIGHT_Y, 2, 0},
      {PR_LIGHT_RGB, 1, 0xFF},
      {PR_LIGHT_RGB + 1, 1, 0xFF},
      {PR_LIGHT_RGB + 2, 1, 0xFF},
      {PR_LINK_NODE_ID, 2, 0xFFFF},
      {PR_FLAGS_PREV, 4, flags},
      {PR_FLAGS, 4, flags},
      {PR_REQUESTS, 2, 0},
      {PR_MARK_A, 2, 0xFFFF},
      {PR_MARK_B, 2, 0xFFFF},
      {PR_NODE_HALF, 2, 0},
      {PR_SEG_POINTS, 4, 0},
      {PR_POINTS, 4, 0},
      {PR_SCORE, 4, 0},
      {PR_TIME_A, 4, 0xFFFFFFFFu},
      {PR_TIME_B, 4, 0xFFFFFFFFu},
      {PR_SEG_FRAMES, 4, 0},
      {PR_RESULT, 2, 0},
      {PR_SHOTS, 2, 9},
  };
  for (const field& f : fields) {
    if (f.size == 4)
      g::wr32(rec + f.off, f.value);
    else if (f.size == 2)
      g::wr16(rec + f.off, u16(f.value));
    else
      g::wr8(rec + f.off, u8(f.value));
  }
  g::wr16(rec + PR_LIVES, g::rd8(kStartLives));
  const field rest[] = {{PR_TIME_LIMIT, 2, 2400}, {PR_HOLD, 2, 0},   {PR_TIMER18, 2, 0}, {PR_LAST_SEEN, 2, 0},
                        {PR_CHANGES, 2, 0},       {PR_UPDATE, 4, 0}, {PR_NODE, 4, node}};
  for (const field& f : rest) {
    if (f.size == 4)
      g::wr32(rec + f.off, f.value);
    else
      g::wr16(rec + f.off, u16(f.value));
  }
  // The stores up to the test of a3 and its branch (0x80013D58-0x80013E74),
  // a0 := rec in the branch's delay slot.
  g::charge(66);
  if (which == 0) {
    if (!gx::call_args(kApplyBlockFull, 0x80013E78u, 1, rec)) return;  // node step
    g::charge(2);                                                      // the jump past the other call
    gx::skips(2);                                                      // the other call's pair
  } else {
    gx::skips(2 + 2);                                              // the first call's pair and the jump past the other
    if (!gx::call_args(kApplyBlock, 0x80013E88u, 1, rec)) return;  // stage set-up
  }
  g::charge(1);
  fr.pop();
  g::ret();
}

// The record's stand bit (kStandBit) clears kStateCountDownBit of its state
// word; without it the bit is set.
GUEST_ROUTINE(80013C20, 80013C50) {
  const u32 rec = g::r(g::A0);
  g::pc(0x80013C20u);
  const u32 s = g::rd32(rec + PR_STATE);
  const bool stand = (g::rd32(rec + PR_FLAGS) & kStandBit) != 0;
  g::wr32(rec + PR_STATE, stand ? (s & ~kStateCountDownBit) : (s | kStateCountDownBit));
  // Each side of the stand test its own word, the other's left out (the
  // split between the steps is an estimate).
  g::charge(10);
  gx::skips(1);
  g::ret();
}

// Segment start of record a0: points and frames of the segment cleared, the
// jump-ready mark dropped, the character's voice for the owner's record.
// The split of the 60 words is an estimate: the frame and the record's move
// 4, the clears and the flag 7, the bits' test 3, the voice 16
// (character_voice), the once-clear's call 3, the side's flags 9, the
// switch's call 3, the stores and the reloads 4, the return 2. The steps
// but the calls' moves hold the 9 words the steps so split leave over, in
// proportion to their estimates (the second terms below), and the calls'
// sites follow from the estimates in the order the steps lie.
GUEST_ROUTINE(80013C54, 80013D40) {
  constexpr int kVoiceShare = 3;
  gx::frame fr(40, 32);
  fr.keep(g::S0, 28);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(4 + 1);
  g::wr32(rec + PR_SEG_POINTS, 0);
  g::wr32(rec + PR_SEG_FRAMES, 0);
  const u32 f = g::rd32(rec + PR_FLAGS) & ~kJumpPromptBit;
  g::wr32(rec + PR_FLAGS, f);
  g::charge((7 + 1) + (3 + 1));
  if ((f & (kFlowBit | kNodeDoneBit)) == 0) {
    g::charge(kVoiceShare);
    if (!character_voice(rec, {.first = 0x0Bu, .second = 0x0Cu}, 0x80013CDCu, fr.sp() + 16)) return;
  } else {
    gx::skips(kVoiceShare + kVoiceWords);  // the voice
  }
  if (!gx::call_args(kOnceClear, 0x80013CE8u, 1, rec)) return;
  const u32 cb = (g::rd32(rec + PR_FLAGS) & kSecondSetBit) ? kSideFlags2 : kSideFlags1;
  g::wr8(cb, u8((g::rd8(cb) | 0x01u) & ~0x20u));
  g::charge(9 + 2);
  if (!gx::call_args(kStatusSwitch, 0x80013D20u, 1, 1)) return;
  g::wr32(kJumpCount, 0);
  g::wr16(kSoundStop, 0);
  fr.restore(g::S0, 28);
  g::charge(4 + 1);
  fr.pop();
  g::ret();
}

// Adds a1 points to record a0: segment points, total and shown points; the
// two totals never stay below zero.
GUEST_ROUTINE(80014B48, 80014B88) {
  const u32 rec = g::r(g::A0), n = g::r(g::A1);
  g::pc(0x80014B48u);
  for (u32 off : {PR_SEG_POINTS, PR_POINTS, PR_SCORE}) g::wr32(rec + off, g::rd32(rec + off) + n);
  g::charge(10);
  for (u32 off : {PR_POINTS, PR_SCORE}) {
    g::charge(2);
    if (g::rds32(rec + off) < 0) {
      g::wr32(rec + off, 0);
      g::charge(1);
    }
  }
  g::ret();
}
