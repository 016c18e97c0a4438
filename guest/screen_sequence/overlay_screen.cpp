// The overlay screen of scenes 0 and 1: a darkened picture that waits for a
// game start while credits are present and hands over to the opening after
// 1800 frames without a new credit; and the redirect entries that start the
// opening or this screen from any scene.
#include "guest/required_field.h"
#include "guest/screen_sequence/screen_sequence.h"

using namespace screen_sequence;

namespace {

constexpr s32 kOverlayFrames = 1800;

}  // namespace

// Set-up of the overlay screen (scene 0).
GUEST_ROUTINE(80019400, 80019590) {
  gx::frame fr(40, 32);
  if (!text_page(0x80019400u)) return;
  if (!colours(0x80019428u)) return;
  if (!view_and_light(0x80019438u, 0x2000, 0, 0, 0, 4, 0x2000)) return;
  if (!const_call(kDepthFade, 0x800194D0u, {3, 0, 0x00FFFFFFu, 0})) return;
  if (!const_call(kRasterSplit, 0x800194DCu, {u32(-1), 0})) return;
  if (!const_call(kStatusBands, 0x800194E4u, {0})) return;
  if (!const_call(kDisplayBits, 0x800194F0u, {1, 1})) return;
  if (!family_sound(0x800194DCu)) return;
  g::wr32(kOverlayTimer, u32(kOverlayFrames));
  set_scene(1);
  // The split between the steps is an estimate: the timer's store takes the
  // words the range holds beyond the others.
  g::charge(2 + 5);
  if (start_wanted()) {
    if (!g::call(kRequestStart, 0x80019540u)) return;
    g::charge(2);  // the jump over the step's call
    gx::skips(2);  // the step's call pair
  } else {
    gx::skips(2 + 2);  // the request's call pair and the jump after it
    if (!g::call(kOverlayStep, 0x80019528u)) return;
  }
  g::charge(3);  // the frame's sp move, ra store and reload
  fr.pop();
  g::ret();
}

// Step of the overlay screen (scene 1).
GUEST_ROUTINE(80019594, 80019660) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame's sp move and ra store
  if (!gx::call3(kFallLimited, 0x800195A8u, kFadeBlack, 0x2000, 0xE0)) return;
  if (!g::call(kBackground, 0x800195B0u)) return;
  if (start_wanted()) {
    if (!g::call(kRequestStart, 0x80019610u)) return;
    g::charge(2);                          // the jump to the return
    gx::skips(3 + 3 + 3 + 3 + 2 + 2 + 5);  // the timer's count and the end or the step
  } else {
    gx::skips(2 + 2);  // the request's call pair and the jump after it
    g::charge(3);
    if (g::rd32(kCreditAdded) != 0) g::wr32(kOverlayTimer, u32(kOverlayFrames));
    g::charge(3);
    if (!paused()) {
      g::wr32(kOverlayTimer, g::rd32(kOverlayTimer) - 1);
      g::charge(3);
    } else {
      gx::skips(3);  // the timer's count
    }
    g::charge(3);
    if (g::rds32(kOverlayTimer) < 0) {
      set_scene(20);
      g::charge(2);      // the jump over the step's calls
      gx::skips(2 + 3);  // the blanking and the state step
    } else {
      gx::skips(2 + 2);                                 // the store of scene 20 and the jump after it
      if (!g::call(kBlankRows18, 0x8001963Cu)) return;  // its site one word before the step's move
      if (!gx::call1(kStateStep, 0x80019648u, 2)) return;
    }
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Redirect entries: scene 20 and the opening's set-up, or scene 0 and the
// overlay screen's set-up, in the same frame.
namespace {

// An entry runs its range straight, `first` to its return's delay slot
// `last` (a scene of 0 is stored from the zero register, one word fewer):
// the scene's store and the call, with the jal's pair at `at` + 12, are
// charged with them, the rest of the range at the end.
struct redirect_entry {
  gx::required<s32> scene;
  gx::required<u32> setup, first, at, last;
};
void redirect(const redirect_entry& e) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame's opening
  set_scene(e.scene);
  if (!g::call(e.setup, e.at + 12)) return;
  // The rest, ra's reload among it: the range less the opening, the
  // scene's store, the call's pair and the return's (2 each).
  g::charge(gx::words(e.first, e.last) - 8);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(80019888, 800198B0) {
  redirect({.scene = 20, .setup = kOpeningSetup, .first = 0x80019888u, .at = 0x8001988Cu, .last = 0x800198B0u});
}
GUEST_ROUTINE(800198B4, 800198DC) {
  redirect({.scene = 20, .setup = kOpeningSetup, .first = 0x800198B4u, .at = 0x800198B8u, .last = 0x800198DCu});
}
GUEST_ROUTINE(800198E0, 80019904) {
  redirect({.scene = 0, .setup = kOverlaySetup, .first = 0x800198E0u, .at = 0x800198E4u, .last = 0x80019904u});
}
GUEST_ROUTINE(80019908, 8001992C) {
  redirect({.scene = 0, .setup = kOverlaySetup, .first = 0x80019908u, .at = 0x8001990Cu, .last = 0x8001992Cu});
}
GUEST_ROUTINE(80019A58, 80019A80) {
  redirect({.scene = 20, .setup = kOpeningSetup, .first = 0x80019A58u, .at = 0x80019A5Cu, .last = 0x80019A80u});
}
GUEST_ROUTINE(80019A84, 80019AAC) {
  redirect({.scene = 20, .setup = kOpeningSetup, .first = 0x80019A84u, .at = 0x80019A88u, .last = 0x80019AACu});
}
