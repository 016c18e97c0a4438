// A player record's move along its key-framed track segments once a frame:
// the next segment opened at the end of the last, the counting direction and
// frame counter, the segment-end bit, the positioning (a behaviour routine
// or the track itself) and the countdown; and the 70-frame shake.
#include "guest/record_control/record_control.h"

using namespace record_control;

namespace {

// Read, change and write back the state word.
void state_and(u32 rec, u32 mask) {
  g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) & mask);
  g::charge(3);
}
void state_or(u32 rec, u32 bits) {
  g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) | bits);
  g::charge(3);
}

}  // namespace

// Track step. The split between the steps is an estimate: the frame and the
// pause's test take the words the range holds beyond the others; the words
// of the steps are named beside them, and the call sites are placed by them.
GUEST_ROUTINE(800A113C, 800A1408) {
  // Segment start (its test 3, the state 3, the frame's test 5, the open's
  // call 3, the reload 3); direction (its test 2, the stand routine 3, the
  // bits' test 3, the hold's clear 4, the reverse 2 and its jump 2 or the
  // forward 3); frame counter (its test 3, the direction's 2, down 5 + 1 and
  // the jump 2, up 6 + 2); end flag (4; 2, at once 3 and its jump 2, the
  // frames' test 5 and its set 3, the jump 2; the next track's test 6 and its
  // set 3, the condition's 3 and 3); positioning (3; 3, the segment routine 2
  // + 2 and the jump 2; 3, the idle routine 4 + 2; the track's own 16);
  // countdown (3, 2) and the advance bound with the end (4).
  constexpr int kStart = 3 + 5 + 3 + 3, kDirection = 3 + 3 + 4 + 2 + 2 + 3;
  constexpr int kCounter = 2 + (5 + 1 + 2) + (6 + 2);
  constexpr int kEndSegment = 3 + 2 + 5 + 3 + 2, kEndIdle = 6 + 3 + 3 + 3;
  constexpr int kSegmentRoutine = 2 + 2 + 2, kIdleRoutine = 4 + 2, kOwn = 16;
  constexpr int kBody = 3 + kStart + 2 + kDirection + 3 + kCounter + 4 + 2 + kEndSegment + kEndIdle + 3 + 3 +
                        kSegmentRoutine + 3 + kIdleRoutine + kOwn + 3 + 2;
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::charge(4 + 35);
  if (g::rds16(kPause) != 0) {
    gx::skips(kBody + 4);  // the step
    fr.pop();
    g::ret();
    return;
  }
  // Segment start.
  g::charge(3);
  if ((g::rd32(rec + PR_STATE) & kStateSegmentBit) == 0) {
    state_and(rec, ~(kStateCountDownBit | kStateFrameHoldBit));
    const s32 frame = g::rds16(rec + PR_TRACK_POS);
    const s32 limit = g::rds16(rec + PR_TRACK_LEN);
    g::charge(5);
    if (frame >= limit - 1) {
      if (!gx::call_args(kSegmentOpen, 0x800A1208u, 1, rec)) return;  // opens the segment +112
    } else {
      gx::skips(3);  // the open's call
    }
    g::charge(3);
  } else {
    gx::skips(kStart);  // the segment start
  }
  g::charge(2);
  if ((g::rd32(rec + PR_STATE) & kStateSegmentBit) != 0) {
    // Direction: the default from +880, then the direction-given bits.
    if (!gx::call_args(kStandRoutine, 0x800A1228u, 1, rec)) return;
    const u32 v = g::rd32(rec + PR_STATE);
    g::charge(3);
    if ((v & kStateDirectionBit) != 0) {
      g::wr32(rec + PR_STATE, v & ~kStateFrameHoldBit);
      g::charge(4);
      if ((v & kStateReverseBit) != 0) {
        g::wr32(rec + PR_STATE, (v & ~kStateFrameHoldBit) | kStateCountDownBit);
        g::charge(2 + 2);
        gx::skips(3);  // the forward clear
      } else {
        gx::skips(2 + 2);  // the reverse and its jump
        state_and(rec, ~kStateCountDownBit);
      }
    } else {
      gx::skips(4 + 2 + 2 + 3);  // the bits' stores
    }
  } else {
    gx::skips(kDirection);  // the direction
  }
  // Frame counter.
  const u32 st = g::rd32(rec + PR_STATE);
  g::charge(3);
  if ((st & kStateFrameHoldBit) == 0) {
    g::charge(2);
    if ((st & kStateCountDownBit) != 0) {
      const u16 f = u16(g::rd16(rec + PR_TRACK_POS) - 1);
      g::wr16(rec + PR_TRACK_POS, f);
      g::charge(5);
      if (s16(f) < 0) {
        g::wr16(rec + PR_TRACK_POS, 0);
        g::charge(1);
      } else {
        gx::skips(1);  // the floor
      }
      g::charge(2);      // the jump over the count up
      gx::skips(6 + 2);  // the count up
    } else {
      gx::skips(5 + 1 + 2);  // the count down and its jump
      const u16 f = u16(g::rd16(rec + PR_TRACK_POS) + 1);
      g::wr16(rec + PR_TRACK_POS, f);
      const s32 limit = g::rds16(rec + PR_TRACK_LEN);
      g::charge(6);
      if (s16(f) >= limit) {
        g::wr16(rec + PR_TRACK_POS, u16(limit - 1));
        g::charge(2);
      } else {
        gx::skips(2);  // the ceiling
      }
    }
  } else {
    gx::skips(kCounter);  // the count
  }
  // End flag.
  const u32 v = g::rd32(rec + PR_STATE);
  g::wr32(rec + PR_STATE, v & ~kStateEndBit);
  g::charge(4);
  if ((v & kStateSegmentBit) != 0) {
    gx::skips(kEndIdle);  // the idle track's end tests
    g::charge(2);
    if ((v & kStateEndAtOnceBit) != 0) {
      state_or(rec, kStateEndBit);
      g::charge(2);      // the jump over the frames' test
      gx::skips(5 + 3);  // the frames' test and set
    } else {
      gx::skips(3 + 2);  // the set at once and its jump
      const u32 now = g::rd32(rec + PR_STATE);
      const s32 frame = g::rds16(rec + PR_TRACK_POS);
      g::charge(5);
      const bool end = (now & kStateReverseBit) != 0 ? frame == 0 : frame >= g::rds16(rec + PR_TRACK_LEN) - 1;
      if (end)
        state_or(rec, kStateEndBit);
      else
        gx::skips(3);  // the end's set
    }
    g::charge(2);  // the jump over the idle track's tests
  } else {
    gx::skips(2 + kEndSegment);  // the segment's end tests
    g::charge(6);
    if (g::rds16(rec + PR_NEXT_TRACK) == -1 && g::rds16(rec + PR_TRACK_POS) >= g::rds16(rec + PR_TRACK_LEN) - 1)
      state_or(rec, kStateEndBit);
    else
      gx::skips(3);  // the end's set
    g::charge(3);
    if ((g::rd32(rec + PR_FLAGS) & kDoneByConditionBit) != 0)
      state_or(rec, kStateEndBit);
    else
      gx::skips(3);  // the end's set
  }
  // Positioning.
  g::charge(3);
  bool positioned = false;
  if ((g::rd32(rec + PR_STATE) & kStateSegmentBit) != 0) {
    gx::skips(3 + kIdleRoutine);  // the idle behaviour's routine
    g::charge(3);
    if (g::rd32(rec + PR_SEGMENT_OBJECT) != 0xFFFFFFFFu) {
      const u32 routine = g::rd32(rec + PR_SEGMENT_ROUTINE);
      g::r(g::A0, rec);
      g::charge(2);
      g::pc(0x800A136Cu);
      if (!g::call_ptr(routine)) return;  // the segment's per-frame routine
      positioned = true;
    } else {
      gx::skips(2 + 2);  // the segment routine's call
    }
    g::charge(2);  // the jump over the idle behaviour
  } else {
    gx::skips(3 + kSegmentRoutine);  // the segment's routine
    g::charge(3);
    const u32 object = g::rd32(rec + PR_IDLE_OBJECT);
    if (object != 0xFFFFFFFFu) {
      const u32 table = g::rd32(object);
      const u32 routine = g::rd32(table + 4);
      g::r(g::A0, rec);
      g::charge(4);
      g::pc(0x800A1398u);
      if (!g::call_ptr(routine)) return;  // the idle behaviour's per-frame routine
      positioned = true;
    } else {
      gx::skips(kIdleRoutine);  // the idle routine's call
    }
  }
  if (!positioned) {
    end_mirror(rec);
    const s32 frame = g::rds16(rec + PR_TRACK_POS);
    g::charge(2);
    if (!gx::call4(kTrackEval, 0x800A13D8u, u32(frame), rec + PR_TRACK, rec, rec + PR_ANGLES)) return;
  } else {
    gx::skips(kOwn);  // the track's own positioning
  }
  // Countdown, and the advance bound.
  const s16 count = g::rds16(rec + PR_COUNTDOWN);
  g::charge(3);
  if (count >= -29) {
    g::wr16(rec + PR_COUNTDOWN, u16(count - 1));
    g::charge(2);
  } else {
    gx::skips(2);  // the count's step
  }
  g::wr32(rec + PR_ADVANCE_BOUND, 0xFFFFFFFFu);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Shake: a request starts 70 frames of a decaying spring displacement added
// to the track position.
// The split between the steps is an estimate: the frame takes the words the
// range holds beyond the others. The words of the steps: the request (the
// state bit 3, five draws of 4, the stores 4 + 3 + 3 x 3 + 2), the shake's
// test (6), an axis' pass (18), the springs (15), the count (4) and its end
// (3), the return's reload (3). The random draws' sites are placed by these
// words.
constexpr int kShakeRequest = 3 + 5 * 4 + 4 + 3 + 3 * 3 + 2, kAxisPass = 18;
GUEST_ROUTINE(800A140C, 800A159C) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::charge(4 + 5);
  if ((g::rd32(rec + PR_FLAGS) & kTimedStartBit) == 0) gx::skips(kShakeRequest);  // no request
  if ((g::rd32(rec + PR_FLAGS) & kTimedStartBit) != 0) {
    state_or(rec, kStateShakeBit);
    // The draws' sites: after the state bit, the first value's stores, the
    // second's, and each velocity's store.
    static constexpr u32 kDraws[5] = {0x800A143Cu, 0x800A145Cu, 0x800A1478u, 0x800A1494u, 0x800A14B0u};
    const u32* site = kDraws;
    auto draw = [&](u32& r) {
      if (!g::call(kRandomByte, *site++)) return false;  // 0..255
      r = g::r(g::V0) & 0xFFu;
      g::charge(2);
      return true;
    };
    u32 r = 0;
    if (!draw(r)) return;
    g::wr32(rec + PR_SHAKE_OFFSET, u32((s32(r) - 128) * 16));
    g::wr32(rec + PR_SHAKE_OFFSET + 4, 0xC00);
    g::charge(4);
    if (!draw(r)) return;
    g::wr32(rec + PR_SHAKE_OFFSET + 8, u32((s32(r) - 128) * 16));
    g::charge(3);
    for (u32 k = 0; k < 3; ++k) {
      if (!draw(r)) return;
      g::wr32(rec + PR_SHAKE_VELOCITY + 4 * k, u32((s32(r) - 128) * 4));
      g::charge(3);
    }
    g::wr16(rec + PR_SHAKE_FRAMES, 70);
    g::charge(2);
  }
  g::charge(6);
  if (g::rds16(kPause) != 0 || (g::rd32(rec + PR_STATE) & kStateShakeBit) == 0) {
    gx::skips(kAxisPass + 15 + 4 + 3);  // the shake's step
    g::charge(3);
    fr.pop();
    g::ret();
    return;
  }
  const s32 n = g::rds16(rec + PR_SHAKE_FRAMES);
  for (int k = 2; k >= 0; --k) {
    const u32 off_at = rec + PR_SHAKE_OFFSET + 4 * u32(k);
    const u32 offset = g::rd32(off_at) + g::rd32(rec + PR_SHAKE_VELOCITY + 4 * u32(k));
    g::wr32(off_at, offset);
    const s32 d = s32(offset * u32(n)) / 70;
    const u32 pos_at = rec + PR_POS + 4 * u32(k);
    g::wr32(pos_at, g::rd32(pos_at) + u32(d));
    // A pass of the axis loop: 18 instructions, the product a MULT and the
    // division by 70 a DIV, with their extra cycles.
    gx::host_multiplies(1);
    gx::host_divides(1);
    gx::pass_end(k > 0, kAxisPass + 3 + 35, kAxisPass);
  }
  // Springs of stiffness 1/16, 1/2 and 1/8.
  const u32 v = rec + PR_SHAKE_VELOCITY, o = rec + PR_SHAKE_OFFSET;
  g::wr32(v, g::rd32(v) - u32(g::rds32(o) >> 4));
  g::wr32(v + 4, g::rd32(v + 4) - u32(g::rds32(o + 4) >> 1));
  g::wr32(v + 8, g::rd32(v + 8) - u32(g::rds32(o + 8) >> 3));
  g::charge(15);
  const u16 left = u16(g::rd16(rec + PR_SHAKE_FRAMES) - 1);
  g::wr16(rec + PR_SHAKE_FRAMES, left);
  g::charge(4);
  if (s16(left) <= 0)
    state_and(rec, 0xFFFFFFEFu);
  else
    gx::skips(3);  // the shake's end
  g::charge(3);
  fr.pop();
  g::ret();
}
