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

// Track step. The steps are an estimate (only the range is given), in their
// order from the entry: the frame 2 and the pause's test 2; the segment
// start (its test 3, the state 3, the frame's test 5, the open's call 3, the
// reload 3); the direction (its test 2, the stand routine 3, the bits' test
// 3, the hold's clear 4, the reverse 2 and its jump 2 or the forward 3); the
// frame counter (its test 3, the direction's 2, down 5 + 1 and the jump 2,
// up 6 + 2); the end flag (4; 2, at once 3 and its jump 2, the frames' test
// 5 and its set 3, the jump 2; the next track's test 6 and its set 3, the
// condition's 3 and 3); the positioning (3; 3, the segment routine 2 + 2 and
// the jump 2; 3, the idle routine 4 + 2; the track's own 16); the countdown
// (3, 2), the advance bound with the end 4 and the return's pair. The words
// of the range no step names are shared out over the steps, each charged
// where its step runs; the calls stand where that layout puts them.
namespace {
constexpr gx::step kTrackSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "pause_test", .words = 2},
    {.name = "start_test", .words = 3},
    {.name = "start_state", .words = 3},
    {.name = "frame_test", .words = 5},
    {.name = "open", .words = 1 + 2},
    {.name = "reload", .words = 3},
    {.name = "direction_test", .words = 2},
    {.name = "stand", .words = 1 + 2},
    {.name = "bits_test", .words = 3},
    {.name = "hold_clear", .words = 4},
    {.name = "reverse", .words = 2},
    {.name = "past_forward", .fixed = 2},
    {.name = "forward", .words = 3},
    {.name = "counter_test", .words = 3},
    {.name = "direction_of", .words = 2},
    {.name = "down", .words = 5},
    {.name = "floor", .words = 1},
    {.name = "past_up", .fixed = 2},
    {.name = "up", .words = 6},
    {.name = "ceiling", .words = 2},
    {.name = "end_clear", .words = 4},
    {.name = "segment_end_test", .words = 2},
    {.name = "at_once", .words = 3},
    {.name = "past_frames", .fixed = 2},
    {.name = "frames_test", .words = 5},
    {.name = "frames_set", .words = 3},
    {.name = "past_idle", .fixed = 2},
    {.name = "next_test", .words = 6},
    {.name = "next_set", .words = 3},
    {.name = "condition_test", .words = 3},
    {.name = "condition_set", .words = 3},
    {.name = "positioning_test", .words = 3},
    {.name = "segment_test", .words = 3},
    {.name = "segment_arg", .words = 2},
    {.name = "segment_call", .words = 2},
    {.name = "past_idle_routine", .fixed = 2},
    {.name = "idle_test", .words = 3},
    {.name = "idle_arg", .words = 4},
    {.name = "idle_call", .words = 2},
    {.name = "own", .words = 8 + 2 + 4 + 2},
    {.name = "countdown_test", .words = 3},
    {.name = "countdown", .words = 2},
    {.name = "end", .words = 4},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kTrack = gx::lay_out({.first = 0x800A113Cu, .last = 0x800A1408u}, kTrackSteps);
constexpr gx::laid<kTrack> lay;
}  // namespace

