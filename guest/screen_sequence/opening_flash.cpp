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
// The split of the 144 words is an estimate (only the range is given): the
// frame 2, the timer's publication and the settings byte's test 5, the
// panel's and the state step's calls with their moves, the view reset's
// three calls and the model's (its three angles stored on the stack) with
// theirs, the link code's call, the alignment (the code's test 3, the flag's
// store and the jump over the alignment 3, the four tests 16 (the flag's 3,
// the timer's 4, the scene bytes' 4, the peer's fade bit's 5), the flag and
// the delay's test 4, the raise of the timer 6), the pause's test 3, the
// fade stop's call and the jump over the count 2, the count 8, the fade-out's
// test 6 and its call and flag, the settings byte's test 3, the leave
// request's store and the jump over the leave wish 3, the end's tests 8, the
// stores of its scenes and the leave request's test 3, the jump over the
// link's test 2, the link's test 3 and its call and result 2, the close 4 and
// the return 2. The steps name the whole range; each call stands where the
// words before it put it.
constexpr gx::step kOpeningStepSteps[] = {
    {.name = "frame", .fixed = 2},    // sp, ra
    {.name = "publish", .words = 5},  // the timer's store, the settings byte's test
    {.name = "panel", .words = 3},          {.name = "panel_call", .fixed = 2},
    {.name = "state", .words = 1},          {.name = "state_call", .fixed = 2},
    {.name = "origin", .words = 3},         {.name = "origin_call", .fixed = 2},
    {.name = "rotation", .words = 4},       {.name = "rotation_call", .fixed = 2},
    {.name = "select", .words = 1},         {.name = "select_call", .fixed = 2},
    {.name = "model", .words = 10},  // four moves, three angles stored
    {.name = "model_call", .fixed = 2},     {.name = "agreement_call", .fixed = 2},
    {.name = "code_test", .words = 3},      {.name = "unaligned", .words = 3},   // the store, the jump
    {.name = "align_tests", .words = 16},   {.name = "align_flag", .words = 4},  // the flag, the delay's test
    {.name = "raise", .words = 6},          {.name = "pause_test", .words = 3},
    {.name = "fade_stop_call", .fixed = 2}, {.name = "over_count", .words = 2},  // the jump over the count
    {.name = "count", .words = 8},          {.name = "fade_test", .words = 6},
    {.name = "fade", .words = 2},           {.name = "fade_call", .fixed = 2},
    {.name = "fade_flag", .words = 4},      {.name = "screen_test", .words = 3},
    {.name = "no_leave", .words = 3},  // the store, the jump over the leave wish
    {.name = "leave_call", .fixed = 2},     {.name = "end_test", .words = 8},
    {.name = "scene_22", .words = 2},       {.name = "leave_test", .words = 3},
    {.name = "scene_20", .words = 4},  // the store, the jump over the link's test
    {.name = "link_test", .words = 3},      {.name = "link_call", .fixed = 2},
    {.name = "link_result", .words = 2},    {.name = "scene_38", .words = 2},
    {.name = "close", .words = 4},          {.name = "return", .fixed = 2},
};
constexpr gx::layout kOpeningStepLayout = gx::lay_out({.first = 0x80018820u, .last = 0x80018A5Cu}, kOpeningStepSteps);

