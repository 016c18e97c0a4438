// The title sequence of the attract cycle (scenes 24 to 27): the background
// model and two panels, a light-gun shot that keeps the title up longer or
// leaves it, two voice cues that only one of two linked cabinets sounds, and
// the timers and counters that a linked follower takes from the leader.
#include "guest/screen_sequence/screen_sequence.h"

using namespace screen_sequence;

namespace {

constexpr u32 kTitleModel = 0x9E8;
constexpr u32 kCue1 = 0x36E, kCue2 = 0x36F;

void add16(u32 a, s32 d) { g::wr16(a, u16(g::rds16(a) + d)); }

[[nodiscard]] bool background(u32 at) {
  return const_call_next(at, kSetViewOrigin, {0, 0, 0}) && const_call_next(at, kViewRotation, {0, 0, 0, 4}) &&
         const_call_next(at, kRotationSelect, {4}) &&
         const_call_next(at, kModelDraw, {kTitleModel, 0, 0, 0x00FF1000u}, {0, 0, 0});
}

// Plays a voice cue when the current sound set switches the cues on: its
// test (4), the call (its move and pair, 3), the state's store (2); `at` is
// the test's first word.
constexpr int kCueWords = 4 + 3 + 2;
[[nodiscard]] bool cue(u32 at, u32 code, s16 state) {
  const u32 set = g::rd32(kSoundSet);
  g::charge(4);
  if (g::rd16(set + 4) != 0) {
    if (!gx::call1(kNumberedSound, at + 4u * (4 + 1), code)) return false;
  } else {
    gx::skips(3);  // the cue's call
  }
  g::wr16(kCueState, u16(state));
  g::charge(2);
  return true;
}

}  // namespace

// Set-up of the title (scenes 24 and 26; 26 plays no voice cue).
// The split of the 124 words is an estimate (only the range is given): the
// frame 2, the text page 10, the colours 4 and the view and light 34 (their
// calls' sites past their moves), the raster split, the status bands, the
// display bits and the fade-in with their moves, the flags and the timers
// 16, the sound 6, the elapsed count and the cue state's stores 6 and its
// two tests 7 (the scene byte's 4, the sound enable's 3), the silent cue
// state's store 2, the sound set's and the input latch's calls, the scene's
// step and the table's load 14 with the jalr, the close 4 and the return 2.
// The steps name the whole range; each call stands where the words before
// it put it.
constexpr gx::step kTitleSetupSteps[] = {
    {.name = "frame", .fixed = 2},       // sp, ra
    {.name = "text_page", .fixed = 10},  // text_page(): its two tests, its calls' pairs
    {.name = "colours", .fixed = 4},     // colours(): two calls, their moves in the delay slots
    {.name = "view", .fixed = 34},       // view_and_light(): seven calls with their moves
    {.name = "raster", .words = 1},     {.name = "raster_call", .fixed = 2},
    {.name = "bands_call", .fixed = 2},  // its move in the delay slot
    {.name = "display", .words = 1},    {.name = "display_call", .fixed = 2},
    {.name = "fade", .words = 1},       {.name = "fade_call", .fixed = 2},
    {.name = "timers", .words = 16},  // the two flags, the three timers, the reaction flag
    {.name = "sound", .fixed = 6},    // family_sound(): three calls' pairs
    {.name = "cue_reset", .words = 6},  {.name = "silent_test", .words = 7},
    {.name = "silent", .words = 2},     {.name = "select_call", .fixed = 2},  // its move in the delay slot
    {.name = "latch_call", .fixed = 2}, {.name = "next_scene", .words = 14},
    {.name = "next_call", .fixed = 2},  // the jalr
    {.name = "close", .words = 4},      {.name = "return", .fixed = 2},
};
constexpr gx::layout kTitleSetupLayout = gx::lay_out({.first = 0x80018C48u, .last = 0x80018E34u}, kTitleSetupSteps);

