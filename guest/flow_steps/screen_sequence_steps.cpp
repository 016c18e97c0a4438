// Screen-sequence flow steps: the step that starts the screen sequence
// (alternating its parameter from run to run; two linked cabinets start it
// with opposite parameters) and hands over to the next step at once, and the
// two steps that wait for the sequence to play out.
#include "guest/flow_steps/flow_steps.h"

using namespace flow_steps;

namespace {

constexpr s8 kParityStep = 16;

// A wait step's own steps, from the frame's end on (an estimate): the
// pause's test 4, the fade's stop, the sequence's step, its result kept 2,
// the leave wish's input, the result's and the end request's tests 5, the
// flow's next step 12 and the state step's call; each routine lays its
// frame before them and its frame's end after.
constexpr gx::step kWaitSteps[] = {{.name = "pause_test", .words = 4}, {.name = "fade", .words = 2},
                                   {.name = "sequence", .words = 2},   {.name = "result", .words = 2},
                                   {.name = "leave", .words = 2},      {.name = "result_test", .words = 5},
                                   {.name = "next", .words = 12},      {.name = "state_step", .words = 3}};

// The wait step's frame: the sequence's frame, and the flow moves on once
// it has played out, is not running or the dispatcher asks.
template <class Lay>
void wait_frame(Lay lay, gx::frame& fr) {
  g::pc(lay.at("pause_test"));
  lay.run("pause_test");
  if (g::rds16(kPause) != 0) {
    if (!call0(kFadeStop, lay.site("fade"))) return;
  } else {
    lay.skip("fade");
  }
  if (!call0(kSequenceStep, lay.site("sequence"))) return;
  g::pc(lay.at("result"));
  const s32 r = g::rs(g::V0);
  lay.run("result");
  if (!call0(kLeaveWishInput, lay.site("leave"))) return;
  g::pc(lay.at("result_test"));
  lay.run("result_test");
  if (r != 0 || g::rds16(kEndRequest) != 0)
    next_step(lay.at("next"));
  else
    lay.skip("next");
  if (!call1(kStateStep, lay.site("state_step", 1), 9)) return;
  g::pc(lay.at("end"));
  lay.run("end");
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
constexpr gx::step kStartSteps[] = {
    {.name = "frame", .words = 2},  {.name = "reset_test", .words = 3},   {.name = "clear", .words = 2},
    {.name = "raster", .words = 4}, {.name = "bands", .words = 3},        {.name = "stop_sounds", .words = 2},
    {.name = "music", .words = 3},  {.name = "demo_sound", .words = 2},   {.name = "step_test", .words = 4},
    {.name = "parity", .words = 5}, {.name = "alternation", .words = 10}, {.name = "params", .words = 4},
    {.name = "start", .words = 2},  {.name = "flow", .words = 12},        {.name = "next_call", .words = 2},
    {.name = "end", .words = 3},    {.name = "return_pair", .words = 2}};
constexpr gx::layout kStart = gx::lay_out({.first = 0x8001ABC0u, .last = 0x8001ACC0u}, kStartSteps);
GUEST_ROUTINE(8001ABC0, 8001ACC0) {
  constexpr gx::laid<kStart> lay;
  gx::frame fr(24, 16);
  lay.run("frame");
  g::pc(lay.at("reset_test"));
  lay.run("reset_test");
  if (g::rds16(kTextReset) == 0 && !call0(kClearPage, lay.site("clear"))) return;
  if (!gx::call_args(kRasterSplit, lay.site("raster", 2), 2, 0xFFFFFFFFu, 0)) return;
  if (!call1(kStatusBands, lay.site("bands", 1), 0)) return;
  if (!call0(kStopAllButCoin, lay.site("stop_sounds"))) return;
  if (!call1(kMusicSelect, lay.site("music", 1), 0xFFFFFFFFu)) return;
  if (!call0(kDemoSoundRule, lay.site("demo_sound"))) return;

  g::pc(lay.at("step_test"));
  u32 p;
  lay.run("step_test");
  if (s8(g::rd8(kFlowStep)) == kParityStep) {
    const u16 n = u16(g::rd16(kSequenceParity) + 1);
    g::wr16(kSequenceParity, n);
    p = n & 1u;
    lay.run("parity");
  } else {
    g::pc(lay.at("alternation"));
    const s16 n = s16((g::rds16(kCycleBit) + 1) & 1);
    g::wr16(kCycleBit, u16(n));
    p = g::rd32(kSide) != 0 ? u32(s32(n)) : u32(1 - s32(n));
    lay.run("alternation");
  }
  if (!gx::call_args(kSequenceParams, lay.site("params", 2), 2, p, 0)) return;
  if (!call0(kSequenceStart, lay.site("start"))) return;

  g::pc(lay.at("flow"));
  g::wr8(kFlowByte5, 0);
  g::wr32(kFlowFlags, g::rd32(kFlowFlags) & 0xF7FFFFFFu);
  const u8 step = u8(g::rd8(kFlowStep) + 1);
  g::wr8(kFlowStep, step);
  // The next step's routine, without the cycle's wrap.
  const u32 next = g::rd32(kSceneRoutines + 4u * u32(s32(s8(step))));
  lay.run("flow");
  g::pc(lay.at("next_call"));
  if (!g::call_ptr(next)) return;
  g::pc(lay.at("end"));
  lay.run("end");
  fr.pop();
  g::ret();
}

// Waits for the screen sequence: its frame 2, the wait, the frame's end 4.
constexpr gx::step kWaitFrameSteps[] = {{.name = "frame", .words = 2},
                                        {.part = kWaitSteps},
                                        {.name = "end", .words = 4},
                                        {.name = "return_pair", .words = 2}};
constexpr gx::layout kWait = gx::lay_out({.first = 0x8001ACC4u, .last = 0x8001AD60u}, kWaitFrameSteps);
GUEST_ROUTINE(8001ACC4, 8001AD60) {
  constexpr gx::laid<kWait> lay;
  gx::frame fr(24, 16);
  lay.run("frame");
  wait_frame(lay, fr);
}

// Waits for the screen sequence, marking the wait in the flow record that
// the other cabinet receives: its frame 2, the two stores 6, the wait, the
// frame's end 5 (the range runs on to the return's delay slot at
// 0x8001AE1C).
constexpr gx::step kMarkedWaitSteps[] = {{.name = "frame", .words = 2},
                                         {.name = "stores", .words = 6},
                                         {.part = kWaitSteps},
                                         {.name = "end", .words = 5},
                                         {.name = "return_pair", .words = 2}};
constexpr gx::layout kMarkedWait = gx::lay_out({.first = 0x8001AD64u, .last = 0x8001AE1Cu}, kMarkedWaitSteps);
GUEST_ROUTINE(8001AD64, 8001AE18) {
  constexpr gx::laid<kMarkedWait> lay;
  gx::frame fr(24, 16);
  lay.run("frame");
  g::pc(lay.at("stores"));
  g::wr8(kFlowByte8, 2);
  g::wr16(kFlowHalf6, 4);
  lay.run("stores");
  wait_frame(lay, fr);
}
