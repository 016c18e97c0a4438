// The game-state screen of scenes 12 and 13: a held black screen with the
// status bands over which one game state runs; the picture fades in while
// the state reports progress and the cycle returns to scene 8 when it ends.
#include "guest/screen_sequence/screen_sequence.h"

using namespace screen_sequence;

// Set-up (scene 12): black screen, status bands, the game state started.
GUEST_ROUTINE(8001A2A8, 8001A37C) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame: sp moved, ra stored (an estimate of the split)
  if (!text_page(0x8001A2B0u)) return;
  if (!const_call(kK5m1Reg2A, 0x8001A2D8u, {0})) return;
  if (!const_call(kBackdrop, 0x8001A2E0u, {0})) return;
  if (!const_call(kFadeDown, 0x8001A2ECu, {kFadeBlack, 0x2000})) return;
  if (!const_call(kStatusBands, 0x8001A2F4u, {1})) return;
  if (!const_call(kRasterSplit, 0x8001A300u, {u32(-1), 0})) return;
  if (!const_call(kDisplayBits, 0x8001A30Cu, {1, 1})) return;
  if (!family_sound(0x8001A314u)) return;
  if (!g::call(kStateStart, 0x8001A32Cu)) return;
  if (!const_call(kSetWindow, 0x8001A340u, {20, 6, 19, 8})) return;
  g::wr32(kStateResult, 0);
  g::wr32(kStateBefore, 0);
  g::wr8(kOwnBlock + REC_PRIVATE, 0);
  set_scene(13);
  g::charge(5);
  if (!g::call(kGameStateStep, 0x8001A364u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Step (scene 13): the game state's frame, and the picture by its result.
// The split between the steps is an estimate: the frame's two words; the
// progress side's seven (its test and the fade's call), the zero test's one
// word, the fade-in call's four, the scene's two.
GUEST_ROUTINE(8001A380, 8001A3FC) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame: sp moved, ra stored
  g::wr32(kStateBefore, g::rd32(kStateResult));
  g::charge(3);
  if (!g::call(kStateFrame, 0x8001A394u)) return;
  const s32 r = g::rs(g::V0);
  g::wr32(kStateResult, u32(r));
  g::charge(3);
  if (r > 0) {
    g::charge(3);
    gx::skips(1 + 4 + 2);  // the zero test, the fade-in call, the scene
    if (g::rds32(kStateBefore) <= 0) {
      if (!gx::call2(kFadeDown, 0x8001A3C0u, kFadeBlack, 60)) return;
    } else {
      gx::skips(4);  // the fade's call: its two moves and the jal pair
    }
  } else {
    g::charge(1);  // the zero test
    if (r == 0) {
      gx::skips(7 + 2);  // the progress side, the scene
      if (!gx::call2(kFadeDown, 0x8001A3D4u, kFadeBlack, 0x2000)) return;
    } else {
      gx::skips(7 + 4);  // the progress side, the fade-in call
      set_scene(8);
    }
  }
  if (!gx::call1(kStateStep, 0x8001A3E4u, 4)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}
