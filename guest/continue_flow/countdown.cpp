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
      }
    }
  }
  g::pc(0x80016600u);
  g::charge(4);
  if (g::rds32(kLinkStatus) == LINK_OTHER_OUT) {
    g::wr32(kCountdown, u32(kCountdownStart));
    g::charge(2);
  }
  g::pc(0x80016614u);
  g::charge(3);
  if (paused || g::rd32(kCountdownStopped) != 0) {
    g::r(g::V0, 1);
    g::charge(3);
    g::ret();
    return;
  }
  g::pc(0x8001662Cu);
  s32 left = g::rds32(kCountdown);
  g::charge(6);
  // A skip input jumps to the last frame of the previous whole second while
  // the skip is enabled and one to eighteen whole seconds are left.
  if ((g::rd16(kSwitchNew) & kSkipInput) != 0 && u32(left) - 60u < 1020u && g::rds32(kSkipEnable) == 1) {
    left = 60 * (left / 60 - 1) + 59;
    gx::host_divides(1);  // by 60
    g::charge(35 * 1);
    g::wr32(kCountdown, u32(left));
    g::charge(12);
  }
  g::pc(0x80016670u);
  g::charge(3);
  if (left > 0) {
    --left;
    g::wr32(kCountdown, u32(left));
    g::charge(2);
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
  g::pc(0x80016450u);
  const s32 f = g::rs(g::A0);
  g::charge(4);
  if (g::rds32(kLinkStatus) == LINK_OTHER_OUT) {
    if (!fill_tile(0x80016474u, 15, 9, kBlank, 10, 10)) return;
    g::pc(0x800165A4u);
    g::charge(3);
    fr.pop();
    g::ret();
    return;
  }
  g::pc(0x80016480u);
  const s32 tens = f / 600;
  const s32 seconds = f / 60;
  const s32 units = seconds - 10 * tens;
  gx::host_divides(2);  // by 600 and by 60
  g::charge(35 * 2);
  g::charge(16);
  if (!block(0x800164DCu, 15, 9, kCountdownFrame, 10, 10)) return;
  if (!block(0x80016504u, 17, 12, kDigits + 12u * u32(tens), 3, 4)) return;
  if (!block(0x8001652Cu, 20, 12, kDigits + 12u * u32(units), 3, 4)) return;
  g::pc(0x80016534u);
  const s32 turn = 11 - (f - 60 * seconds) / 5;
  gx::host_divides(1);  // by 5
  g::charge(35 * 1);
  g::charge(10);
  if (!gx::call_args(kPaletteRotate, 0x80016590u, 3, kRingFirst, kRingLast, u32(turn))) return;
  g::pc(0x800165A4u);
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
  g::charge(8);
  if ((g::rd32(rec + PR_FLAGS) & kFlowBit) == 0) {
    g::charge(2);
    g::ret();
    return;
  }
  g::pc(0x80016E50u);
  g::charge(4);
  if (g::rds32(kLinkStatus) != LINK_BOTH_IN) {
    g::ret();
    return;
  }
  g::pc(0x80016E64u);
  g::charge(5);
  if (v < s32(g::rd32(kCountdown) + 16u)) {
    g::ret();
    return;
  }
  g::pc(0x80016E7Cu);
  g::wr32(kCountdown, u32(v));
  g::charge(3);
  g::ret();
}