GUEST_ROUTINE(80018C48, 80018E34) {
  constexpr gx::laid<kTitleSetupLayout> lay;
  gx::frame fr(40, 32);
  lay.run("frame");
  if (!text_page(lay.at("text_page"))) return;
  if (!colours(lay.at("colours"))) return;
  if (!view_and_light(lay.at("view"), 0x2000, 0, 0, 0, 4, 0x2000)) return;
  lay.lead("raster");
  if (!const_call(kRasterSplit, lay.at("raster_call"), {u32(-1), 0})) return;
  if (!const_call(kStatusBands, lay.at("bands_call"), {0})) return;
  lay.lead("display");
  if (!const_call(kDisplayBits, lay.at("display_call"), {1, 1})) return;
  lay.lead("fade");
  if (!const_call(kFadeDown, lay.at("fade_call"), {kFadeBlackMode, 30})) return;
  clear_flags(kFadeOutBit);
  g::wr16(kMainTimer, 300);
  g::wr16(kSecondTimer, 900);
  g::wr16(kLimitTimer, 7200);
  g::wr8(kReaction, 0);
  clear_flags(kShotBit);
  lay.run("timers");
  if (!family_sound(lay.at("sound"))) return;
  g::wr16(kElapsed, 0);
  g::wr16(kCueState, 0);
  lay.run("cue_reset");
  lay.run("silent_test");
  if (g::rds8(kOwnBlock + REC_SCENE) == 26 || g::rd16(kSoundEnable) == 0) {
    g::wr16(kCueState, 100);
    lay.run("silent");
  } else {
    lay.skip("silent");
  }
  if (!const_call(kSelectSet, lay.at("select_call"), {0})) return;
  if (!g::call(kAimReset, lay.at("latch_call"))) return;
  g::wr8(kOwnBlock + REC_PRIVATE, 0);
  clear_flags(kSoundBit);
  const u8 next = u8(g::rd8(kOwnBlock + REC_SCENE) + 1);
  g::wr8(kOwnBlock + REC_SCENE, next);
  const u32 routine = g::rd32(kSceneRoutines + 4 * u32(s32(s8(next))));
  lay.run("next_scene");
  g::pc(lay.at("next_call"));  // the jalr
  if (!g::call_ptr(routine)) return;
  lay.run("close");
  fr.pop();
  g::ret();
}

// The family's background: view reset and model 0x9E8 far behind.
GUEST_ROUTINE(80018E38, 80018E9C) {
  gx::frame fr(40, 32);
  g::charge(2);  // the frame's sp move and ra store
  if (!background(0x80018E40u)) return;
  g::charge(2);  // ra's reload, sp restored before the return
  fr.pop();
  g::ret();
}

