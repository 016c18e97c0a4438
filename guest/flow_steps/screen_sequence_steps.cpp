// Screen-sequence flow steps: the step that starts the screen sequence
// (alternating its parameter from run to run; two linked cabinets start it
// with opposite parameters) and hands over to the next step at once, and the
// two steps that wait for the sequence to play out.
#include "guest/flow_steps/flow_steps.h"

using namespace flow_steps;

namespace {

constexpr s8 kParityStep = 16;

// The wait step's frame from `at` on: the sequence's frame, and the flow
// moves on once it has played out, is not running or the dispatcher asks.
// `tail` is what of the member's words past the state machine's call its
// charges leave out (where they lie is not placed: an estimate).
void wait_frame(u32 at, gx::frame& fr, int tail) {
  g::pc(at);
  g::charge(3);
  if (g::rds16(kPause) != 0) {
    if (!call0(kFadeStop, at + 0x08)) return;
  } else {
    gx::skips(2);  // the fade's stop
  }
  if (!call0(kSequenceStep, at + 0x10)) return;
  g::pc(at + 0x18);
  const s32 r = g::rs(g::V0);
  g::charge(1);
  if (!call0(kLeaveWishInput, at + 0x1C)) return;
  g::pc(at + 0x24);
  g::charge(4);
  if (r != 0 || g::rds16(kEndRequest) != 0)
    next_step(at + 0x30);
  else
    gx::skips(4 + 6 + 2);  // the flow's next step
  if (!call1(kStateStep, at + 0x68, 9)) return;
  g::pc(at + 0x70);
  g::charge(3 + tail);
  fr.pop();
  g::ret();
}

}  // namespace

// Starts the screen sequence and runs the next step's routine in the same
// frame. At step 16 the parameter follows a run counter of its own; at any
// other step it alternates, mirrored on side 0 of a linked pair.
GUEST_ROUTINE(8001ABC0, 8001ACC0) {
  gx::frame fr(24, 16);
  g::pc(0x8001ABC8u);
  g::charge(3);
  if (g::rds16(kTextReset) == 0) {
    if (!call0(kClearPage, 0x8001ABD0u)) return;
  }
  if (!gx::call_args(kRasterSplit, 0x8001ABE0u, 2, 0xFFFFFFFFu, 0)) return;
  if (!call1(kStatusBands, 0x8001ABE8u, 0)) return;
  if (!call0(kStopAllButCoin, 0x8001ABF0u)) return;
  if (!call1(kMusicSelect, 0x8001ABF8u, 0xFFFFFFFFu)) return;
  if (!call0(kDemoSoundRule, 0x8001AC00u)) return;

  g::pc(0x8001AC08u);
  u32 p;
  g::charge(4);
  if (s8(g::rd8(kFlowStep)) == kParityStep) {
    const u16 n = u16(g::rd16(kSequenceParity) + 1);
    g::wr16(kSequenceParity, n);
    p = n & 1u;
    g::charge(5);
  } else {
    g::pc(0x8001AC30u);
    const s16 n = s16((g::rds16(kCycleBit) + 1) & 1);
    g::wr16(kCycleBit, u16(n));
    p = g::rd32(kSide) != 0 ? u32(s32(n)) : u32(1 - s32(n));
    g::charge(10);
  }
  if (!gx::call_args(kSequenceParams, 0x8001AC6Cu, 2, p, 0)) return;
  if (!call0(kSequenceStart, 0x8001AC74u)) return;

  g::pc(0x8001AC7Cu);
  g::wr8(kFlowByte5, 0);
  g::wr32(kFlowFlags, g::rd32(kFlowFlags) & 0xF7FFFFFFu);
  const u8 step = u8(g::rd8(kFlowStep) + 1);
  g::wr8(kFlowStep, step);
  // The next step's routine, without the cycle's wrap.
  const u32 next = g::rd32(kSceneRoutines + 4u * u32(s32(s8(step))));
  g::charge(14);
  g::pc(0x8001ACA8u);
  if (!g::call_ptr(next)) return;
  g::pc(0x8001ACB0u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Waits for the screen sequence.
GUEST_ROUTINE(8001ACC4, 8001AD60) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame
  wait_frame(0x8001ACCCu, fr, 4);
}

// Waits for the screen sequence, marking the wait in the flow record that
// the other cabinet receives.
GUEST_ROUTINE(8001AD64, 8001AE18) {
  gx::frame fr(24, 16);
  g::pc(0x8001AD6Cu);
  g::wr8(kFlowByte8, 2);
  g::wr16(kFlowHalf6, 4);
  g::charge(6);  // the frame and the two stores
  wait_frame(0x8001AD7Cu, fr, 7);
}
