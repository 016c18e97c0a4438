// The ways into the set-up mode (mode 11) and the screen-sequence mode (mode
// 13): display, view, light, link and sound are reset and every running
// activity ended before the mode's first frame.
#include "guest/setup_mode/setup_mode.h"

using namespace setup_mode;

// Entry of the set-up mode: the attract cycle starts at scene 20, or at the
// overlay screen of scene 0 when credits are present.
GUEST_ROUTINE(80017664, 8001785C) {
  gx::frame fr(32, 24);
  // Words of the range that no step holds (the frame's among them; the
  // count is the range's, their place an estimate). The calls' sites follow
  // from the steps' words, one after the other.
  g::charge(5);
  if (!g::call(kClearPage, 0x80017678u)) return;
  if (!gx::call1(kBackdrop, 0x80017684u, 0)) return;
  if (!g::call(kEndSequence, 0x8001768Cu)) return;

  // View and light.
  if (!call_stack(kProjection, 0x800176B4u, 1440, 320, 240, u32(-700), {0, 0})) return;
  if (!gx::call3(kProjection2, 0x800176C8u, 0, 0, 0)) return;
  if (!gx::call4(kViewRotation, 0x800176E0u, 0, 0, 0, 4)) return;
  if (!gx::call3(kSetViewOrigin, 0x800176F4u, 0, 0, 0)) return;
  if (!gx::call1(kRotationSelect, 0x80017700u, 2)) return;
  if (!gx::call1(kLightColour, 0x8001770Cu, 0x00FFFFFFu)) return;
  if (!call_stack(kLightSetup, 0x80017734u, 0x1000, 0x1000, 0, 0, {0, 0x300})) return;

  if (!g::call(kLinkReset, 0x8001773Cu)) return;

  // Sound.
  if (!g::call(kSoundSetup, 0x80017744u)) return;
  if (!g::call(kStopAllButCoin, 0x8001774Cu)) return;
  if (!gx::call1(kMusicSelect, 0x80017758u, u32(-1))) return;
  g::wr16(kSoundEnable, 0);
  g::wr16(kDemoSound, 0);
  g::charge(3);

  if (!g::call(kAimReset, 0x8001776Cu)) return;
  if (!gx::call1(kSetTextMode, 0x80017778u, 8)) return;
  g::wr32(kWantedTextMode, 8);
  g::charge(2);
  if (!gx::call2(kRasterSplit, 0x80017790u, u32(-1), 0)) return;
  if (!gx::call1(kStatusBands, 0x8001779Cu, 0)) return;

  for (u32 i = 0; i < 5; ++i)
    if (!g::call(kEndRoutines[i], 0x800177A4u + 8 * i)) return;
  if (!g::call(kForcedRefresh, 0x800177CCu)) return;

  g::wr32(kStartRequest, 0);
  g::wr32(kTopMode, 11);
  g::wr8(kOwnBlock + REC_SCENE, 20);
  g::wr8(kOwnBlock + REC_PRIVATE, 0);
  g::wr16(kOwnBlock + REC_TIMER, 0);
  clear_flags(kLeaveWish);
  g::wr16(kCountdown, u16(-1));
  g::wr16(kResync, 0);
  g::charge(20);

  g::charge(4);
  if (g::rds32(kStartPrice) > 0 && g::rds32(kCredits) > 0) {
    g::wr32(kCreditAdded, 0);
    g::wr8(kOwnBlock + REC_SCENE, 0);
    g::charge(4);
  } else {
    gx::skips(4);  // the overlay screen's two stores
  }
  if (!g::call(kSetupFrame, 0x80017844u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Entry of the screen-sequence mode: the sequence starts with the parameters
// already stored for it.
GUEST_ROUTINE(80017860, 800178CC) {
  gx::frame fr(24, 16);
  g::charge(2);  // the sp move and the ra store
  if (!g::call(kLinkReset, 0x80017868u)) return;
  if (!g::call(kSoundSetup, 0x80017870u)) return;
  if (!g::call(kStopAllButCoin, 0x80017878u)) return;
  if (!gx::call1_in_slot(kMusicSelect, 0x80017880u, u32(-1))) return;
  g::wr16(kSoundEnable, 0);
  g::charge(2);
  if (!g::call(kAimReset, 0x80017890u)) return;
  if (!gx::call2(kRasterSplit, 0x800178A0u, u32(-1), 0)) return;
  if (!gx::call1_in_slot(kStatusBands, 0x800178A8u, 0)) return;
  if (!g::call(kForcedRefresh, 0x800178B0u)) return;
  if (!g::call(kSequenceStart, 0x800178B8u)) return;
  g::wr32(kTopMode, 13);
  g::charge(2);
  fr.pop();
  g::ret();
}