GUEST_ROUTINE(80018820, 80018A5C) {
  constexpr gx::laid<kOpeningStepLayout> lay;
  gx::frame fr(40, 32);
  lay.run("frame");
  g::wr16(kOwnBlock + REC_TIMER, g::rd16(kMainTimer));
  lay.run("publish");
  if (g::rd8(kScreenSetting) != 1) {
    lay.lead("panel");
    if (!gx::call3(kPanelDraw, lay.at("panel_call"), 13, 14, 0x1B)) return;
    lay.lead("state");
    if (!gx::call1(kStateStep, lay.at("state_call"), 0)) return;
  } else {
    lay.skip("panel", "state_call");
  }
  lay.lead("origin");
  if (!gx::call3(kSetViewOrigin, lay.at("origin_call"), 0, 0, 0)) return;
  lay.lead("rotation");
  if (!gx::call4(kViewRotation, lay.at("rotation_call"), 0, 0, 0, 4)) return;
  lay.lead("select");
  if (!gx::call1(kRotationSelect, lay.at("select_call"), 4)) return;
  lay.lead("model");
  if (!call_stack(kModelDraw, lay.at("model_call"), kOpeningModel, 0, 0, u32(-4096), {0, 0, 0})) return;

  // Link alignment: once a sequence, and only upwards.
  if (!g::call(kAgreement, lay.at("agreement_call"))) return;
  lay.run("code_test");
  if (g::r(g::V0) != 3) {
    g::wr8(kAligned, 0);
    lay.run("unaligned");
    lay.skip("align_tests", "raise");
  } else {
    lay.skip("unaligned");
    lay.run("align_tests");
    if (g::rd8(kAligned) == 0 && g::rds16(kMainTimer) >= 32 &&
        g::rd8(kOwnBlock + REC_SCENE) == g::rd8(kPeerBlock + REC_SCENE) &&
        !(g::rd32(kPeerBlock + REC_FLAGS) & kFadeOutBit)) {
      g::wr8(kAligned, 1);
      const u32 d = g::rd16(kLinkFrameAt);
      lay.run("align_flag");
      if (d < 5) {
        const s32 n = s32(g::rds16(kPeerBlock + REC_TIMER)) - s32(d);
        lay.run("raise");
        if (s32(g::rds16(kMainTimer)) < n) g::wr16(kMainTimer, u16(n));
      } else {
        lay.skip("raise");
      }
    } else {
      lay.skip("align_flag", "raise");
    }
  }

  lay.run("pause_test");
  if (paused()) {
    if (!g::call(kFadeStop, lay.at("fade_stop_call"))) return;
    lay.run("over_count");
    lay.skip("count");
  } else {
    lay.skip("fade_stop_call", "over_count");
    g::wr16(kMainTimer, u16(g::rds16(kMainTimer) - 1));
    g::wr16(kLimitTimer, u16(g::rds16(kLimitTimer) - 1));
    lay.run("count");
  }
  lay.run("fade_test");
  if (g::rds16(kMainTimer) < 31 && !(g::rd32(kOwnBlock + REC_FLAGS) & kFadeOutBit)) {
    lay.lead("fade");
    if (!gx::call2(kFadeUp, lay.at("fade_call"), kFadeBlackMode, 30)) return;
    set_flags(kFadeOutBit);
    lay.run("fade_flag");
  } else {
    lay.skip("fade", "fade_flag");
  }
  lay.run("screen_test");
  if (g::rd8(kScreenSetting) == 1) {
    g::wr16(kEndRequest, 0);
    lay.run("no_leave");
    lay.skip("leave_call");
  } else {
    lay.skip("no_leave");
    if (!g::call(kLeaveWishInput, lay.at("leave_call"))) return;
  }
  lay.run("end_test");
  if (g::rds16(kMainTimer) < 0 || g::rds16(kLimitTimer) < 0 || g::rd16(kEndRequest) != 0) {
    lay.lead("scene_22");
    set_scene(22);
    lay.run("leave_test");
    if (g::rd16(kEndRequest) == 2) {
      lay.lead("scene_20", 2);  // the jump over the link's test
      set_scene(20);
      lay.skip("link_test", "scene_38");
    } else {
      lay.skip("scene_20");
      lay.run("link_test");
      if (g::rd8(kAligned) == 0) {
        if (!g::call(kAgreement, lay.at("link_call"))) return;
        lay.run("link_result");
        if (g::r(g::V0) == 3) {
          lay.lead("scene_38");
          set_scene(38);
        } else {
          lay.skip("scene_38");
        }
      } else {
        lay.skip("link_call", "scene_38");
      }
    }
  } else {
    lay.skip("scene_22", "scene_38");
  }
  lay.run("close");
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
