// Screen-sequence flow steps: the step that starts the screen sequence
// (alternating its parameter from run to run; two linked cabinets start it
// with opposite parameters) and hands over to the next step at once, and the
// two steps that wait for the sequence to play out.
#include "guest/flow_steps/flow_steps.h"

using namespace flow_steps;

namespace {

constexpr s8 kParityStep = 16;

// The words of a wait step's own steps (an estimate), each holding its
// share of the step's words that no step names.
struct wait_words {
  int pause_test;   // the pause's test, before the fade's stop
  int result;       // the sequence step's result kept
  int result_test;  // its test and the end request's
  int end;          // the frame's end
};

// The wait step's frame from `c` on: the sequence's frame, and the flow
// moves on once it has played out, is not running or the dispatcher asks.
void wait_frame(cursor c, gx::frame& fr, const wait_words& w) {
  c.at();
  c.run(w.pause_test);
  if (g::rds16(kPause) != 0) {
    if (!call0(kFadeStop, c.site())) return;
  } else {
    c.left_out(2);  // the fade's stop
  }
  if (!call0(kSequenceStep, c.site())) return;
  c.at();
  const s32 r = g::rs(g::V0);
  c.run(w.result);
  if (!call0(kLeaveWishInput, c.site())) return;
  c.at();
  c.run(w.result_test);
  if (r != 0 || g::rds16(kEndRequest) != 0) {
    next_step(c.a);
    c.over(4 + 6 + 2);
  } else {
    c.left_out(4 + 6 + 2);  // the flow's next step
  }
  if (!call1(kStateStep, c.site(1), 9)) return;
  c.at();
  g::charge(w.end);
  fr.pop();
  g::ret();
}

}  // namespace

// Starts the screen sequence and runs the next step's routine in the same
// frame. At step 16 the parameter follows a run counter of its own; at any
// other step it alternates, mirrored on side 0 of a linked pair.
//
// The words of its steps (an estimate; the range's 65 words hold no others):
// the frame 2, the reset flag's test 3 and the clear's call, the five calls
// that set the screen and the sound up, the step's test 4, the run
// counter's parity 5 or the alternation 10, the sequence's two calls, the
// flow's stores and the next routine's address 12 and its call, the frame's
// end 3 and the return. The two sides of the step's test are laid one after
// the other; the side a path takes jumps over the other.
GUEST_ROUTINE(8001ABC0, 8001ACC0) {
  constexpr int kParity = 5, kAlternation = 10;
  cursor c{0x8001ABC0u};
  gx::frame fr(24, 16);
  c.run(2);  // the frame
  c.at();
  c.run(3);
  if (g::rds16(kTextReset) == 0) {
    if (!call0(kClearPage, c.site())) return;
  } else {
    c.over(2);  // the clear's call
  }
  if (!gx::call_args(kRasterSplit, c.site(2), 2, 0xFFFFFFFFu, 0)) return;
  if (!call1(kStatusBands, c.site(1), 0)) return;
  if (!call0(kStopAllButCoin, c.site())) return;
  if (!call1(kMusicSelect, c.site(1), 0xFFFFFFFFu)) return;
  if (!call0(kDemoSoundRule, c.site())) return;

  c.at();
  u32 p;
  c.run(4);
  if (s8(g::rd8(kFlowStep)) == kParityStep) {
    const u16 n = u16(g::rd16(kSequenceParity) + 1);
    g::wr16(kSequenceParity, n);
    p = n & 1u;
    c.run(kParity);
    c.over(kAlternation);
  } else {
    c.over(kParity);
    c.at();
    const s16 n = s16((g::rds16(kCycleBit) + 1) & 1);
    g::wr16(kCycleBit, u16(n));
    p = g::rd32(kSide) != 0 ? u32(s32(n)) : u32(1 - s32(n));
    c.run(kAlternation);
  }
  if (!gx::call_args(kSequenceParams, c.site(2), 2, p, 0)) return;
  if (!call0(kSequenceStart, c.site())) return;

  c.at();
  g::wr8(kFlowByte5, 0);
  g::wr32(kFlowFlags, g::rd32(kFlowFlags) & 0xF7FFFFFFu);
  const u8 step = u8(g::rd8(kFlowStep) + 1);
  g::wr8(kFlowStep, step);
  // The next step's routine, without the cycle's wrap.
  const u32 next = g::rd32(kSceneRoutines + 4u * u32(s32(s8(step))));
  c.run(12);
  c.at();
  if (!g::call_ptr(next)) return;
  c.over(2);  // the call's pair
  c.at();
  g::charge(3);
  fr.pop();
  g::ret();
}

// Waits for the screen sequence.
GUEST_ROUTINE(8001ACC4, 8001AD60) {
  cursor c{0x8001ACC4u};
  gx::frame fr(24, 16);
  c.run(2);  // the frame
  wait_frame(c, fr, {.pause_test = 4, .result = 2, .result_test = 5, .end = 4});
}

// Waits for the screen sequence, marking the wait in the flow record that
// the other cabinet receives.
GUEST_ROUTINE(8001AD64, 8001AE18) {
  cursor c{0x8001AD64u};
  gx::frame fr(24, 16);
  c.run(2);  // the frame
  c.at();
  g::wr8(kFlowByte8, 2);
  g::wr16(kFlowHalf6, 4);
  c.run(6);  // the two stores
  wait_frame(c, fr, {.pause_test = 4, .result = 2, .result_test = 5, .end = 5});
}
