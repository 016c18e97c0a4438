// The continue prompt's countdown: the per-frame step that counts the flow's
// frames, the aim delay and the frames left to decide; the display of the
// seconds left as two large digits with a turning ring of colours; and the
// receiver that takes the other linked cabinet's countdown when it is longer.
#include "guest/continue_flow/continue_flow.h"

using namespace continue_flow;

// Countdown step: v0 = 1 while paused or stopped, else the frames left after
// this frame's count.
GUEST_ROUTINE(800165B8, 80016694) {
  g::pc(0x800165B8u);
  const bool paused = g::rds16(kPause) != 0;
  g::charge(3);
  if (!paused) {
    g::wr32(kFlowFrames, g::rd32(kFlowFrames) + 1);
    s32 delay = g::rds32(kAimDelay);
    g::charge(6);
    if (delay > 0) {
      --delay;
      g::wr32(kAimDelay, u32(delay));
      g::charge(4);
      if (delay == 0) {
        g::wr32(kAimMode, 1);
        g::charge(2);
      } else {
        gx::skips(2);  // the aim mode's store
      }
    } else {
      gx::skips(4 + 2);  // the delay's count
    }
  } else {
    gx::skips(6 + 4 + 2);  // the frame count and the delay's count
  }
  g::charge(4);
  if (g::rds32(kLinkStatus) == LINK_OTHER_OUT) {
    g::wr32(kCountdown, u32(kCountdownStart));
    g::charge(2);
  } else {
    gx::skips(2);  // the countdown's hold
  }
  g::charge(3);
  if (paused || g::rd32(kCountdownStopped) != 0) {
    g::r(g::V0, 1);
    g::charge(3);
    gx::skips(7 + 12 + 3 + 2 + 3);  // the rest of the count
    g::ret();
    return;
  }
  gx::skips(3);  // the early result
  s32 left = g::rds32(kCountdown);
  // The countdown's load and the skip input's three tests (the split
  // between the steps is an estimate).
  g::charge(7);
  // A skip input jumps to the last frame of the previous whole second while
  // the skip is enabled and one to eighteen whole seconds are left.
  if ((g::rd16(kSwitchNew) & kSkipInput) != 0 && u32(left) - 60u < 1020u && g::rds32(kSkipEnable) == 1) {
    left = 60 * (left / 60 - 1) + 59;
    gx::host_divides(1);  // by 60
    g::charge(35 * 1);
    g::wr32(kCountdown, u32(left));
    g::charge(12);
  } else {
    gx::skips(12);  // the jump to the previous second
  }
  g::charge(3);
  if (left > 0) {
    --left;
    g::wr32(kCountdown, u32(left));
    g::charge(2);
  } else {
    gx::skips(2);  // the count's step
  }
  g::r(g::V0, u32(left));
  g::charge(3);
  g::ret();
}

// Countdown display, a0 = frames left: the frame, the tens and units of the
// seconds and the colour ring turned one place every 5 frames; a blank area
// while the other cabinet's player is not in the prompt.
GUEST_ROUTINE(80016448, 800165B4) {
  gx::frame fr(32, 24);
  const s32 f = g::rs(g::A0);
  g::charge(4);
  // The split between the steps is an estimate: the digits' side 21 words
  // beyond its charges below.
  if (g::rds32(kLinkStatus) == LINK_OTHER_OUT) {
    gx::skips(16 + 21 + 10 + 5 + 3 + 21);  // the digits and the ring
    if (!fill_tile(0x8001646Cu, 15, 9, kBlank, 10, 10)) return;
    g::charge(3);
    fr.pop();
    g::ret();
    return;
  }
  const s32 tens = f / 600;
  const s32 seconds = f / 60;
  const s32 units = seconds - 10 * tens;
  gx::host_divides(2);  // by 600 and by 60
  g::charge(35 * 2);
  g::charge(16 + 21);
  gx::skips(7 + 3);  // the blank area with its own exit
  if (!block(0x80016500u, 15, 9, kCountdownFrame, 10, 10)) return;
  if (!block(0x8001651Cu, 17, 12, kDigits + 12u * u32(tens), 3, 4)) return;
  if (!block(0x80016538u, 20, 12, kDigits + 12u * u32(units), 3, 4)) return;
  const s32 turn = 11 - (f - 60 * seconds) / 5;
  gx::host_divides(1);  // by 5
  g::charge(35 * 1);
  g::charge(10);
  if (!gx::call_args(kPaletteRotate, 0x80016574u, 3, kRingFirst, kRingLast, u32(turn))) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Countdown from the other cabinet (link command 0x70), a0 = its value:
// taken while the local record is in the flow, both players are in the
// prompt and the value is at least 16 frames above the own countdown.
GUEST_ROUTINE(80016E28, 80016E88) {
  g::pc(0x80016E28u);
  const s32 v = g::rs(g::A0);
  const u32 rec = local_record();
  // The split between the steps is an estimate: the first test 8, its own
  // return's words 2, the second test 4, the third 5, the store 4.
  g::charge(8);
  if ((g::rd32(rec + PR_FLAGS) & kFlowBit) == 0) {
    g::charge(2);
    gx::skips(4 + 5 + 4);  // the other two tests and the store
    g::ret();
    return;
  }
  gx::skips(2);  // the first test's return
  g::charge(4);
  if (g::rds32(kLinkStatus) != LINK_BOTH_IN) {
    gx::skips(5 + 4);  // the third test and the store
    g::ret();
    return;
  }
  g::charge(5);
  if (v < s32(g::rd32(kCountdown) + 16u)) {
    gx::skips(4);  // the store
    g::ret();
    return;
  }
  g::wr32(kCountdown, u32(v));
  g::charge(4);
  g::ret();
}