GUEST_ROUTINE(800A113C, 800A1408) {
  gx::frame fr(24, 16);
  lay.run("frame");
  const u32 rec = g::r(g::A0);
  lay.run("pause_test");
  if (g::rds16(kPause) != 0) {
    lay.skip("start_test", "end");  // the step
    fr.pop();
    g::ret();
    return;
  }
  // Segment start.
  lay.run("start_test");
  if ((g::rd32(rec + PR_STATE) & kStateSegmentBit) == 0) {
    lay.lead("start_state");
    state_and(rec, ~(kStateCountDownBit | kStateFrameHoldBit));
    const s32 frame = g::rds16(rec + PR_TRACK_POS);
    const s32 limit = g::rds16(rec + PR_TRACK_LEN);
    lay.run("frame_test");
    if (frame >= limit - 1) {
      lay.lead("open");
      if (!gx::call_args(kSegmentOpen, lay.site("open", 1), 1, rec)) return;  // opens the segment +112
    } else {
      lay.skip("open");  // the open's call
    }
    g::pc(lay.at("reload"));
    lay.run("reload");
  } else {
    lay.skip("start_state", "reload");  // the segment start
  }
  g::pc(lay.at("direction_test"));
  lay.run("direction_test");
  if ((g::rd32(rec + PR_STATE) & kStateSegmentBit) != 0) {
    // Direction: the default from +880, then the direction-given bits.
    lay.lead("stand");
    if (!gx::call_args(kStandRoutine, lay.site("stand", 1), 1, rec)) return;
    const u32 v = g::rd32(rec + PR_STATE);
    lay.run("bits_test");
    if ((v & kStateDirectionBit) != 0) {
      g::wr32(rec + PR_STATE, v & ~kStateFrameHoldBit);
      lay.run("hold_clear");
      if ((v & kStateReverseBit) != 0) {
        g::wr32(rec + PR_STATE, (v & ~kStateFrameHoldBit) | kStateCountDownBit);
        lay.run("reverse");
        lay.run("past_forward");
        lay.skip("forward");  // the forward clear
      } else {
        lay.skip("reverse", "past_forward");  // the reverse and its jump
        g::pc(lay.at("forward"));
        lay.lead("forward");
        state_and(rec, ~kStateCountDownBit);
      }
    } else {
      lay.skip("hold_clear", "forward");  // the bits' stores
    }
  } else {
    lay.skip("stand", "forward");  // the direction
  }
  // Frame counter.
  g::pc(lay.at("counter_test"));
  const u32 st = g::rd32(rec + PR_STATE);
  lay.run("counter_test");
  if ((st & kStateFrameHoldBit) == 0) {
    lay.run("direction_of");
    if ((st & kStateCountDownBit) != 0) {
      const u16 f = u16(g::rd16(rec + PR_TRACK_POS) - 1);
      g::wr16(rec + PR_TRACK_POS, f);
      lay.run("down");
      if (s16(f) < 0) {
        g::wr16(rec + PR_TRACK_POS, 0);
        lay.run("floor");
      } else {
        lay.skip("floor");
      }
      lay.run("past_up");         // the jump over the count up
      lay.skip("up", "ceiling");  // the count up
    } else {
      lay.skip("down", "past_up");  // the count down and its jump
      g::pc(lay.at("up"));
      const u16 f = u16(g::rd16(rec + PR_TRACK_POS) + 1);
      g::wr16(rec + PR_TRACK_POS, f);
      const s32 limit = g::rds16(rec + PR_TRACK_LEN);
      lay.run("up");
      if (s16(f) >= limit) {
        g::wr16(rec + PR_TRACK_POS, u16(limit - 1));
        lay.run("ceiling");
      } else {
        lay.skip("ceiling");
      }
    }
  } else {
    lay.skip("direction_of", "ceiling");  // the count
  }
  // End flag.
  g::pc(lay.at("end_clear"));
  const u32 v = g::rd32(rec + PR_STATE);
  g::wr32(rec + PR_STATE, v & ~kStateEndBit);
  lay.run("end_clear");
  if ((v & kStateSegmentBit) != 0) {
    lay.skip("next_test", "condition_set");  // the idle track's end tests
    lay.run("segment_end_test");
    if ((v & kStateEndAtOnceBit) != 0) {
      lay.lead("at_once");
      state_or(rec, kStateEndBit);
      lay.run("past_frames");                 // the jump over the frames' test
      lay.skip("frames_test", "frames_set");  // the frames' test and set
    } else {
      lay.skip("at_once", "past_frames");  // the set at once and its jump
      g::pc(lay.at("frames_test"));
      const u32 now = g::rd32(rec + PR_STATE);
      const s32 frame = g::rds16(rec + PR_TRACK_POS);
      lay.run("frames_test");
      const bool end = (now & kStateReverseBit) != 0 ? frame == 0 : frame >= g::rds16(rec + PR_TRACK_LEN) - 1;
      if (end) {
        lay.lead("frames_set");
        state_or(rec, kStateEndBit);
      } else {
        lay.skip("frames_set");  // the end's set
      }
    }
    g::pc(lay.at("past_idle"));
    lay.run("past_idle");  // the jump over the idle track's tests
  } else {
    lay.skip("segment_end_test", "past_idle");  // the segment's end tests
    g::pc(lay.at("next_test"));
    lay.run("next_test");
    if (g::rds16(rec + PR_NEXT_TRACK) == -1 && g::rds16(rec + PR_TRACK_POS) >= g::rds16(rec + PR_TRACK_LEN) - 1) {
      lay.lead("next_set");
      state_or(rec, kStateEndBit);
    } else {
      lay.skip("next_set");  // the end's set
    }
    g::pc(lay.at("condition_test"));
    lay.run("condition_test");
    if ((g::rd32(rec + PR_FLAGS) & kDoneByConditionBit) != 0) {
      lay.lead("condition_set");
      state_or(rec, kStateEndBit);
    } else {
      lay.skip("condition_set");  // the end's set
    }
  }
  // Positioning.
  g::pc(lay.at("positioning_test"));
  lay.run("positioning_test");
  bool positioned = false;
  if ((g::rd32(rec + PR_STATE) & kStateSegmentBit) != 0) {
    lay.skip("idle_test", "idle_call");  // the idle behaviour's routine
    lay.run("segment_test");
    if (g::rd32(rec + PR_SEGMENT_OBJECT) != 0xFFFFFFFFu) {
      const u32 routine = g::rd32(rec + PR_SEGMENT_ROUTINE);
      g::r(g::A0, rec);
      lay.run("segment_arg");
      lay.lead("segment_call");
      g::pc(lay.site("segment_call"));
      if (!g::call_ptr(routine)) return;  // the segment's per-frame routine
      positioned = true;
    } else {
      lay.skip("segment_arg", "segment_call");  // the segment routine's call
    }
    g::pc(lay.at("past_idle_routine"));
    lay.run("past_idle_routine");  // the jump over the idle behaviour
  } else {
    lay.skip("segment_test", "past_idle_routine");  // the segment's routine
    g::pc(lay.at("idle_test"));
    lay.run("idle_test");
    const u32 object = g::rd32(rec + PR_IDLE_OBJECT);
    if (object != 0xFFFFFFFFu) {
      const u32 table = g::rd32(object);
      const u32 routine = g::rd32(table + 4);
      g::r(g::A0, rec);
      lay.run("idle_arg");
      lay.lead("idle_call");
      g::pc(lay.site("idle_call"));
      if (!g::call_ptr(routine)) return;  // the idle behaviour's per-frame routine
      positioned = true;
    } else {
      lay.skip("idle_arg", "idle_call");  // the idle routine's call
    }
  }
  if (!positioned) {
    g::pc(lay.at("own"));
    lay.lead("own");
    end_mirror(rec);
    const s32 frame = g::rds16(rec + PR_TRACK_POS);
    g::charge(2);
    if (!gx::call4(kTrackEval, lay.site("own", 8 + 2 + 4), u32(frame), rec + PR_TRACK, rec, rec + PR_ANGLES)) return;
  } else {
    lay.skip("own");  // the track's own positioning
  }
  // Countdown, and the advance bound.
  g::pc(lay.at("countdown_test"));
  const s16 count = g::rds16(rec + PR_COUNTDOWN);
  lay.run("countdown_test");
  if (count >= -29) {
    g::wr16(rec + PR_COUNTDOWN, u16(count - 1));
    lay.run("countdown");
  } else {
    lay.skip("countdown");  // the count's step
  }
  g::wr32(rec + PR_ADVANCE_BOUND, 0xFFFFFFFFu);
  lay.run("end");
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
