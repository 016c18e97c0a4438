// Object routines on the player record an object refers to: a value that
// steps toward the record's tracking target on every second call, a byte set
// from a record flag, a coded message chosen by the record's side, and a
// value taken from the player records the object selects.
#include "guest/record_predicates/record_predicates.h"

using namespace record_predicates;

namespace {

// One tracking step of FOLLOW_COUNTER toward t (two-phase: a call that finds the
// marker only clears it and answers 1). `target` reads the referred record's
// target after the lookup, in `target_words` words. The split between the
// steps is an estimate: the entry and the marker's test 8 words, the
// marker's clear and the answer 1 6, the held-out test 2, the lookup with
// the in-play test 3 + 4, the store of 0 3, the target and the zero test
// `target_words`, the small-step test 5, the single step 9, the quarter step
// 9, the copy 2, the marker's set and the close 6.
template <typename Target>
void track(u32 site, int target_words, Target target) {
  const int tw = target_words;
  gx::frame fr(24, 16);
  const u32 o = g::r(g::A0);
  const u32 w = g::rd32(o + in_block(OBJ_STATE_FLAGS));
  g::charge(8);
  if (w & OBJF_WAITING) {
    g::wr32(o + in_block(OBJ_STATE_FLAGS), w & ~OBJF_WAITING);
    g::r(g::V0, 1);
    g::charge(6);
    gx::skips(43 + tw);  // the work, the copy and the marker's set
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(6);  // the marker's clear
  g::charge(2);
  if (!(w & OBJF_LINK_FED)) {
    if (!gx::call_args(kPlayerOf, site, 1, o)) return;
    const u32 p = g::r(g::V0);
    g::charge(4);
    if (!(g::rd32(p + PR_STATE) & kStateSegmentBit)) {
      g::wr16(o + in_block(FOLLOW_COUNTER), 0);
      g::charge(3);
      gx::skips(23 + tw);  // the target and the steps
    } else {
      gx::skips(3);  // the store of 0
      const u32 cur = g::rd16(o + in_block(FOLLOW_COUNTER));
      const u32 d = target(p) - cur;
      const s32 s = s16(u16(d));
      g::charge(tw);
      if (s != 0) {
        g::charge(5);
        if (((d + 3) & 0xFFFF) < 7) {
          g::wr16(o + in_block(FOLLOW_COUNTER), u16(s32(s16(u16(cur))) + (s > 0 ? 1 : -1)));
        } else {
          const s32 q = s < 0 ? (s + 3) >> 2 : s >> 2;
          g::wr16(o + in_block(FOLLOW_COUNTER), u16(cur + u32(q)));
        }
        g::charge(9);
        gx::skips(9);  // the other step
      } else {
        gx::skips(23);  // the small-step test and both steps
      }
    }
    g::wr16(o + in_block(OBJ_TRACK_FRAME), g::rd16(o + in_block(FOLLOW_COUNTER)));
    g::charge(2);
  } else {
    gx::skips(35 + tw);  // the lookup, the work and the copy
  }
  g::wr32(o + in_block(OBJ_STATE_FLAGS), g::rd32(o + in_block(OBJ_STATE_FLAGS)) | OBJF_WAITING);
  g::r(g::V0, 0);
  g::charge(6);
  fr.pop();
  g::ret();
}

// OBJ_SCRIPT_CC := 4 (Z) when the referred record's flag `bit` is set (objects held
// out take 0 without a lookup).
void flag_byte(u32 site, u32 bit) {
  gx::frame fr(24, 16);
  const u32 o = g::r(g::A0);
  bool clear = true;
  // The split between the steps is an estimate: the held-out path's own
  // choice of 0 2 words, the lookup with the flag's test and the choice 15.
  g::charge(5);
  if (!(g::rd32(o + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED)) {
    gx::skips(2);  // the held-out choice
    if (!gx::call_args(kPlayerOf, site, 1, o)) return;
    clear = !(g::rd32(g::r(g::V0) + PR_FLAGS) & bit);
    g::charge(10);
  } else {
    gx::skips(15);  // the lookup, the flag's test and the choice
  }
  g::wr8(o + in_block(OBJ_SCRIPT_CC), clear ? 0 : 4);
  g::r(g::V0, 1);
  g::charge(6);
  fr.pop();
  g::ret();
}

// Coded message by the referred record's side: `side2` when bit 1 of its
// flag word is set, else `side1`; answers 0 when the link queue refused.
void side_message(u32 site, u32 site2, u32 side1, u32 side2) {
  gx::frame fr(24, 16);
  const u32 o = g::r(g::A0);
  // The split between the steps is an estimate: the held-out answer 4
  // words of its own, the two calls with the code's choice and the answer 17.
  g::charge(4);
  if (g::rd32(o + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) {
    g::r(g::V0, 1);
    g::charge(3);
    gx::skips(17);  // the two calls, the code's choice and the answer
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(4);  // the held-out answer
  if (!gx::call_args(kPlayerOf, site, 1, o)) return;
  const u32 code = (g::rd32(g::r(g::V0) + PR_FLAGS) & player_record::kSecondSetBit) ? side2 : side1;
  g::charge(4);
  if (!gx::call_args(kRunBoth, site2, 2, o, code)) return;
  answer(s32(g::r(g::V0)) >= 0);
  g::charge(5);
  fr.pop();
  g::ret();
}

}  // namespace

// Tracks the referred record's target +0x68.
GUEST_ROUTINE(800C9700, 800C9808) {
  track(0x800C9748u, 8, [](u32 p) { return u32(g::rd16(p + PR_TRACK_POS)); });
}

// Tracks the referred record's +0x6A - (+0x68 + 1).
GUEST_ROUTINE(800C980C, 800C991C) {
  track(0x800C9854u, 10, [](u32 p) { return u32(g::rd16(p + PR_TRACK_LEN)) - (u32(g::rd16(p + PR_TRACK_POS)) + 1); });
}

GUEST_ROUTINE(800C9920, 800C998C) { flag_byte(0x800C9940u, player_record::kShotBit); }
GUEST_ROUTINE(800C9990, 800C99FC) { flag_byte(0x800C99B0u, player_record::kTimedStartBit); }
GUEST_ROUTINE(800C9A30, 800C9A94) { side_message(0x800C9A50u, 0x800C9A70u, 101, 103); }
GUEST_ROUTINE(800C9AC8, 800C9B2C) { side_message(0x800C9AE8u, 0x800C9B08u, 102, 104); }

// Script register R7 := the value of the player records the object selects: each
// selected record (selection bit and kPlayerBit of its flag word) offers its
// path frame PR_WORK_HALF when kStatePathBit is set, else -1; with both,
// the larger. The words of the steps are estimates: each record's offer 6
// (its gate's test 5, the halfword's load 1), the cases 3, 3 and 4 (the
// move and the jump to the store; the comparison) and the none case's -1;
// those named come to 61 words of the 79. The routine's own steps hold
// the other 18 as their shares, in proportion: the flags' load 1, each
// offer 4, the cases 2, 2 and 3, the none case 1 and the store 1.
GUEST_ROUTINE(800CA1C0, 800CA2F8) {
  const u32 o = g::r(g::A0);
  const u32 h = g::rd16(o + in_block(OBJ_DRAW_FLAGS));
  g::charge(1 + 1);
  const u32 k = selection_of(h);
  auto offer = [](u32 rec) {
    g::charge(5 + 4);
    const bool on = (g::rd32(rec + PR_STATE) & kStatePathBit) != 0;
    gx::step_if(on, 1);  // the halfword's load
    return on ? s32(s16(g::rd16(rec + PR_WORK_HALF))) : -1;
  };
  const s32 c0 = offer(kRecords);
  const s32 c1 = offer(kRecord1);
  selection_case(k, {3 + 2, 3 + 2, 4 + 3, 1 + 1});
  s32 v = -1;
  if (k == 1) {
    v = c0;
    g::charge(3 + 2);
  } else if (k == 2) {
    v = c1;
    g::charge(3 + 2);
  } else if (k == 3) {
    g::charge(3 + 3);
    gx::step_if(c0 <= c1, 1);  // the second record's value
    v = c0 > c1 ? c0 : c1;
  } else {
    g::charge(1 + 1);
  }
  g::wr32(o + (in_block(OBJ_SCRIPT_REGS) + 28), u32(v));
  g::r(g::V0, 1);
  g::charge(2 + 1);
  g::ret();
}
