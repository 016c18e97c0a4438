// Top-level mode 15, the screen sequence between plays: its start (sound,
// display and 3D view set up, the swept angle's range drawn at random, the
// sequence's words prepared at step 0) and its frame (the other cabinet's
// frame taken in, the slowly swept second rotation with a small jitter, the
// step routine, the 3D frame closed, the exit code, this cabinet's frame).
#include "guest/start_screens/start_screens.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

using namespace start_screens;

namespace {

using prog::kStopAllButCoin;
using prog::kBackdrop;  // (colour)
using prog::kProjection;
using prog::kProjection2;
using prog::kLightColour;
using prog::kDepthFade;
using prog::kRandomByte;   // v0 = random byte
using prog::kRasterSplit;  // (line, word)
using prog::kStatusBands;
using prog::kDisplayBits;  // (a, b)
using prog::kFadeDown;
using prog::kMusicSelect;
using prog::kAimReset;
using object_pool::kInit;
using prog::kLightSetup;  // (scale, a, b, c), +16 selector, +20
using prog::kFrameEnd3d;

using prog::kSwitchHeld;                    // halfword
using prog::kLinkFrameCounter;              // halfword
using prog::kSoundEnable;                   // halfword
constexpr u32 kSweepDivisor = 0x802BF890u;  // single
using prog::kSineTable;                     // Q14 halfwords, uncached view

// v0's low byte after a random draw.
bool random_byte(u32 site, u32* byte) {
  if (!g::call(kRandomByte, site)) return false;
  g::pc(site + 8);
  *byte = g::r(g::V0) & 0xFFu;
  g::charge(1);
  return true;
}

}  // namespace

GUEST_ROUTINE(800210D0, 80021278) {
  // Each call's last argument load sits in its jal's delay slot, charged
  // with the call: the moves charged are the loads before the jal. Where the
  // calls stand is an estimate, laid out from these words, word after word.
  gx::frame fr(32, 24);
  // 1. Sounds stopped, page cleared, colour black.
  g::charge(2);
  if (!g::call(kStopAllButCoin, 0x800210D8u)) return;
  if (!g::call(kClearPage, 0x800210E0u)) return;
  if (!gx::call_args(kBackdrop, 0x800210E8u, 0, 0)) return;
  // 2. The 3D set-up.
  g::pc(0x800210F0u);
  g::wr32(g::r(g::SP) + 16, 0);  // the stack words stored from the zero register
  g::wr32(g::r(g::SP) + 20, 0);
  g::charge(2);
  if (!gx::call_args(kProjection, 0x80021104u, 3, 1440, 320, 240, u32(-700))) return;
  if (!gx::call_args(kProjection2, 0x80021114u, 2, 0, 0, 0)) return;
  if (!gx::call_args(kViewRotation, 0x80021128u, 3, 0, 0, 0, 4)) return;
  if (!gx::call_args(kSetViewOrigin, 0x80021138u, 2, 0, 0, 0)) return;
  if (!gx::call_args(kRotationSelect, 0x80021140u, 0, 2)) return;
  if (!gx::call_args(kLightColour, 0x8002114Cu, 1, 0x00FFFFFFu)) return;
  if (!gx::call_args(kDepthFade, 0x80021164u, 4, 3, 0, 0x00FFFFFFu, 0)) return;  // the colour in two
  // 3. The swept angle's range.
  u32 r;
  if (!random_byte(0x8002116Cu, &r)) return;
  g::wr32(kSweepHigh, r + 0x9780u);
  g::charge(3);
  if (!random_byte(0x80021184u, &r)) return;
  g::wr32(kSweepLow, r - 4224u);
  g::wr16(kSweepPhase, 0);
  g::charge(4);
  // 4. The display.
  if (!gx::call_args(kSetTextMode, 0x800211A0u, 0, 4)) return;
  if (!gx::call_args(kK5m1Reg2A, 0x800211A8u, 0, 255)) return;
  if (!gx::call_args(kRasterSplit, 0x800211B4u, 1, u32(-1), 0)) return;
  if (!gx::call_args(kStatusBands, 0x800211BCu, 0, 0)) return;
  if (!gx::call_args(kDisplayBits, 0x800211C8u, 1, 1, 1)) return;
  if (!gx::call_args(kFadeDown, 0x800211D4u, 1, kFadeColour, 2)) return;
  // 5. The sound.
  if (!g::call(kStopAllButCoin, 0x800211DCu)) return;
  if (!gx::call_args(kMusicSelect, 0x800211E4u, 0, 257)) return;
  // 6. The sequence's words.
  g::pc(0x800211ECu);
  g::wr16(kSoundEnable, 1);
  g::wr32(kExitCode, 0);
  g::wr32(kAimMode, 1);
  g::charge(5);  // the 1 loaded once for both
  if (!g::call(kAimReset, 0x80021200u)) return;
  if (!gx::call_args(kAimStep, 0x80021208u, 0, 0)) return;
  if (!g::call(kInit, 0x80021210u)) return;
  g::pc(0x80021218u);
  g::wr32(kCountdown, 900);
  g::wr32(kStepWord, 0);
  g::wr32(kSubMode, 0);
  g::wr32(kClosingFlag, 0);
  g::wr32(kClosingCount, u32(kClosingStart));
  g::wr32(kAdjustFlag, 0);
  g::charge(14);
  if ((g::rd16(kSwitchHeld) & 0x0180u) == 0x0180u) {
    g::wr32(kAdjustFlag, 1);
    g::charge(2);
  }
  g::wr32(kSequenceFrame, g::rd16(kLinkFrameCounter));
  g::wr32(kTopMode, 15);
  g::charge(4);
  // 7. The first frame.
  if (!g::call(kModeFrame, 0x80021268u)) return;
  g::charge(1);  // ra reloaded; sp restored in the return's delay slot
  fr.pop();
  g::ret();
}

