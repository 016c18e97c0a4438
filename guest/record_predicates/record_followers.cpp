// Objects that follow the player record they refer to: opening their track
// into the record, an alternating step that restarts their action when the
// record's step or mode asks for another one and walks a counter toward the
// record's target, and a copy of the record's pose.
#include "guest/record_predicates/record_predicates.h"

using namespace record_predicates;

namespace {

void answer_ret(u32 v0) {
  g::r(g::V0, v0);
  g::ret();
}

}  // namespace

// Resets the record's change count and last value, opens the object's track
// (id at step table +6, its first entry) into the record's track state.
GUEST_ROUTINE(800CA310, 800CA370) {
  gx::frame fr(32, 24);
  const u32 o = g::r(g::A0);
  // The split between the steps is an estimate, and so are the calls' sites
  // it lays out: the bit's test 4 words, the held-out path's return 2, the
  // lookup, the clears and the open 19.
  g::charge(4);
  if (!(g::rd32(o + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED)) {
    if (!gx::call1(kPlayerOf, 0x800CA324u, o)) return;
    const u32 p = g::r(g::V0);
    g::wr16(p + PR_CHANGES, 0);
    g::wr16(p + PR_LAST_SEEN, 0);
    const u32 id = g::rd16(g::rd32(o + (in_block(OBJ_SCRIPT_REGS) + 20)) + 6);
    g::charge(10);
    if (!gx::call4(kOpenById, 0x800CA364u, id, 0xFFFFFFFFu, p + PR_FOLLOW_TRACK, fr.sp() + 16)) return;
  } else {
    gx::skips(19);  // the lookup, the clears and the track's open
  }
  fr.pop();
  answer_ret(1);
}

// One call of the alternating follow step: a call that finds the marker
// only clears it (1); a working call answers 0 and sets it. The words of the
// steps are estimates (only the range is given): the frame and the flags 8,
// the marker's clear 3, the held-out marker's set 3, the lookup's call 3
// and the mode's test 10, the end mode 20 (its code 5, the action's call
// 6, the frame 6, the change count 3), the segment mode 55 (its test 2, the
// entry 8, the new action 21, the counter 24), the last stores 7, the close
// 4; those named come to 115 words of the 128. The steps hold the other 13
// as their shares, in proportion: the frame 1, the mode's test 1, the end
// mode's code 2, the segment's entry 1, its new action 2 and its counter 4,
// the last stores 1, the close 1; the calls stand where these words put
// them.
GUEST_ROUTINE(800CA374, 800CA570) {
  constexpr int kEnd = 5 + 2 + 6 + 6 + 3, kNewAction = 10 + 2 + 6 + 5, kCounter = 24 + 4,
                kSegment = 2 + 8 + 1 + kNewAction + kCounter;
  constexpr int kWork = 3 + 10 + 1 + kEnd + kSegment + 7 + 1;
  gx::frame fr(40, 32);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 24);
  const u32 o = g::r(g::A0);
  const u32 w = g::rd32(o + in_block(OBJ_STATE_FLAGS));
  g::charge(8 + 1);
  auto finish = [&](u32 v0) {
    fr.restore(g::S0, 16);
    fr.restore(g::S1, 20);
    fr.restore(g::S2, 24);
    g::charge(4 + 1);
    fr.pop();
    answer_ret(v0);
  };
  if (w & OBJF_WAITING) {
    g::wr32(o + in_block(OBJ_STATE_FLAGS), w & ~OBJF_WAITING);
    g::charge(3);
    gx::skips(3 + kWork);  // the held-out marker and the work
    finish(1);
    return;
  }
  gx::skips(3);  // the marker's clear
  if (w & OBJF_LINK_FED) {
    g::wr32(o + in_block(OBJ_STATE_FLAGS), w | OBJF_WAITING);
    g::charge(3);
    gx::skips(kWork);  // the work
    finish(0);
    return;
  }
  gx::skips(3);  // the held-out marker
  g::r(g::S0, o);
  if (!gx::call1(kPlayerOf, 0x800CA3B4u, o)) return;
  const u32 p = g::r(g::V0);
  g::r(g::S1, p);
  const u32 t = g::rd32(o + (in_block(OBJ_SCRIPT_REGS) + 20));
  g::r(g::S2, t);
  g::wr32(o + in_block(OBJ_STATE_FLAGS), g::rd32(o + in_block(OBJ_STATE_FLAGS)) & ~(TRACKF_TURN | TRACKF_END_POINT));
  const u32 mode = g::rd32(p + PR_STATE);
  g::charge(10 + 1);
  if (mode & kStateEndBit) {
    gx::skips(kSegment);  // the segment mode
    const u32 code = g::rd16(t + 2);
    g::charge(5 + 2);
    if ((g::rd16(o + in_block(OBJ_TRACK_SELECT)) & TRACKSEL_NUMBER) != code) {
      if (!gx::call4(kActionHelper, 0x800CA414u, code, 1, 0x800, o)) return;
    } else {
      gx::skips(6);  // the action's call
    }
    g::wr16(o + in_block(OBJ_TRACK_FRAME), 0xFFFF);
    g::charge(6);
    if (g::rds16(p + PR_WORK_HALF) != g::rds16(p + PR_LAST_SEEN)) {
      g::wr16(p + PR_CHANGES, u16(g::rd16(p + PR_CHANGES) + 1));
      g::charge(3);
    } else {
      gx::skips(3);  // the change count
    }
  } else {
    gx::skips(kEnd);  // the end mode
    g::charge(2);
    if (mode & kStateSegmentBit) {
      const u32 e = t + 28u * u32(s32(g::rds16(p + PR_WORK_STEP)));
      const u32 code = g::rd16(e + 10);
      g::charge(8 + 1);
      if ((g::rd16(o + in_block(OBJ_TRACK_SELECT)) & TRACKSEL_NUMBER) != code) {
        g::wr32(o + in_block(TRACK_TARGET), g::rd32(e + 12));
        g::wr32(o + in_block(TRACK_TARGET) + 4, g::rd32(e + 16));
        g::wr32(o + in_block(TRACK_TARGET) + 8, g::rd32(e + 20));
        g::wr16(o + in_block(TRACK_TARGET_YAW), u16(g::rd32(e + 28)));
        g::charge(10 + 2);
        if (!gx::call4(kActionHelper, 0x800CA4ACu, code, 1, 0x800, o)) return;
        g::wr32(
            o + in_block(OBJ_STATE_FLAGS),
            (g::rd32(o + in_block(OBJ_STATE_FLAGS)) | TRACKF_TRAIL | TRACKF_TURN | TRACKF_END_POINT) & ~TRACKF_SCALE);
        g::charge(5);
      } else {
        gx::skips(kNewAction);  // the new action
      }
      // The counter walks toward the record's target: by one when within 3,
      // else by a quarter of the distance (rounded toward zero). Its words:
      // the distance and its test 10, the range's test 4, the small step's
      // sign test 2 and each sign's move 1, the quarter's raise 1 and shift
      // 1, the store 1, the frame's copy 3.
      const u32 cur = g::rd16(o + in_block(FOLLOW_COUNTER));
      const s32 diff = s16(u16(g::rd16(p + PR_TRACK_LEN) - (g::rd16(p + PR_TRACK_POS) + 1u) - cur));
      g::charge(10 + 4);  // with the counter's share
      if (diff != 0) {
        s32 move;
        g::charge(4);
        if (diff >= -3 && diff <= 3) {
          move = diff > 0 ? 1 : -1;
          g::charge(2 + 1);
          gx::skips(1 + 2);  // the other sign's move, the quarter
        } else {
          move = (diff < 0 ? diff + 3 : diff) >> 2;
          gx::skips(2 + 1 + 1);  // the small step
          if (diff < 0)
            g::charge(1);
          else
            gx::skips(1);  // the raise
          g::charge(1);
        }
        g::wr16(o + in_block(FOLLOW_COUNTER), u16(cur + u32(move)));
        g::charge(1);
      } else {
        gx::skips(4 + 2 + 1 + 1 + 1 + 1 + 1);  // the step and its store
      }
      g::wr16(o + in_block(OBJ_TRACK_FRAME), g::rd16(o + in_block(FOLLOW_COUNTER)));
      g::charge(3);
    } else {
      gx::skips(kSegment - 2);  // the segment mode
    }
  }
  g::wr16(p + PR_LAST_SEEN, g::rd16(p + PR_WORK_HALF));
  g::wr32(o + in_block(OBJ_STATE_FLAGS), g::rd32(o + in_block(OBJ_STATE_FLAGS)) | OBJF_WAITING);
  g::charge(7 + 1);
  finish(0);
}

// Copies the referred record's position (its height less 0x3000) and angles.
GUEST_ROUTINE(800CADE4, 800CAE58) {
  gx::frame fr(24, 16);
  const u32 o = g::r(g::A0);
  // The split between the steps is an estimate, and so is the call's site
  // it lays out: the bit's test 4 words, the held-out path's return 2, the
  // lookup and the copies 24.
  g::charge(4);
  if (!(g::rd32(o + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED)) {
    if (!gx::call1(kPlayerOf, 0x800CADF8u, o)) return;
    const u32 p = g::r(g::V0);
    g::wr32(o + in_block(OBJ_LOCAL_POS), g::rd32(p + 0));
    g::wr32(o + in_block(OBJ_LOCAL_POS) + 4, g::rd32(p + PR_TARGET_POS + 4) - 0x3000u);
    g::wr32(o + in_block(OBJ_LOCAL_POS) + 8, g::rd32(p + 8));
    for (u32 k = 0; k < 3; ++k) g::wr16(o + in_block(OBJ_LOCAL_ANGLES) + 2 * k, g::rd16(p + 0xC + 2 * k));
    g::charge(21);
  } else {
    gx::skips(24);  // the lookup and the copies
  }
  fr.pop();
  answer_ret(1);
}
