// The opening and flash sequences of the attract cycle (scenes 20 to 23):
// each a set-up that resets display, view and sound and a step that draws,
// counts its timers, keeps in step with a linked cabinet, fades out and
// stores the scene that comes next.
#include "guest/screen_sequence/screen_sequence.h"

using namespace screen_sequence;

namespace {

constexpr u32 kOpeningModel = 0xD97;

}  // namespace

// Set-up of the opening sequence (scene 20).
GUEST_ROUTINE(80018660, 8001881C) {
  gx::frame fr(40, 32, gx::charged);
  if (!const_call(kEndActivities, 0x80018668u, {0})) return;
  g::charge(3);
  if (g::rd16(kTextReset) == 0) {
    if (!g::call(kClearPage, 0x8001867Cu)) return;
  } else {
    gx::skips(2);  // the clearing call's pair
  }
  if (!const_call(kStatusBands, 0x80018684u, {0})) return;
  g::charge(3);
  if (g::rd8(kScreenSetting) == 1) {
    if (!g::call(kFixedScreen, 0x80018698u)) return;
    g::charge(2);      // the jump over the text mode's test
    gx::skips(3 + 2);  // the text mode's test and its call's pair
  } else {
    gx::skips(2 + 2);  // the fixed screen's call pair and the jump after it
    g::charge(3);
    if (g::rds32(kScreenMode) != 8) {
      if (!const_call(kSetTextMode, 0x800186A4u, {8})) return;
    } else {
      gx::skips(2);  // the mode call's pair, its argument in the delay slot
    }
  }
  if (!colours(0x800186ACu)) return;
  if (!view_and_light(0x800186BCu, 0x1000, 0x1000, 0, 0, 0, 0x300)) return;
  if (!const_call(kDepthFade, 0x80018750u, {3, 0, 0x00FFFFFFu, 0})) return;
  if (!const_call(kRasterSplit, 0x8001875Cu, {u32(-1), 0})) return;
  if (!const_call(kDisplayBits, 0x80018768u, {0, 1})) return;
  if (!const_call(kFadeDown, 0x80018774u, {kFadeBlackMode, 30})) return;
  clear_flags(kFadeOutBit);
  g::charge(4);
  if (!g::call(kSaveBooks, 0x8001878Cu)) return;
  g::wr16(kPause, 0);
  g::charge(1);
  if (!family_sound(0x80018798u)) return;
  g::wr16(kMainTimer, g::rd8(kScreenSetting) == 1 ? 240 : 120);
  g::wr16(kLimitTimer, 1200);
  g::wr8(kAligned, 0);
  g::wr8(kOwnBlock + REC_PRIVATE, 0);
  set_scene(21);
  // The split between the steps is an estimate: the timers' stores take the
  // words the range holds beyond the others.
  g::charge(12 + 2);
  if (!g::call(kOpeningStep, 0x800187F0u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Step of the opening sequence (scene 21).
GUEST_ROUTINE(80018820, 80018A5C) {
  gx::frame fr(40, 32, gx::charged);
  g::wr16(kOwnBlock + REC_TIMER, g::rd16(kMainTimer));
  g::charge(5);
  if (g::rd8(kScreenSetting) != 1) {
    if (!gx::call3(kPanelDraw, 0x80018848u, 13, 14, 0x1B)) return;
    if (!gx::call1(kStateStep, 0x80018854u, 0)) return;
  } else {
    gx::skips(5 + 3);  // the panel and the state step
  }
  if (!gx::call3(kSetViewOrigin, 0x80018868u, 0, 0, 0)) return;
  if (!gx::call4(kViewRotation, 0x80018880u, 0, 0, 0, 4)) return;
  if (!gx::call1(kRotationSelect, 0x8001888Cu, 4)) return;
  if (!call_stack(kModelDraw, 0x800188A4u, kOpeningModel, 0, 0, u32(-4096), {0, 0, 0})) return;

  // Link alignment: once a sequence, and only upwards.
  if (!g::call(kAgreement, 0x800188C4u)) return;
  g::charge(3);
  if (g::r(g::V0) != 3) {
    g::wr8(kAligned, 0);
    g::charge(1 + 2);       // the store and the jump over the alignment
    gx::skips(16 + 4 + 6);  // the alignment
  } else {
    gx::skips(3);  // the flag's store and the jump after it
    // The split between the steps is an estimate: the alignment's four
    // tests take the words the range holds beyond the others.
    g::charge(16);
    if (g::rd8(kAligned) == 0 && g::rds16(kMainTimer) >= 32 &&
        g::rd8(kOwnBlock + REC_SCENE) == g::rd8(kPeerBlock + REC_SCENE) &&
        !(g::rd32(kPeerBlock + REC_FLAGS) & kFadeOutBit)) {
      g::wr8(kAligned, 1);
      const u32 d = g::rd16(kLinkFrameAt);
      g::charge(4);
      if (d < 5) {
        const s32 n = s32(g::rds16(kPeerBlock + REC_TIMER)) - s32(d);
        g::charge(6);
        if (s32(g::rds16(kMainTimer)) < n) g::wr16(kMainTimer, u16(n));
      } else {
        gx::skips(6);  // the raise of the timer
      }
    } else {
      gx::skips(4 + 6);  // the flag, the delay's test and the raise of the timer
    }
  }

  g::charge(3);
  if (paused()) {
    if (!g::call(kFadeStop, 0x800188F0u)) return;
    g::charge(2);  // the jump over the count
    gx::skips(8);  // the count
  } else {
    gx::skips(2 + 2);  // the fade stop's call pair and the jump after it
    g::wr16(kMainTimer, u16(g::rds16(kMainTimer) - 1));
    g::wr16(kLimitTimer, u16(g::rds16(kLimitTimer) - 1));
    g::charge(8);
  }
  g::charge(6);
  if (g::rds16(kMainTimer) < 31 && !(g::rd32(kOwnBlock + REC_FLAGS) & kFadeOutBit)) {
    if (!gx::call2(kFadeUp, 0x80018930u, kFadeBlackMode, 30)) return;
    set_flags(kFadeOutBit);
    g::charge(4);
  } else {
    gx::skips(4 + 4);  // the fade-out's call and the flag
  }
  g::charge(3);
  if (g::rd8(kScreenSetting) == 1) {
    g::wr16(kEndRequest, 0);
    g::charge(1 + 2);  // the store and the jump over the leave wish
    gx::skips(2);      // the leave wish's call pair
  } else {
    gx::skips(1 + 2);  // the store and the jump after it
    if (!g::call(kLeaveWishInput, 0x80018990u)) return;
  }
  g::charge(8);
  if (g::rds16(kMainTimer) < 0 || g::rds16(kLimitTimer) < 0 || g::rd16(kEndRequest) != 0) {
    set_scene(22);
    g::charge(3);
    if (g::rd16(kEndRequest) == 2) {
      set_scene(20);
      g::charge(2);              // the jump over the link's test
      gx::skips(3 + 2 + 2 + 2);  // the link's test, its call pair and the store of scene 38
    } else {
      gx::skips(2 + 2);  // the store of scene 20 and the jump after it
      g::charge(3);
      if (g::rd8(kAligned) == 0) {
        if (!g::call(kAgreement, 0x800189D8u)) return;
        g::charge(2);
        if (g::r(g::V0) == 3)
          set_scene(38);
        else
          gx::skips(2);  // the store of scene 38
      } else {
        gx::skips(2 + 2 + 2);  // the link's call pair, its test and the store of scene 38
      }
    }
  } else {
    gx::skips(2 + 3 + 4 + 9);  // the end: scene 22, the leave test and what follows it
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Set-up of the flash sequence (scene 22).
GUEST_ROUTINE(80018A60, 80018B74) {
  gx::frame fr(40, 32);
  if (!const_call(kEndActivities, 0x80018A60u, {0})) return;
  g::charge(3);
  if (g::rd16(kTextReset) == 0) {
    if (!g::call(kClearPage, 0x80018A74u)) return;
  } else {
    gx::skips(2);  // the clearing call's pair
  }
  if (!const_call(kStatusBands, 0x80018A7Cu, {0})) return;
  if (!const_call(kSetTextMode, 0x80018A84u, {8})) return;
  if (!colours(0x80018A8Cu)) return;
  // The view and light's seven calls take the 33 words from 0x80018A9C.
  if (!view_and_light(0x80018A9Cu, 0x1000, 0x1000, 0, 0, 0, 0x300)) return;
  if (!const_call(kRasterSplit, 0x80018B24u, {u32(-1), 0})) return;
  if (!const_call(kDisplayBits, 0x80018B30u, {1, 1})) return;
  if (!g::call(kDemoSoundRule, 0x80018B38u)) return;
  if (!g::call(kFlashReset, 0x80018B40u)) return;
  g::wr8(kOwnBlock + REC_PRIVATE, 0);
  set_scene(23);
  g::charge(3);
  if (!g::call(kFlashStep, 0x80018B5Cu)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Step of the flash sequence (scene 23).
GUEST_ROUTINE(80018B78, 80018C44) {
  gx::frame fr(32, 24, gx::charged);
  fr.keep(g::S0, 20);
  const u32 flags = g::rd32(kOwnBlock + REC_FLAGS) & ~kSoundBit;
  g::wr32(kOwnBlock + REC_FLAGS, flags | (g::rd16(kSoundEnable) != 0 ? kSoundBit : 0u));
  g::charge(9);
  if (!g::call(kFlashFrame, 0x80018BA8u)) return;
  g::r(g::S0, g::r(g::V0));
  g::charge(1);
  if (!gx::call1(kStateStep, 0x80018BB8u, 12)) return;
  if (!g::call(kLeaveWishInput, 0x80018BC0u)) return;
  g::charge(5);
  if (g::r(g::S0) == 1 || g::rd16(kEndRequest) != 0) {
    if (!g::call(kFlashEnd, 0x80018BDCu)) return;
    const u32 leave = g::rd16(kEndRequest);
    const u8 next = u8(g::rd8(kOwnBlock + REC_SCENE) + (leave != 0 ? 3 : 1));
    g::wr8(kOwnBlock + REC_SCENE, next);
    // The split between the steps is an estimate: the two tests of the
    // return to scene 20 take the words the range holds beyond the others.
    g::charge(9 + 6);
    if (s8(next) >= 42 || g::rd16(kEndRequest) == 2)
      set_scene(20);
    else
      gx::skips(2);  // the store of scene 20
  } else {
    gx::skips(2 + 15 + 2);  // the end call's pair, the next scene and its tests, the store of scene 20
  }
  fr.restore(g::S0, 20);
  g::charge(4);
  fr.pop();
  g::ret();
}