// The steps' words are estimates (only the range is given): the frame 2
// (sp, ra), the sweep's loads and the sine's index 14, the swept angle's
// float steps 14, each jitter byte's mask 1, the light's stack argument and
// its own words 3 with its five argument moves, the step word's load and test
// 4, its reset 2, the step routine's load 4, the frame copy 6, the counter's
// step 3, the exit code's test 4, each mode's load 1 and their store 1, the
// close 3; with the calls' pairs and the return's they are the whole range,
// so that every call stands where the words before it put it.
constexpr gx::step kSequenceSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "receive_call", .fixed = 2}, {.name = "sweep", .words = 14},    {.name = "angle", .words = 14},
    {.name = "jitter_1", .fixed = 2 + 1},                                     // its pair and the byte's mask
    {.name = "jitter_2", .fixed = 2 + 1}, {.name = "light", .words = 3 + 5},  // the call's five argument moves
    {.name = "light_call", .fixed = 2},   {.name = "step_test", .words = 4}, {.name = "step_reset", .words = 2},
    {.name = "step_load", .words = 4},    {.name = "step_call", .fixed = 2}, {.name = "frame_end_call", .fixed = 2},
    {.name = "copy", .words = 6},         {.name = "count", .words = 3},     {.name = "exit_test", .words = 4},
    {.name = "load_7", .words = 1},       {.name = "load_5", .words = 1},    {.name = "mode_store", .words = 1},
    {.name = "send_call", .fixed = 2},    {.name = "close", .words = 3},     {.name = "return", .fixed = 2},
};
constexpr gx::layout kSequence = gx::lay_out({.first = 0x8002127Cu, .last = 0x800213CCu}, kSequenceSteps);

GUEST_ROUTINE(8002127C, 800213CC) {
  constexpr gx::laid<kSequence> lay;
  gx::frame fr(32, 24);
  lay.run("frame");
  if (!g::call(kLinkReceive, lay.at("receive_call"))) return;
  // The swept angle: one turn of the sine every 512 frames, scaled between
  // the range's ends.
  g::pc(lay.at("sweep"));
  const u32 f = g::rd32(kSequenceFrame);
  g::wr16(kSweepPhase, u16(f * 128u));
  const s32 sine = g::rds16(kSineTable + (f & 0x1FFu) * 256u);
  const s32 high = g::rds32(kSweepHigh);
  const s32 low = g::rds32(kSweepLow);
  lay.run("sweep");
  g::pc(lay.at("angle"));
  const g::fs t0 = g::fs::cvt(sine + 0x4000);
  g::fs x = t0 * g::fs::cvt(s32(u32(high) - u32(low)));
  x = x / g::rdf(kSweepDivisor);
  x = x + g::fs::cvt(low);
  const s16 angle = s16(g::fs::trunc(x));
  lay.run("angle");
  // The jitter.
  u32 j1, j2;
  if (!random_byte(lay.at("jitter_1"), &j1)) return;
  if (!random_byte(lay.at("jitter_2"), &j2)) return;
  g::pc(lay.at("jitter_2") + 8);
  g::wr32(g::r(g::SP) + 20, 192);
  lay.lead("light", 3);
  if (!gx::call5(kLightSetup, lay.at("light_call"), 2560, u32(s32(angle)), j1 - 128u, j2 - 128u, 4)) return;
  // The step routine.
  g::pc(lay.at("step_test"));
  u32 step = g::rd32(kStepWord);
  lay.run("step_test");
  const bool past = step >= kSteps;
  if (past) {
    g::wr32(kStepWord, 0);
    step = 0;
  }
  lay.run_if(past, "step_reset");  // the step word's reset
  const u32 routine = g::rd32(kStepTable + 4 * step);
  lay.run("step_load");
  g::pc(lay.at("step_call"));
  if (!g::call_ptr(routine)) return;
  if (!g::call(kFrameEnd3d, lay.at("frame_end_call"))) return;
  // The frame counter's copy for the other cabinet; the counter holds while
  // paused.
  g::pc(lay.at("copy"));
  g::wr32(kFrameCopy, g::rd32(kSequenceFrame));
  lay.run("copy");
  const bool counts = g::rds16(kPause) == 0;
  if (counts) g::wr32(kSequenceFrame, g::rd32(kSequenceFrame) + 1);
  lay.run_if(counts, "count");  // the counter's step
  // The exit code: 3 gives mode 7, any other non-zero code mode 5. Each
  // mode's load is its own word, the store they share (an estimate: the
  // range leaves room for no more).
  g::pc(lay.at("exit_test"));
  const u32 code = g::rd32(kExitCode);
  lay.run("exit_test");
  if (code == 3) {
    g::wr32(kTopMode, 7);
    lay.run("load_7");
    lay.skip("load_5");
    lay.run("mode_store");
  } else if (code != 0) {
    g::wr32(kTopMode, 5);
    lay.skip("load_7");
    lay.run("load_5");
    lay.run("mode_store");
  } else {
    lay.skip("load_7", "mode_store");  // both loads and the mode's store
  }
  if (!g::call(kLinkSend, lay.at("send_call"))) return;
  lay.run("close");
  fr.pop();
  g::ret();
}
