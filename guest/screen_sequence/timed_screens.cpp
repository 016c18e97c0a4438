// The timed screens of the attract cycle: the text-window screen (scenes 8
// and 9) and the two overlay screens (scenes 10 and 11, 14 and 15). Each runs
// on one frame timer and then picks the next scene from the link agreement
// code and the credits; the overlay screens accept a paid start at any frame.
#include "guest/screen_sequence/screen_sequence.h"

using namespace screen_sequence;

namespace {

// The next scene at the end of a screen: the game-state screen on agreement
// code 5, else the silent title; with credits (and a price) the second
// overlay screen or the overlay screen of scene 0 instead.
[[nodiscard]] bool choose_scene(u32 at, bool credit_test) {
  if (!g::call(kAgreement, at)) return false;
  const bool game_state = g::r(g::V0) == 5;
  g::charge(4);
  set_scene(game_state ? 12 : 26);
  if (credit_test) {
    g::charge(6);
    if (g::rds32(kStartPrice) > 0 && g::rds32(kCredits) > 0) {
      g::wr32(kCreditAdded, 0);
      g::charge(1);
      set_scene(game_state ? 14 : 0);
    } else {
      gx::skips(1 + 2);  // the flag's clear and the scene's store
    }
  }
  return true;
}

// The words of the scene choice (its call pair included), with and without
// the credit test.
constexpr int choice_words(bool credit_test) { return 2 + 4 + 2 + (credit_test ? 6 + 1 + 2 : 0); }

// The set-up of an overlay screen: scenes 10 and 14.
void overlay_setup(u32 at, s32 frames, s32 step_scene, u32 step, bool end_state) {
  gx::frame fr(40, 32);
  if (!text_page(at)) return;
  if (!colours(at + 0x20)) return;
  if (!view_and_light(at + 0x30, 0x2000, 0, 0, 0, 4, 0x2000)) return;
  if (!const_call(kRasterSplit, at + 0x90, {u32(-1), 0})) return;
  if (!const_call(kStatusBands, at + 0x98, {0})) return;
  if (!const_call(kDisplayBits, at + 0xA4, {1, 1})) return;
  if (!family_sound(at + 0xAC)) return;
  if (end_state)
    if (!g::call(kEndState8, at + 0xC4)) return;
  g::wr32(kScreenTimer, u32(frames));
  g::wr8(kOwnBlock + REC_PRIVATE, 0);
  set_scene(step_scene);
  // The split between the steps is an estimate: the timer's and the record's
  // stores take the words the range holds beyond the others.
  g::charge(4 + 5);
  if (start_wanted()) {
    if (!const_call(kRequestStart, at + 0x12C, {0})) return;
    g::charge(2);  // the jump over the step's call
    gx::skips(2);  // the step's call pair
  } else {
    gx::skips(2 + 2);  // the request's call pair and the jump after it
    if (!g::call(step, at + 0x13C)) return;
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// The step of an overlay screen: scenes 11 and 15. The split between the
// steps is an estimate: the timer's test takes `rest`, the words the range
// holds beyond the others.
void overlay_step(u32 at, bool second, int rest) {
  gx::frame fr(24, 16, gx::charged);
  if (!gx::call3(kFallLimited, at + 0x14, kFadeBlack, 0x2000, 224)) return;
  if (!g::call(kBackground, at + 0x1C)) return;
  // The words of the end: the end's choice, or the state step and the jump
  // over the choice.
  const int end = (3 + 2) + choice_words(!second) + (second ? 0 : 3);
  if (start_wanted()) {
    if (!gx::call1(kRequestStart, at + 0x5C, 0)) return;
    g::charge(2);                                          // the jump to the return
    gx::skips((second ? 3 : 0) + 3 + 3 + 3 + rest + end);  // the count and the end
  } else {
    gx::skips(3 + 2);  // the request's call and the jump after it
    if (second) {
      g::charge(3);
      if (g::rd32(kCreditAdded) != 0) g::wr32(kScreenTimer, 1800);
    }
    g::charge(3);
    if (!paused()) {
      g::wr32(kScreenTimer, g::rd32(kScreenTimer) - 1);
      g::charge(3);
    } else {
      gx::skips(3);  // the timer's count
    }
    g::charge(3 + rest);
    if (g::rds32(kScreenTimer) >= 0) {
      if (!gx::call1(kStateStep, at + 0xA8, 2)) return;
      g::charge(2);            // the jump over the choice
      gx::skips(end - 3 - 2);  // the choice
    } else {
      gx::skips(3 + 2);  // the state step and the jump after it
      if (!choose_scene(at + 0xB0, !second)) return;
      if (!second)
        if (!gx::call1(kStateStep, at + 0xF8, 2)) return;
    }
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

// Set-up of the text-window screen (scene 8).
GUEST_ROUTINE(80019E34, 80019EE4) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame: sp moved, ra stored (an estimate of the split)
  if (!text_page(0x80019E3Cu)) return;
  if (!colours(0x80019E5Cu)) return;
  if (!const_call(kFadeDown, 0x80019E70u, {kFadeBlackMode, 30})) return;
  if (!const_call(kSetWindow, 0x80019E84u, {20, 6, 19, 8})) return;
  if (!const_call(kStatusBands, 0x80019E8Cu, {0})) return;
  if (!const_call(kRasterSplit, 0x80019E98u, {u32(-1), 0})) return;
  if (!const_call(kDisplayBits, 0x80019EA4u, {1, 1})) return;
  g::wr32(kScreenTimer, 180);
  g::wr8(kOwnBlock + REC_PRIVATE, 0);
  set_scene(9);
  g::charge(4);
  if (!g::call(kWindowStep, 0x80019EC4u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Step of the text-window screen (scene 9).
GUEST_ROUTINE(80019EE8, 8001A004) {
  gx::frame fr(24, 16, gx::charged);
  if (!g::call(kBackground, 0x80019EF0u)) return;
  if (!gx::call1(kStateStep, 0x80019EFCu, 3)) return;
  if (!gx::call1(kPanelWidth, 0x80019F08u, 0x15)) return;
  const s32 w = g::rs(g::V0);
  g::charge(6);
  if (!gx::call3(kPanelDraw, 0x80019F34u, u32(20 - w / 2), 22, 0x15)) return;
  if (!gx::call3(kPanelDraw, 0x80019F48u, 13, 25, 0x1B)) return;
  g::charge(3);
  if (paused()) {
    if (!g::call(kFadeStop, 0x80019F5Cu)) return;
    g::charge(2);  // the jump over the count
    gx::skips(3);  // the count
  } else {
    gx::skips(2 + 2);  // the fade stop's call pair and the jump after it
    g::wr32(kScreenTimer, g::rd32(kScreenTimer) - 1);
    g::charge(3);
  }
  // The split between the steps is an estimate: the fade-out's test takes
  // the words the range holds beyond the others.
  g::charge(3 + 4);
  if (g::rds32(kScreenTimer) == 30) {
    if (!gx::call2(kFadeUp, 0x80019F90u, kFadeBlack, 30)) return;
  } else {
    gx::skips(4);  // the fade-out's call
  }
  g::charge(3);
  if (g::rds32(kScreenTimer) < 0) {
    if (!choose_scene(0x80019F94u, true)) return;
  } else {
    gx::skips(choice_words(true));  // the scene choice
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(8001A008, 8001A188) { overlay_setup(0x8001A014u, 180, 11, kFirstOverlayStep, false); }
GUEST_ROUTINE(8001A18C, 8001A2A4) { overlay_step(0x8001A18Cu, false, 5); }
GUEST_ROUTINE(8001A400, 8001A588) { overlay_setup(0x8001A40Cu, 1800, 15, kSecondOverlayStep, true); }
GUEST_ROUTINE(8001A58C, 8001A678) { overlay_step(0x8001A58Cu, true, 3); }