// Step of the title (scenes 25 and 27). The steps are an estimate (only the
// range is given), in their order from the entry: the frame 2, the
// published state 20, the background 20, the state step's call 3, the
// panel's width 3, its column 6 and the two panels' draws 5 each, the light
// gun's call 3 and the shot's test 4; a hit (the reaction's test 3, the
// first reaction 14, the mark 2, the jump over the leave shot 2), a leave
// shot (its test 2, the reaction's 3, the countdown's pair and test 2 each,
// the wish 6); the other cabinet (the agreement's pair, its test 3, the
// peer's kind 4; a leader's fade test 4 and timers 3 and the jump 2; a
// follower's second timer and test 6, the reaction's test 6 and the
// reaction 8, the scene's test 5; another scene's timer 5, its scene 2 and
// the jump 2, or the side 3, the delay 3, the timer 4, the cycle 8); the
// silence 6; the pause's test 3, the fade stop's pair and the jump 2, the
// count 16; the cues' tests 6, the first cue and its jump 2, the second's
// test 2, the cue and its jump 2, the silent state's test 2 and store 2;
// the sounding flag 12; the fade-out's test 8, its call 4 and its marks 6;
// the end's test 8, the next scene 6 and scene 20's store 2; the second
// timer's test 3 and scene 16's store 2; the end 2, ra's reload and the
// return's pair. The words of the range no step names are shared out over
// the steps, each charged where its step runs; the calls stand where that
// layout puts them.
namespace {
constexpr gx::step kTitleSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra (the frame charges them)
    {.name = "publish", .words = 20},        {.name = "background", .words = 20},
    {.name = "state_step", .words = 1 + 2},  {.name = "panel_width", .words = 1 + 2},
    {.name = "panel_column", .words = 6},    {.name = "panel", .words = 3 + 2},
    {.name = "panel_b", .words = 3 + 2},     {.name = "aim", .words = 1 + 2},
    {.name = "shot_test", .words = 4},       {.name = "hit_test", .words = 3},
    {.name = "first_reaction", .words = 14}, {.name = "mark", .words = 2},
    {.name = "past_leave", .fixed = 2},      {.name = "leave_test", .words = 2},
    {.name = "leave_reaction", .words = 3},  {.name = "countdown", .words = 2},
    {.name = "countdown_test", .words = 2},  {.name = "wish", .words = 6},
    {.name = "agreement", .words = 2},       {.name = "agreement_test", .words = 3},
    {.name = "peer_kind", .words = 4},       {.name = "fade_test", .words = 4},
    {.name = "timers", .words = 3},          {.name = "past_follower", .fixed = 2},
    {.name = "second_timer", .words = 6},    {.name = "reaction_test", .words = 6},
    {.name = "reaction", .words = 8},        {.name = "scene_test", .words = 5},
    {.name = "catch_up", .words = 5},        {.name = "scene19", .words = 2},
    {.name = "past_same", .fixed = 2},       {.name = "side_test", .words = 3},
    {.name = "delay", .words = 3},           {.name = "timer", .words = 4},
    {.name = "cycle", .words = 8},           {.name = "silence", .words = 6},
    {.name = "pause_test", .words = 3},      {.name = "fade_stop", .words = 2},
    {.name = "past_count", .fixed = 2},      {.name = "count", .words = 16},
    {.name = "cue_tests", .words = 6},       {.name = "cue1", .words = kCueWords},
    {.name = "past_cue1", .fixed = 2},       {.name = "cue2_test", .words = 2},
    {.name = "cue2", .words = kCueWords},    {.name = "past_cue2", .fixed = 2},
    {.name = "silent_test", .words = 2},     {.name = "silent", .words = 2},
    {.name = "sounding", .words = 12},       {.name = "fade_out_test", .words = 8},
    {.name = "fade_out", .words = 2 + 2},    {.name = "fade_marks", .words = 6},
    {.name = "end_test", .words = 8},        {.name = "next_scene", .words = 6},
    {.name = "scene20", .words = 2},         {.name = "second_test", .words = 3},
    {.name = "scene16", .words = 2},         {.name = "end", .words = 2},
    {.name = "ra_reload", .fixed = 1},       {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kTitle = gx::lay_out({.first = 0x80018EA0u, .last = 0x800193F4u}, kTitleSteps);
constexpr gx::laid<kTitle> lay;
}  // namespace

GUEST_ROUTINE(80018EA0, 800193F4) {
  gx::frame fr(40, 32, gx::charged);
  // Publish this cabinet's state for the other one.
  g::wr8(kOwnBlock + REC_KIND, 1);
  g::wr16(kOwnBlock + REC_TIMER, g::rd16(kMainTimer));
  {
    u32 f = g::rd32(kOwnBlock + REC_FLAGS) & 0x1FFFFFFFu;
    f |= (g::rd32(kGameCycle) & 3u) << 30;
    f |= (g::rd16(kCycleBit) & 1u) << 29;
    g::wr32(kOwnBlock + REC_FLAGS, f);
  }
  lay.run("publish");

  lay.lead("background");
  if (!background(lay.site("background"))) return;
  lay.lead("state_step");
  if (!gx::call1(kStateStep, lay.site("state_step", 1), 1)) return;

  lay.lead("panel_width");
  if (!gx::call1(kPanelWidth, lay.site("panel_width", 1), 0x15)) return;
  const s32 w = g::rs(g::V0);
  lay.run("panel_column");
  lay.lead("panel");
  if (!gx::call3(kPanelDraw, lay.site("panel", 3), u32(20 - w / 2), 22, 0x15)) return;
  lay.lead("panel_b");
  if (!gx::call3(kPanelDraw, lay.site("panel_b", 3), 13, 25, 0x1B)) return;

  // The light gun.
  lay.lead("aim");
  if (!gx::call1(kAimStep, lay.site("aim", 1), u32(-2))) return;
  const u32 shot = g::r(g::V0);
  lay.run("shot_test");
  if (shot == 1) {
    lay.skip("leave_test", "wish");  // the leave shot
    lay.run("hit_test");
    if (g::rd8(kReaction) == 0) {
      add16(kMainTimer, 600);
      add16(kSecondTimer, 600);
      set_flags(kShotBit);
      lay.run("first_reaction");
    } else {
      lay.skip("first_reaction");
    }
    g::pc(lay.at("mark"));
    g::wr8(kReaction, 1);
    lay.run("mark");
    lay.run("past_leave");  // the jump over the leave shot
  } else {
    lay.skip("hit_test", "past_leave");  // the hit
    g::pc(lay.at("leave_test"));
    lay.run("leave_test");
    if (shot == 2) {
      lay.run("leave_reaction");
      if (g::rd8(kReaction) == 0) {
        lay.lead("countdown");
        if (!g::call(kCountdownIdle, lay.site("countdown"))) return;
        lay.run("countdown_test");
        if (g::r(g::V0) != 0) {
          set_flags(kLeaveWish);
          g::wr8(kReaction, 1);
          lay.run("wish");
        } else {
          lay.skip("wish");
        }
      } else {
        lay.skip("countdown", "wish");  // the countdown's call, its test and the wish
      }
    } else {
      lay.skip("leave_reaction", "wish");  // the leave shot
    }
  }

  // The other cabinet.
  g::pc(lay.at("agreement"));
  lay.lead("agreement");
  if (!g::call(kAgreement, lay.site("agreement"))) return;
  lay.run("agreement_test");
  if (g::r(g::V0) == 3) {
    const u8 peer_kind = g::rd8(kPeerBlock + REC_KIND);
    lay.run("peer_kind");
    if (peer_kind == 0 || peer_kind == 2) {
      lay.skip("second_timer", "cycle");  // the follower
      lay.run("fade_test");
      if (!(g::rd32(kOwnBlock + REC_FLAGS) & kFadeOutBit)) {
        g::wr16(kMainTimer, 240);
        if (peer_kind == 2) g::wr16(kSecondTimer, 1024);
        lay.run("timers");
      } else {
        lay.skip("timers");
      }
      lay.run("past_follower");  // the jump over the follower
    } else {
      lay.skip("fade_test", "past_follower");  // the leader
      g::pc(lay.at("second_timer"));
      g::wr16(kSecondTimer, 1024);
      lay.run("second_timer");
      if (g::rds16(kMainTimer) >= 32 && !(g::rd32(kOwnBlock + REC_FLAGS) & kFadeOutBit)) {
        lay.run("reaction_test");
        if (g::rd8(kReaction) == 0 && (g::rd32(kPeerBlock + REC_FLAGS) & kShotBit)) {
          add16(kMainTimer, 600);
          g::wr16(kSecondTimer, 1624);
          g::wr8(kReaction, 1);
          lay.run("reaction");
        } else {
          lay.skip("reaction");  // the follower's reaction
        }
        g::pc(lay.at("scene_test"));
        lay.run("scene_test");
        if (g::rd8(kOwnBlock + REC_SCENE) != g::rd8(kPeerBlock + REC_SCENE)) {
          lay.skip("side_test", "cycle");  // the same scene's steps
          lay.run("catch_up");
          if (g::rds16(kMainTimer) < g::rds16(kPeerBlock + REC_TIMER))
            g::wr16(kMainTimer, g::rd16(kPeerBlock + REC_TIMER));
          lay.lead("scene19");
          set_scene(19);
          lay.run("past_same");  // the jump over the same scene's steps
        } else {
          lay.skip("catch_up", "past_same");  // another scene's steps
          g::pc(lay.at("side_test"));
          lay.run("side_test");
          if (g::rd32(kSide) != 0) {
            const u32 d = g::rd16(kLinkFrameAt);
            lay.run("delay");
            if (d < 5) {
              g::wr16(kMainTimer, u16(s32(g::rds16(kPeerBlock + REC_TIMER)) - s32(d)));
              lay.run("timer");
            } else {
              lay.skip("timer");
            }
            g::pc(lay.at("cycle"));
            const u32 pf = g::rd32(kPeerBlock + REC_FLAGS);
            g::wr32(kGameCycle, pf >> 30);
            g::wr16(kCycleBit, u16((pf >> 29) & 1u));
            lay.run("cycle");
          } else {
            lay.skip("delay", "cycle");  // the delay, the timer and the cycle
          }
        }
      } else {
        lay.skip("reaction_test", "cycle");  // the follower's steps
      }
    }
  } else {
    lay.skip("peer_kind", "cycle");  // the other cabinet's steps
  }

  // The other cabinet sounding first silences this one.
  g::pc(lay.at("silence"));
  lay.run("silence");
  if ((g::rd32(kPeerBlock + REC_FLAGS) & kSoundBit) && g::rds16(kCueState) == 0) g::wr16(kCueState, 100);

  // Count.
  lay.run("pause_test");
  if (paused()) {
    lay.lead("fade_stop");
    if (!g::call(kFadeStop, lay.site("fade_stop"))) return;
    lay.run("past_count");  // the jump over the count
    lay.skip("count");
  } else {
    lay.skip("fade_stop", "past_count");  // the fade stop's call pair and the jump after it
    g::pc(lay.at("count"));
    add16(kMainTimer, -1);
    add16(kLimitTimer, -1);
    add16(kSecondTimer, -1);
    add16(kElapsed, 1);
    lay.run("count");
  }

  // Voice cues: the first, the second, the silent state.
  g::pc(lay.at("cue_tests"));
  const s16 el = g::rds16(kElapsed);
  const s16 cs = g::rds16(kCueState);
  lay.run("cue_tests");
  if (el >= 30 && cs <= 0) {
    lay.skip("cue2_test", "silent");  // the other cues
    lay.lead("cue1");
    if (!cue(lay.site("cue1"), kCue1, 1)) return;
    lay.run("past_cue1");
  } else {
    lay.skip("cue1", "past_cue1");  // the first cue and its jump
    g::pc(lay.at("cue2_test"));
    lay.run("cue2_test");
    if (el >= 120 && cs < 2) {
      lay.skip("silent_test", "silent");  // the silent state
      lay.lead("cue2");
      if (!cue(lay.site("cue2"), kCue2, 2)) return;
      lay.run("past_cue2");
    } else {
      lay.skip("cue2", "past_cue2");  // the second cue and its jump
      g::pc(lay.at("silent_test"));
      lay.run("silent_test");
      if (el >= 180 && cs < 3) {
        g::wr16(kCueState, 3);
        lay.run("silent");
      } else {
        lay.skip("silent");  // the silent state's store
      }
    }
  }
  {
    g::pc(lay.at("sounding"));
    const s16 c = g::rds16(kCueState);
    const bool sounding = c == 2 || (c == 1 && g::rds16(kElapsed) >= 34);
    const u32 f = g::rd32(kOwnBlock + REC_FLAGS) & ~kSoundBit;
    g::wr32(kOwnBlock + REC_FLAGS, f | (sounding ? kSoundBit : 0u));
    lay.run("sounding");
  }

  // Fade-out.
  lay.run("fade_out_test");
  if ((g::rds16(kMainTimer) < 31 || g::rds16(kSecondTimer) < 31) && !(g::rd32(kOwnBlock + REC_FLAGS) & kFadeOutBit)) {
    lay.lead("fade_out");
    if (!gx::call2(kFadeUp, lay.site("fade_out", 2), kFadeBlackMode, 30)) return;
    set_flags(kFadeOutBit);
    g::wr8(kReaction, 1);
    lay.run("fade_marks");
  } else {
    lay.skip("fade_out", "fade_marks");  // the fade-out
  }

  // End.
  g::pc(lay.at("end_test"));
  lay.run("end_test");
  if (g::rds16(kMainTimer) < 0 || g::rds16(kLimitTimer) < 0 || g::rd16(kEndRequest) != 0) {
    const u8 next = u8(g::rd8(kOwnBlock + REC_SCENE) + 1);
    g::wr8(kOwnBlock + REC_SCENE, next);
    lay.run("next_scene");
    if (s8(next) >= 42 || g::rd16(kEndRequest) == 2) {
      lay.lead("scene20");
      set_scene(20);
    } else {
      lay.skip("scene20");  // the store of scene 20
    }
  } else {
    lay.skip("next_scene", "scene20");  // the next scene
  }
  g::pc(lay.at("second_test"));
  lay.run("second_test");
  if (g::rds16(kSecondTimer) < 0) {
    lay.lead("scene16");
    set_scene(16);
  } else {
    lay.skip("scene16");  // the store of scene 16
  }
  lay.run("end");
  fr.pop();
  g::ret();
}
